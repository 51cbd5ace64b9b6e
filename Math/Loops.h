/// The loops behind the vectors and matrices. With them an operation reads like its formula.
#pragma once

namespace orvel::math::loops
{

/// Calls visit(i) for each i below count, in order.
template <class Visit>
void ForEach(unsigned count, Visit visit)
{
    for (unsigned i = 0; i < count; ++i)
        visit(i);
}

/// Calls visit(i, j) for each element of a block, row by row.
template <class Visit>
void ForEach(unsigned rows, unsigned columns, Visit visit)
{
    for (unsigned i = 0; i < rows; ++i)
        for (unsigned j = 0; j < columns; ++j)
            visit(i, j);
}

/// Whether holds(i) for any i below count.
template <class Predicate>
bool Any(unsigned count, Predicate holds)
{
    for (unsigned i = 0; i < count; ++i)
        if (holds(i))
            return true;
    return false;
}

/// The sum of term(k) for k below count. It takes four terms a step, whose own sum need not wait for the total.
template <class Term>
float Sum(unsigned count, Term term)
{
    float sum = 0;
    unsigned k = 0;
    for (; count - k >= 4; k += 4)
        sum += term(k) + term(k + 1) + term(k + 2) + term(k + 3);
    for (; k < count; ++k)
        sum += term(k);
    return sum;
}

/// Row i of a times column j of b, over the first `count` elements.
template <class M>
float RowTimesColumn(const M& a, unsigned i, const M& b, unsigned j, unsigned count)
{
    return Sum(count, [&](unsigned k) { return a(i, k) * b(k, j); });
}

/// Column i of a times column j of b, over the first `count` elements.
template <class M>
float ColumnTimesColumn(const M& a, unsigned i, const M& b, unsigned j, unsigned count)
{
    return Sum(count, [&](unsigned k) { return a(k, i) * b(k, j); });
}

/// The dot product of two runs of floats.
inline float Dot(const float* a, const float* b, unsigned count)
{
    return Sum(count, [&](unsigned k) { return a[k] * b[k]; });
}

/// Copies the upper triangle of the leading n × n block into the lower one.
template <class M>
void MirrorUpperTriangle(M& m, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        for (unsigned j = i + 1; j < n; ++j)
            m(j, i) = m(i, j);
}

} // namespace orvel::math::loops
