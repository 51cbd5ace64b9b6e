/*
 * Computes products of matrices, transposes, row selections and vectors. Three templates walk a
 * whole matrix product and hand each value to a lambda, which decides whether it is stored, added,
 * subtracted or negated and where it lands. Transposed factors are read in place, without building
 * a transpose. Apart from operator*, which makes its own result, the matrix products write into a
 * destination that must already be large enough and must not be one of the factors, since elements
 * are stored while the factors are still being read.
 */
#include "Math/Loops.h"
#include "Math/Matrix.h"

namespace orvel::math
{

using namespace loops;

namespace
{

// Each of these hands every element of one kind of product to store(i, j, value).

// a b
template <class Store>
void Product(const Matrix& a, const Matrix& b, Store store)
{
    ForEach(a.Rows, b.Columns, [&](unsigned i, unsigned j) { store(i, j, RowTimesColumn(a, i, b, j, a.Columns)); });
}

// aᵀ b
template <class Store>
void TransposeTimesMatrix(const Matrix& a, const Matrix& b, Store store)
{
    ForEach(a.Columns, b.Columns, [&](unsigned i, unsigned j) { store(i, j, ColumnTimesColumn(a, i, b, j, a.Rows)); });
}

// a bᵀ, with b from column `offset` on
template <class Store>
void MatrixTimesTranspose(const Matrix& a, const Matrix& b, unsigned offset, Store store)
{
    // A row of a times a column of bᵀ is a dot product of two rows, so both can be read through
    // pointers. With offset 3 and a 3-column a, columns 3 to 5 of b take part.
    ForEach(a.Rows, b.Rows,
            [&](unsigned i, unsigned j) { store(i, j, Dot(a.RowPointer(i), b.Position(j, offset), a.Columns)); });
}

float ColumnTimesValues(const Matrix& m, unsigned column, const float* values, unsigned count)
{
    return Sum(count, [&](unsigned k) { return m(k, column) * values[k]; });
}

// Uses the first three entries of v and rows 0 to 2 of m. The order matters: swapping the operands
// would flip the sign.
Vector3 CrossWithColumn(const Vector& v, const Matrix& m, unsigned column)
{
    return Vector3(v.Values) ^ Vector3(m(0, column), m(1, column), m(2, column));
}

void AddToColumn(Matrix& m, const Vector3& v, unsigned column)
{
    ForEach(3, [&](unsigned i) { m(i, column) += v(i); });
}

} // namespace

Matrix operator*(const Matrix& a, const Matrix& b)
{
    Matrix product(a.Rows, b.Columns);
    Multiply(product, a, b);
    return product;
}

// The column count comes from r, not b, so a narrower r receives just the leading columns of the
// product.
void Multiply(Matrix& r, const Matrix& a, const Matrix& b)
{
    Multiply(r, a, b, a.Rows, a.Columns, r.Columns);
}

void Multiply(Matrix& r, const Matrix& a, const Matrix& b, unsigned rows, unsigned inner, unsigned columns)
{
    ForEach(rows, columns, [&](unsigned i, unsigned j) { r(i, j) = RowTimesColumn(a, i, b, j, inner); });
}

void Multiply(Matrix& r, const Matrix& a, const Matrix& b, unsigned offset)
{
    ForEach(a.Rows, b.Columns,
            [&](unsigned i, unsigned j) { r(i, offset + j) = RowTimesColumn(a, i, b, offset + j, a.Columns); });
}

void Matrix::InsertMultiply(const Matrix& a, const Matrix& b, unsigned row, unsigned column)
{
    Product(a, b, [&](unsigned i, unsigned j, float value) { (*this)(row + i, column + j) = value; });
}

void MultiplyAndAdd(Matrix& r, const Matrix& a, const Matrix& b)
{
    Product(a, b, [&](unsigned i, unsigned j, float value) { r(i, j) += value; });
}

void MultiplyAndSubtract(Matrix& r, const Matrix& a, const Matrix& b)
{
    Product(a, b, [&](unsigned i, unsigned j, float value) { r(i, j) -= value; });
}

void MultiplyNegative(Matrix& r, const Matrix& a, const Matrix& b)
{
    Product(a, b, [&](unsigned i, unsigned j, float value) { r(i, j) = -value; });
}

void MultiplyTransposeByMatrix(Matrix& r, const Matrix& a, const Matrix& b)
{
    TransposeTimesMatrix(a, b, [&](unsigned i, unsigned j, float value) { r(i, j) = value; });
}

void SubtractTransposeTimesMatrix(Matrix& r, const Matrix& a, const Matrix& b)
{
    TransposeTimesMatrix(a, b, [&](unsigned i, unsigned j, float value) { r(i, j) -= value; });
}

void MultiplyMatrixByTranspose(Matrix& r, const Matrix& a, const Matrix& b)
{
    MultiplyByTranspose(r, a, b, 0);
}

// The offset selects b's columns and also shifts r's rows, as for one diagonal block of a larger
// matrix. With offset 3, a 3 by 3 a and a 2 by 6 b, rows 3 to 5 of r receive a times the transpose
// of b's last three columns.
void MultiplyByTranspose(Matrix& r, const Matrix& a, const Matrix& b, unsigned offset)
{
    MatrixTimesTranspose(a, b, offset, [&](unsigned i, unsigned j, float value) { r(offset + i, j) = value; });
}

// Computes the same values as MultiplyByTranspose but stores them transposed, so the offset shifts
// r's columns instead of its rows.
void TransposeMultiplyByTranspose(Matrix& r, const Matrix& a, const Matrix& b, unsigned offset)
{
    MatrixTimesTranspose(a, b, offset, [&](unsigned i, unsigned j, float value) { r(j, offset + i) = value; });
}

void MultiplyDiagonalByTranspose(Matrix& r, const Matrix& d, const Matrix& b)
{
    MultiplyDiagonalByTranspose(r, d, b, 0);
}

// Reads d on its diagonal alone; other entries of d have no effect.
void MultiplyDiagonalByTranspose(Matrix& r, const Matrix& d, const Matrix& b, unsigned offset)
{
    ForEach(d.Rows, b.Rows, [&](unsigned i, unsigned j) { r(offset + i, j) = b(j, offset + i) * d(i, i); });
}

float MultiplyRows(const Matrix& a, unsigned first, unsigned second)
{
    return MultiplyRows(a, first, a, second);
}

float MultiplyRows(const Matrix& a, unsigned aRow, const Matrix& b, unsigned bRow)
{
    return Dot(a.RowPointer(aRow), b.RowPointer(bRow), a.Columns);
}

void MultiplyByTranspose(Matrix& r, const Matrix& a, const RowList& first, const RowList& second)
{
    MultiplyByTranspose(r, a, first, a, second);
}

// The lists hold pointers to row indices, which are read at the time of the call. If the first two
// pointers in aRows lead to 4 and 7, rows 0 and 1 of r come from rows 4 and 7 of a.
void MultiplyByTranspose(Matrix& r, const Matrix& a, const RowList& aRows, const Matrix& b, const RowList& bRows)
{
    ForEach(aRows.count, bRows.count,
            [&](unsigned i, unsigned j) { r(i, j) = MultiplyRows(a, *aRows.pointers[i], b, *bRows.pointers[j]); });
}

void MultiplyByTranspose(Matrix& r, const Matrix& a, const RowList& rows)
{
    MultiplyByTranspose(r, a, a, rows);
}

// Fills the lower triangle of r and leaves the rest untouched. The list must end with a null
// pointer, because its count is not used here. For indices 2 and 5, r(1, 0) is row 2 of a times
// row 5 of b.
void MultiplyByTranspose(Matrix& r, const Matrix& a, const Matrix& b, const RowList& rows)
{
    for (unsigned j = 0; rows.pointers[j]; ++j)
        for (unsigned i = 0; i <= j; ++i)
            r(j, i) = MultiplyRows(a, *rows.pointers[i], b, *rows.pointers[j]);
}

Vector Matrix::operator*(const Vector& v) const
{
    Vector product(Rows);
    // On a size mismatch nothing is multiplied and the vector is returned as constructed.
    if (v.Size == Columns)
        ForEach(Rows, [&](unsigned i) { product[i] = Dot(RowPointer(i), v.Values, Columns); });
    return product;
}

void Matrix::OuterProduct(const Vector& v)
{
    ForEach(v.Size, v.Size, [&](unsigned i, unsigned j) { (*this)(i, j) = v[i] * v[j]; });
}

void Matrix::InsertAddVectorTimesMatrix(const Vector& v, const Matrix& m, unsigned row, unsigned column)
{
    InsertAddVectorTimesSubMatrix(v, m, row, column, m.Columns);
}

void Matrix::InsertSubtractVectorTimesMatrix(const Vector& v, const Matrix& m, unsigned row, unsigned column)
{
    ForEach(m.Columns, [&](unsigned j) { (*this)(row, column + j) -= ColumnTimesValues(m, j, v.Values, v.Size); });
}

// Treats v as a row vector whose entries pair with the rows of m, and uses the first `count`
// columns of m.
void Matrix::InsertAddVectorTimesSubMatrix(const Vector& v, const Matrix& m, unsigned row, unsigned column,
                                           unsigned count)
{
    ForEach(count, [&](unsigned j) { (*this)(row, column + j) += ColumnTimesValues(m, j, v.Values, v.Size); });
}

void Matrix::InsertCrossProductAsColumn(const Vector& a, const Vector& b, unsigned column)
{
    // The qualifier is needed because the member InsertVectorAsColumn would otherwise hide the
    // free function that takes a Vector3.
    math::InsertVectorAsColumn(*this, Vector3(a.Values) ^ Vector3(b.Values), column);
}

// Each column's cross product is complete before that column is written, so m may be this matrix.
void Matrix::InsertVectorCrossMatrix(const Vector& v, const Matrix& m)
{
    ForEach(Columns, [&](unsigned j) { math::InsertVectorAsColumn(*this, CrossWithColumn(v, m, j), j); });
}

void Matrix::InsertAddVectorCrossMatrix(const Vector& v, const Matrix& m)
{
    ForEach(Columns, [&](unsigned j) { AddToColumn(*this, CrossWithColumn(v, m, j), j); });
}

void Matrix::InsertSubtractVectorCrossMatrix(const Vector& v, const Matrix& m)
{
    ForEach(Columns, [&](unsigned j) { AddToColumn(*this, -CrossWithColumn(v, m, j), j); });
}

float MatrixRowTimesVector(const Matrix& m, unsigned row, const Vector3& v)
{
    return Dot(m.RowPointer(row), v, m.Columns);
}

// r must not be v, since its components are written while v is still being read.
void Multiply(Vector3& r, const Matrix& m, const Vector3& v)
{
    ForEach(m.Rows, [&](unsigned i) { r(i) = MatrixRowTimesVector(m, i, v); });
}

void TransposeMultiply(Vector3& r, const Matrix& m, const Vector3& v)
{
    ForEach(m.Columns, [&](unsigned j) { r(j) = ColumnTimesValues(m, j, v, m.Rows); });
}

} // namespace orvel::math
