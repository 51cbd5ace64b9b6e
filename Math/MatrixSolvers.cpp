/*
 * Inverts matrices, solves linear systems and computes determinants, by row elimination or from
 * Cholesky factors. Most of the elimination code works on a copy in the global DetTemp, which
 * leaves the source matrix intact but means that such calls must not overlap. Pivot brings the
 * largest candidate onto the diagonal and reports the exchange, so that callers can repeat it on a
 * second matrix or flip a sign. The Cholesky functions keep their factor in a matrix that can be
 * passed on to later calls.
 */
#include "Math/Cholesky.h"
#include "Math/Loops.h"
#include "Math/Matrix.h"

#include <cmath>

namespace orvel::math
{

using namespace loops;

Matrix DetTemp;

namespace
{

// The returned reference is to shared storage, so its contents last until the next call.
Matrix& LeadingBlockInScratch(const Matrix& m, unsigned n)
{
    DetTemp.Resize(n, n);
    DetTemp.InsertPartialMatrix(m, 0, 0, n, n);
    return DetTemp;
}

// The divisor is passed by value, so it may be an element of the row being divided.
void DivideRow(Matrix& m, unsigned row, float divisor, unsigned firstColumn, unsigned endColumn)
{
    for (unsigned k = firstColumn; k < endColumn; ++k)
        m(row, k) /= divisor;
}

// Takes from a row the multiple of the pivot's row that clears the pivot's column in it, and returns that multiple.
// Columns before `firstColumn` are left out.
float Eliminate(Matrix& m, unsigned row, unsigned pivot, unsigned firstColumn)
{
    // Taken before the loop, which may overwrite m(row, pivot). The pivot must not be zero.
    const float multiple = m(row, pivot) / m(pivot, pivot);
    for (unsigned k = firstColumn; k < m.Columns; ++k)
        m(row, k) -= multiple * m(pivot, k);
    return multiple;
}

} // namespace

// Returns the row exchanged with `start`, or 0 for no exchange. The two cannot be confused, as an
// exchanged row lies below `start` and is at least 1. For a first column of 1, -4, 2 it swaps rows
// 0 and 1 and returns 1.
unsigned Matrix::Pivot(unsigned start, unsigned end)
{
    unsigned best = start;
    float largest = 0;
    for (unsigned row = start; row < end; ++row)
    {
        if (const float size = std::abs((*this)(row, start)); size > largest)
        {
            largest = size;
            best = row;
        }
    }

    if ((*this)(best, start) == 0)
        return NoPivot;
    if (best == start)
        return 0;
    SwapRows(best, start);
    return best;
}

// out must already have the size of this matrix. It is set to zero if no inverse exists.
void Matrix::Inverse(Matrix& out) const
{
    const unsigned n = Rows;
    Matrix& work = LeadingBlockInScratch(*this, n);
    out.Unit();

    // The row operations that turn the matrix into the identity turn the identity into its inverse.
    for (unsigned i = 0; i < n; ++i)
    {
        const unsigned exchanged = work.Pivot(i, n);
        if (exchanged == NoPivot)
            return out.Zero();
        if (exchanged != 0)
            out.SwapRows(i, exchanged);

        // Kept in a variable because the first division turns work(i, i) into 1, and out needs the
        // same divisor.
        const float pivot = work(i, i);
        DivideRow(work, i, pivot, 0, n);
        DivideRow(out, i, pivot, 0, n);
        for (unsigned row = 0; row < n; ++row)
            if (row != i)
                AddRowMultiple(out, row, -Eliminate(work, row, i, 0), out, i);
    }
}

// Carries b as an extra last column, so exchanges and eliminations apply to it as well. For rows
// (2, 1 | 5) and (1, 3 | 10) the forward pass gives (1, 0.5 | 2.5) and (0, 1 | 3), and back
// substitution then gives x = (1, 3).
Vector Matrix::Solve(const Vector& b) const
{
    Matrix augmented(Rows, Columns + 1);
    augmented |= *this;
    augmented.InsertVectorAsColumn(b, Columns);

    Vector x(b.Size);
    for (unsigned i = 0; i < Rows; ++i)
    {
        if (augmented.Pivot(i, Rows) == NoPivot)
            return x;
        DivideRow(augmented, i, augmented(i, i), i, augmented.Columns);
        for (unsigned row = i + 1; row < Rows; ++row)
            if (augmented(row, i) != 0)
                Eliminate(augmented, row, i, i);
    }

    // Runs upwards from the last row, since x[i] depends on the entries after it. The diagonal is
    // 1 by now, so no division is needed.
    for (unsigned i = Rows; i-- > 0;)
        x[i] = augmented(i, Columns) - Dot(augmented.Position(i, i + 1), x.Position(i + 1), Columns - i - 1);
    return x;
}

float Matrix::DetNoPivot() const
{
    Matrix& work = LeadingBlockInScratch(*this, Rows);
    for (unsigned i = 0; i < Rows; ++i)
        for (unsigned row = i + 1; row < Rows; ++row)
            Eliminate(work, row, i, i);
    return work.DiagonalProduct();
}

float Matrix::SubDet(unsigned n) const
{
    Matrix& work = LeadingBlockInScratch(*this, n);
    float det = 1;
    for (unsigned i = 0; i < n; ++i)
    {
        const unsigned exchanged = work.Pivot(i, n);
        if (exchanged == NoPivot)
            return 0;
        // An exchange of rows flips the determinant's sign. Rows (0, 2) and (3, 4) are swapped,
        // giving -3, then times 2 gives -6.
        det *= exchanged == 0 ? work(i, i) : -work(i, i);
        for (unsigned row = i + 1; row < n; ++row)
            Eliminate(work, row, i, i + 1);
    }
    return det;
}

float Matrix::SubDetNoPivot(unsigned n, Matrix& factors) const
{
    Matrix& work = LeadingBlockInScratch(*this, n);
    float det = 1;
    for (unsigned i = 0; i < n; ++i)
    {
        det *= work(i, i);
        // Leaves before a zero pivot could be used as a divisor; factors is then only partly
        // filled.
        if (det == 0)
            return 0;
        // The multiples go above the diagonal of factors, at the transposed position.
        for (unsigned row = i + 1; row < n; ++row)
            factors(i, row) = Eliminate(work, row, i, i);
    }
    return det;
}

bool Matrix::CholeskyFactorization(Matrix& factor) const
{
    factor.Resize(Rows, Rows);
    return cholesky::Factorize(*this, factor, Rows);
}

bool Matrix::CholeskyFactorizationFromRow(Matrix& factor, unsigned start) const
{
    factor.ResizeRetainingValues(Rows, Rows);
    return cholesky::Factorize(*this, factor, Rows, start);
}

// The matrix is the factor times its transpose, so its determinant is the product of the squared
// diagonal entries.
float Matrix::DetFromCholeskyFactors(unsigned n, const Matrix& factor) const
{
    float det = 1;
    ForEach(n, [&](unsigned i) { det *= factor(i, i) * factor(i, i); });
    return det;
}

float Matrix::SubDetCholesky(unsigned n, Matrix& factor) const
{
    return CholeskyFactorization(factor) ? DetFromCholeskyFactors(n, factor) : 0;
}

// Extends a factor of the leading n - 1 rows by one row, where det is that smaller block's
// determinant; n must be at least 1. For rows (4, 2) and (2, 5) with det 4 and factor(0, 0) = 2,
// the new row is (1, 2) and the result 16.
float Matrix::SubDetIncrementCholesky(float det, unsigned n, Matrix& factor) const
{
    const unsigned last = n - 1;
    ForEach(last, [&](unsigned i) { factor(last, i) = cholesky::Residual(*this, factor, last, i) / factor(i, i); });

    const float pivot = cholesky::Residual(*this, factor, last, last);
    if (pivot <= 0)
        return 0;
    factor(last, last) = std::sqrt(pivot);
    return det * factor(last, last) * factor(last, last);
}

void Matrix::InverseFromCholeskyFactors(Matrix& out, const Matrix& factor) const
{
    cholesky::Invert(out, factor, Rows);
}

bool Matrix::SymmetricInverseNoPivot(Matrix& out, Matrix& factor) const
{
    if (!CholeskyFactorization(factor))
        return false;
    InverseFromCholeskyFactors(out, factor);
    return true;
}

bool Matrix::SymmetricInverseNoPivot(Matrix& out) const
{
    DetTemp.ResizeOnly(Rows, Rows);
    // The shared scratch matrix doubles as the factor, so the caller need not supply one.
    return SymmetricInverseNoPivot(out, LeadingBlockInScratch(*this, Rows));
}

} // namespace orvel::math
