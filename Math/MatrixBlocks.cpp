/*
 * Copies, adds, negates and swaps rectangular blocks, rows, columns and small vectors, element by
 * element. Block writes that replace values pass through SetBlock, which takes its source as a
 * callable, so a transposed, negated or shifted source needs just a different lambda. Removing or
 * inserting a row or column is a run of one-row or one-column block copies plus a change of size.
 * The copying functions leave the destination's size alone, so it must already have room.
 */
#include "Math/Loops.h"
#include "Math/Matrix.h"
#include "Math/PaddedStorage.h"

#include <algorithm>

namespace orvel::math
{

using namespace loops;

namespace
{

// Sets the block with its corner at (row, column) to value(i, j).
template <class Value>
void SetBlock(Matrix& m, unsigned row, unsigned column, unsigned rows, unsigned columns, const Value& value)
{
    ForEach(rows, columns, [&](unsigned i, unsigned j) { m(row + i, column + j) = value(i, j); });
}

} // namespace

Matrix Matrix::SubMatrix(unsigned row, unsigned column, unsigned rows, unsigned columns) const
{
    Matrix block(rows, columns);
    block.InsertSubMatrix(*this, 0, 0, row, column, rows, columns);
    return block;
}

void Matrix::InsertMatrix(const Matrix& m, unsigned row, unsigned column)
{
    InsertPartialMatrix(m, row, column, m.Rows, m.Columns);
}

void Matrix::InsertMatrix(const Matrix4x4& m, unsigned row, unsigned column)
{
    SetBlock(*this, row, column, 4, 4, m);
}

// The block written has m.Columns rows and m.Rows columns: a 2 by 3 m fills 3 by 2. m must not
// overlap the block, because elements could be read after they had been overwritten.
void Matrix::InsertTranspose(const Matrix& m, unsigned row, unsigned column)
{
    SetBlock(*this, row, column, m.Columns, m.Rows, [&](unsigned i, unsigned j) { return m(j, i); });
}

void Matrix::InsertTranspose(const Matrix4x4& m, unsigned row, unsigned column)
{
    SetBlock(*this, row, column, 4, 4, [&](unsigned i, unsigned j) { return m(j, i); });
}

void Matrix::InsertAddMatrix(const Matrix& m, unsigned row, unsigned column)
{
    ForEach(m.Rows, m.Columns, [&](unsigned i, unsigned j) { (*this)(row + i, column + j) += m(i, j); });
}

void Matrix::InsertSubMatrix(const Matrix& m, unsigned row, unsigned column, unsigned fromRow, unsigned fromColumn,
                             unsigned rows, unsigned columns)
{
    SetBlock(*this, row, column, rows, columns, [&](unsigned i, unsigned j) { return m(fromRow + i, fromColumn + j); });
}

void Matrix::InsertPartialMatrix(const Matrix& m, unsigned row, unsigned column, unsigned rows, unsigned columns)
{
    SetBlock(*this, row, column, rows, columns, m);
}

void Matrix::InsertNegativePartialMatrix(const Matrix& m, unsigned row, unsigned column, unsigned rows,
                                         unsigned columns)
{
    SetBlock(*this, row, column, rows, columns, [&](unsigned i, unsigned j) { return -m(i, j); });
}

void Matrix::InsertSubtractPartialMatrix(const Matrix& m, unsigned row, unsigned column, unsigned rows,
                                         unsigned columns)
{
    ForEach(rows, columns, [&](unsigned i, unsigned j) { (*this)(row + i, column + j) -= m(i, j); });
}

void Matrix::SwapRows(unsigned a, unsigned b)
{
    ForEach(Columns, [&](unsigned k) { std::swap((*this)(a, k), (*this)(b, k)); });
}

void Matrix::InsertVectorAsColumn(const Vector& v, unsigned column)
{
    ForEach(Rows, [&](unsigned i) { (*this)(i, column) = v[i]; });
}

void Matrix::InsertNegativeVectorAsColumn(const Vector& v, unsigned column)
{
    ForEach(Rows, [&](unsigned i) { (*this)(i, column) = -v[i]; });
}

void AddRow(Matrix& m, unsigned to, const Matrix& source, unsigned from)
{
    AddRowMultiple(m, to, 1, source, from);
}

// The width is m.Columns, so source needs at least that many columns. If both rows are the same
// row of one matrix, it is scaled by 1 + f.
void AddRowMultiple(Matrix& m, unsigned to, float f, const Matrix& source, unsigned from)
{
    ForEach(m.Columns, [&](unsigned k) { m(to, k) += f * source(from, k); });
}

void AddColumnMultiple(Matrix& m, unsigned to, float f, const Matrix& source, unsigned from)
{
    ForEach(m.Rows, [&](unsigned k) { m(k, to) += f * source(k, from); });
}

// The width is source.Columns; if m is wider, its remaining columns keep their values.
void CopyRow(Matrix& m, unsigned to, const Matrix& source, unsigned from)
{
    m.InsertSubMatrix(source, to, 0, from, 0, 1, source.Columns);
}

void CopyColumn(Matrix& m, unsigned to, const Matrix& source, unsigned from)
{
    m.InsertSubMatrix(source, 0, to, 0, from, source.Rows, 1);
}

void CopyRow(Matrix& m, unsigned to, unsigned offset, const Matrix& source, unsigned from)
{
    m.InsertSubMatrix(source, to, offset, from, 0, 1, m.Columns);
}

void CopyRowToColumn(Matrix& m, unsigned to, const Matrix& source, unsigned from)
{
    CopyRowToColumn(m, to, 0, source, from);
}

void CopyRowToColumn(Matrix& m, unsigned to, unsigned offset, const Matrix& source, unsigned from)
{
    ForEach(m.Rows, [&](unsigned k) { m(offset + k, to) = source(from, k); });
}

void CopyRowToColumn(Matrix& m, unsigned index)
{
    CopyRowToColumn(m, index, m, index);
}

void CopyColumnToRow(Matrix& m, unsigned to, const Matrix& source, unsigned from)
{
    ForEach(m.Rows, [&](unsigned k) { m(to, k) = source(k, from); });
}

// Reads a symmetric source stored in its lower triangle. Up to the diagonal the values come from
// row `from`, past it from column `from`: with 3 rows and from = 1 they are source(1, 0),
// source(1, 1) and source(2, 1).
void CopyLTRow(Matrix& m, unsigned to, const Matrix& source, unsigned from)
{
    ForEach(source.Rows, [&](unsigned k) { m(to, k) = k <= from ? source(from, k) : source(k, from); });
}

// Writes row and column `to` in the lower triangle, but reads row `from` across its full width, so
// the entries right of that row's diagonal must be valid too.
void CopyLTRowColumn(Matrix& m, unsigned to, unsigned from)
{
    ForEach(m.Rows, [&](unsigned k) { (k <= to ? m(to, k) : m(k, to)) = m(from, k); });
    // The loop left m(from, to) on this diagonal; a duplicate of `from` needs m(from, from) there.
    m(to, to) = m(from, from);
}

void ZeroRow(Matrix& m, unsigned row)
{
    // Covers the padded width of the row, not just its m.Columns elements.
    std::fill_n(m.RowPointer(row), storage::Padded(m.Columns), 0.0f);
}

// Shifts in ascending order, so that a row is read before it is overwritten: removing row 1 of 4
// copies 2 to 1, then 3 to 2. The size changes last, as shrinking drops the bottom row.
void RemoveRow(Matrix& m, unsigned row)
{
    for (unsigned i = row + 1; i < m.Rows; ++i)
        CopyRow(m, i - 1, m, i);
    m.ChangeSizeRetainingValues(m.Rows - 1, m.Columns);
}

void RemoveColumn(Matrix& m, unsigned column)
{
    for (unsigned j = column + 1; j < m.Columns; ++j)
        CopyColumn(m, j - 1, m, j);
    m.ChangeSizeRetainingValues(m.Rows, m.Columns - 1);
}

// Grows first to make room, then shifts from the bottom up. Inserting at 1 into 3 rows copies 2 to
// 3, then 1 to 2; row 1 keeps its old values until the caller fills it.
void InsertRow(Matrix& m, unsigned row)
{
    m.ChangeSizeRetainingValues(m.Rows + 1, m.Columns);
    for (unsigned i = m.Rows - 1; i > row; --i)
        CopyRow(m, i, m, i - 1);
}

void InsertColumn(Matrix& m, unsigned column)
{
    m.ChangeSizeRetainingValues(m.Rows, m.Columns + 1);
    for (unsigned j = m.Columns - 1; j > column; --j)
        CopyColumn(m, j, m, j - 1);
}

void InsertVectorAsRow(Matrix& m, const Vector3& v, unsigned row)
{
    ForEach(3, [&](unsigned k) { m(row, k) = v(k); });
}

void InsertNegativeVectorAsRow(Matrix& m, const Vector3& v, unsigned row)
{
    InsertVectorAsRow(m, -v, row);
}

void InsertVectorAsColumn(Matrix& m, const Vector3& v, unsigned column)
{
    ForEach(3, [&](unsigned k) { m(k, column) = v(k); });
}

void InsertNegativeVectorAsColumn(Matrix& m, const Vector3& v, unsigned column)
{
    InsertVectorAsColumn(m, -v, column);
}

// v has three components, so m may have at most three columns.
void AddVectorToRow(Matrix& m, unsigned row, const Vector3& v)
{
    ForEach(m.Columns, [&](unsigned k) { m(row, k) += v(k); });
}

void AddRow(Vector3& v, const Matrix& m, unsigned row)
{
    ForEach(m.Columns, [&](unsigned k) { v(k) += m(row, k); });
}

void RowToVector(const Matrix& m, Vector3& v, unsigned row)
{
    ForEach(m.Columns, [&](unsigned k) { v(k) = m(row, k); });
}

} // namespace orvel::math
