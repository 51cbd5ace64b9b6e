/// The factorisation A = L Lᵀ of a symmetric matrix, for the leading n × n block of either matrix class.
/// Only the lower triangles of A and L are touched. See Golub and Van Loan, Matrix Computations, section 4.2.
#pragma once

#include "Math/Loops.h"

#include <cmath>

namespace orvel::math::cholesky
{

/// What the columns of L before `column` leave unexplained of an element of A.
template <class M>
float Residual(const M& a, const M& factor, unsigned row, unsigned column)
{
    return a(row, column) - loops::Dot(factor.RowPointer(column), factor.RowPointer(row), column);
}

/// Computes the columns of L from `firstColumn` on. It stops with false at a negative pivot.
template <class M>
bool Factorize(const M& a, M& factor, unsigned n, unsigned firstColumn = 0)
{
    for (unsigned column = firstColumn; column < n; ++column)
    {
        const float pivot = Residual(a, factor, column, column);
        if (pivot < 0)
            return false;
        factor(column, column) = std::sqrt(pivot);
        for (unsigned row = column + 1; row < n; ++row)
            factor(row, column) = Residual(a, factor, row, column) / factor(column, column);
    }
    return true;
}

/// Solves L Lᵀ x = e for each unit vector e. The inverse is symmetric, so each x is needed only from the diagonal on.
template <class M>
void Invert(M& inverse, const M& factor, unsigned n)
{
    for (unsigned c = 0; c < n; ++c)
    {
        float* x = inverse.RowPointer(c);
        for (unsigned i = 0; i < n; ++i)
            x[i] = ((i == c ? 1.0f : 0.0f) - loops::Dot(factor.RowPointer(i), x, i)) / factor(i, i);
        for (unsigned i = n; i-- > c;)
        {
            const auto later = [&](unsigned k) { return factor(i + 1 + k, i) * x[i + 1 + k]; };
            x[i] = (x[i] - loops::Sum(n - i - 1, later)) / factor(i, i);
        }
    }
    loops::MirrorUpperTriangle(inverse, n);
}

} // namespace orvel::math::cholesky
