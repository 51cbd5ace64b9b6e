/*
 * Sizes, fills and combines float matrices whose rows lie AlignedWidth floats apart in a block of
 * Capacity floats. Rows and columns are padded, and the pad elements around the used block are
 * kept apart from the values. Resizing goes through Fits, Repack and Reallocate, which decide
 * whether the block and its step can stay. The arithmetic visits used elements only and does not
 * resize its target, so sizes must agree beforehand.
 */
#include "Math/Matrix.h"

#include "Math/Loops.h"
#include "Math/PaddedStorage.h"

#include <algorithm>

namespace orvel::math
{

using namespace loops;
using storage::Padded;

namespace
{

template <class Visit>
void ForEachPadElement(const Matrix& m, Visit visit)
{
    // Used rows start at the first pad column, pad rows at column 0. If 3 pads to 4, a 3 × 3
    // matrix has 3 + 4 = 7 pad elements.
    for (unsigned i = 0; i < Padded(m.Rows); ++i)
        for (unsigned j = i < m.Rows ? m.Columns : 0; j < Padded(m.Columns); ++j)
            visit(*m.Position(i, j));
}

void Fill(Matrix& m, unsigned rows, unsigned columns, float value)
{
    ForEach(rows, columns, [&](unsigned i, unsigned j) { m(i, j) = value; });
}

} // namespace

Matrix::Matrix(unsigned rows, unsigned columns, float value) : Matrix(rows, columns)
{
    if (Values)
        Fill(*this, 3, 3, value);
    Fill(*this, rows, columns, value);
}

Matrix::~Matrix()
{
    storage::Release(*this);
}

Matrix& Matrix::operator=(const Matrix& m)
{
    Resize(m.Rows, m.Columns);
    *this |= m;
    return *this;
}

void Matrix::ChangeSize(unsigned rows, unsigned columns)
{
    Repack(rows, columns);
    Rows = rows;
    Columns = columns;
    // Must come after the new Rows and Columns, which decide what counts as padding.
    ZeroEdges();
}

void Matrix::Resize(unsigned rows, unsigned columns)
{
    if (!HasSize(rows, columns))
        ChangeSize(rows, columns);
}

void Matrix::ChangeSizeOnly(unsigned rows, unsigned columns)
{
    // Unlike ChangeSize, this keeps a wider step when the new size fits, so values stay in place;
    // the padding is not cleared.
    if (!Fits(rows, columns))
        Repack(rows, columns);
    Rows = rows;
    Columns = columns;
}

void Matrix::ResizeOnly(unsigned rows, unsigned columns)
{
    if (!HasSize(rows, columns))
        ChangeSizeOnly(rows, columns);
}

void Matrix::ChangeSizeRetainingValues(unsigned rows, unsigned columns)
{
    Matrix kept;
    // A copy is needed only if the step or the block will change, and must be taken before that
    // happens. Elements beyond the old size are not set here.
    if (!Fits(rows, columns))
        kept = SubMatrix(0, 0, std::min(rows, Rows), std::min(columns, Columns));
    ChangeSizeOnly(rows, columns);
    *this |= kept;
}

void Matrix::ResizeRetainingValues(unsigned rows, unsigned columns)
{
    if (!HasSize(rows, columns))
        ChangeSizeRetainingValues(rows, columns);
}

void Matrix::ResizeRetainingStep(unsigned rows, unsigned columns)
{
    if (HasSize(rows, columns))
        return;
    // Tests the wider of the present and the new step, so that rows can be added without narrowing
    // the step while the block is large enough.
    if (Padded(rows) * std::max(AlignedWidth, Padded(columns)) > Capacity)
        Reallocate(rows, columns);
    ChangeSizeOnly(rows, columns);
    ZeroEdges();
}

void Matrix::ClearMemory()
{
    storage::Release(*this);
    AlignedWidth = Rows = Columns = 0;
}

void Matrix::ZeroEdges()
{
    ForEachPadElement(*this, [](float& element) { element = 0; });
}

bool Matrix::CheckEdges() const
{
    bool dirty = false;
    // True means that some pad element is not zero; a NaN counts too.
    ForEachPadElement(*this, [&](float element) { dirty |= element != 0; });
    return dirty;
}

void Matrix::Zero()
{
    // Clears the full step, which may be wider than the padded columns.
    Fill(*this, Padded(Rows), AlignedWidth, 0);
}

void Matrix::Zero(unsigned n)
{
    // Does not resize: the block must already hold the padded n × n.
    Fill(*this, Padded(n), Padded(n), 0);
}

void Matrix::Unit()
{
    Zero();
    Unit(0);
}

void Matrix::Unit(unsigned n)
{
    // Zero keeps the present size, which need not be square.
    if (n > 0)
        Resize(n, n);
    ForEach(Rows, Columns, [&](unsigned i, unsigned j) { (*this)(i, j) = i == j ? 1 : 0; });
}

void Matrix::operator+=(const Matrix& m)
{
    ForEach(Rows, Columns, [&](unsigned i, unsigned j) { (*this)(i, j) += m(i, j); });
}

void Matrix::operator-=(const Matrix& m)
{
    InsertSubtractPartialMatrix(m, 0, 0, Rows, Columns);
}

void Matrix::AddScalarTimesMatrix(float f, const Matrix& m)
{
    // Runs over the size of m, which may be smaller than this matrix.
    ForEach(m.Rows, m.Columns, [&](unsigned i, unsigned j) { (*this)(i, j) += f * m(i, j); });
}

Matrix& Matrix::operator*=(float f)
{
    MultiplyByScalar(*this, f, *this);
    return *this;
}

Matrix& Matrix::operator/=(float f)
{
    ForEach(Rows, Columns, [&](unsigned i, unsigned j) { (*this)(i, j) /= f; });
    return *this;
}

Matrix Matrix::operator/(float f) const
{
    Matrix quotient = *this;
    quotient /= f;
    return quotient;
}

void Matrix::Transpose()
{
    // The copy is needed because resizing may move or overwrite the elements.
    const Matrix before = *this;
    Resize(before.Columns, before.Rows);
    before.Transpose(*this);
}

void Matrix::MakeSymmetricFromUpper()
{
    MirrorUpperTriangle(*this, Rows);
}

void Matrix::MakeSymmetricFromLower()
{
    // Swapping the indices turns the mirror round: for i = 0 and j = 1, element (0, 1) receives
    // (1, 0).
    auto transposed = [&](unsigned i, unsigned j) -> float& { return (*this)(j, i); };
    MirrorUpperTriangle(transposed, Rows);
}

void Matrix::InvertDiagonal()
{
    ForEach(Rows, [&](unsigned i) { (*this)(i, i) = 1 / (*this)(i, i); });
}

float Matrix::DiagonalProduct() const
{
    // An empty matrix gives 1.
    float product = 1;
    ForEach(Rows, [&](unsigned i) { product *= (*this)(i, i); });
    return product;
}

float Matrix::CheckSum() const
{
    return Sum(Rows, [&](unsigned i) { return Sum(Columns, [&](unsigned j) { return std::abs((*this)(i, j)); }); });
}

bool Matrix::CheckNAN() const
{
    return Any(Rows, [&](unsigned i) { return Any(Columns, [&](unsigned j) { return std::isnan((*this)(i, j)); }); });
}

bool Matrix::Fits(unsigned rows, unsigned columns) const
{
    return columns <= AlignedWidth && Padded(rows) * AlignedWidth <= Capacity;
}

// Padded sizes are multiples of 16 floats, so none that passes a test against Capacity reaches into the slack.
void Matrix::Repack(unsigned rows, unsigned columns)
{
    // Reusing the block moves no values, yet a new step changes where rows start, so callers must
    // first save what they need.
    if (Padded(rows) * Padded(columns) > Capacity)
        Reallocate(rows, columns);
    else
        AlignedWidth = Padded(columns);
}

void Matrix::Reallocate(unsigned rows, unsigned columns)
{
    constexpr unsigned AlignmentSlack = 8; // floats
    storage::Allocate(*this, Padded(rows) * Padded(columns) + AlignmentSlack);
    AlignedWidth = Padded(columns);
}

void swap(Matrix& a, Matrix& b)
{
    // Only the bookkeeping changes hands; no element is copied.
    std::swap(a.Values, b.Values);
    std::swap(a.Capacity, b.Capacity);
    std::swap(a.AlignedWidth, b.AlignedWidth);
    std::swap(a.Rows, b.Rows);
    std::swap(a.Columns, b.Columns);
    std::swap(a.Memory, b.Memory);
}

Matrix operator*(float f, const Matrix& m)
{
    Matrix product(m.Rows, m.Columns);
    MultiplyByScalar(product, f, m);
    return product;
}

Matrix operator*(const Matrix& m, float f)
{
    return f * m;
}

void MultiplyByScalar(Matrix& r, float f, const Matrix& a)
{
    // The target must already have room for the size of a. It may be a itself, since each element
    // depends only on its own position.
    ForEach(a.Rows, a.Columns, [&](unsigned i, unsigned j) { r(i, j) = f * a(i, j); });
}

} // namespace orvel::math
