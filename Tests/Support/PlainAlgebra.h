/// Linear algebra by the textbook, in double precision, to hold the library's own against.
#pragma once

#include "Math/Matrix.h"
#include "Math/Matrix4x4.h"
#include "Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace test
{

using Row = std::vector<double>;
using Table = std::vector<Row>;

// Calls element(i, j) with indices from zero, so a lambda serves as well as a library matrix,
// which is read through its own call operator. Each result is converted to double.
template <class Element>
Table Tabulate(std::size_t rows, std::size_t columns, const Element& element)
{
    Table table(rows, Row(columns));
    for (unsigned i = 0; i < rows; ++i)
        for (unsigned j = 0; j < columns; ++j)
            table[i][j] = element(i, j);
    return table;
}

// The library's values as tables. A vector is one row.

inline Table TableOf(const orvel::math::Matrix& m)
{
    return Tabulate(m.Rows, m.Columns, m);
}

// A size of 3 takes only the upper left 3×3 block, which lets a test compare the rotation without
// the rest.
inline Table TableOf(const orvel::math::Matrix4x4& m, unsigned size = 4)
{
    return Tabulate(size, size, m);
}

inline Table TableOf(const orvel::math::Vector& v)
{
    return {Row(v.Values, v.Position(v.Size))};
}

inline Table TableOf(const orvel::math::Vector3& v, unsigned size = 3)
{
    return {Row(v.FloatPointer(0), v.FloatPointer(size))};
}

// The scalar part comes last, so an expected row must be written in the order x, y, z, s.
inline Table TableOf(const orvel::math::Quaternion& q)
{
    return {{q.x, q.y, q.z, q.s}};
}

// Lets Near take a Table like the library's types. The result refers to the argument, so it must
// not outlive a temporary.
inline const Table& TableOf(const Table& table)
{
    return table;
}

// The table needs at least one row, as the first row sets the width. No later row may be longer,
// or the copy would run past its row in the matrix.
inline orvel::math::Matrix MatrixOf(const Table& table)
{
    orvel::math::Matrix m(static_cast<unsigned>(table.size()), static_cast<unsigned>(table[0].size()));
    for (unsigned i = 0; i < m.Rows; ++i)
        std::copy(table[i].begin(), table[i].end(), m.RowPointer(i));
    return m;
}

inline orvel::math::Vector VectorOf(const Row& row)
{
    orvel::math::Vector v(static_cast<unsigned>(row.size()));
    std::copy(row.begin(), row.end(), v.Values);
    return v;
}

/// Missing elements are those of the identity.
inline orvel::math::Matrix4x4 Matrix4x4Of(const Table& table)
{
    orvel::math::Matrix4x4 m;
    m.Identity();
    // At most 4×4 elements fit. A 3×3 table overwrites the upper left block and leaves 0, 0, 0, 1
    // in the last row and column.
    for (unsigned i = 0; i < table.size(); ++i)
        std::copy(table[i].begin(), table[i].end(), m.RowPointer(i));
    return m;
}

/// Elements within ±1.
inline Table RandomTable(unsigned rows, unsigned columns, unsigned seed)
{
    // The same seed and shape give the same table again, so a test that needs two different
    // operands must pass two seeds. The numbers are drawn as floats, so converting them back to
    // float loses nothing.
    std::mt19937 engine(seed);
    return Tabulate(rows, columns,
                    [&](unsigned, unsigned) { return std::uniform_real_distribution(-1.f, 1.f)(engine); });
}

inline Table Identity(unsigned n)
{
    return Tabulate(n, n, [](unsigned i, unsigned j) { return i == j; });
}

inline Table Transposed(const Table& a)
{
    return Tabulate(a[0].size(), a.size(), [&](unsigned i, unsigned j) { return a[j][i]; });
}

inline Table Block(const Table& a, unsigned row, unsigned column, unsigned rows, unsigned columns)
{
    // The checked access throws when the block reaches outside the table.
    return Tabulate(rows, columns, [&](unsigned i, unsigned j) { return a.at(row + i).at(column + j); });
}

/// `a` with a block written over it.
inline Table Placed(Table a, const Table& block, unsigned row = 0, unsigned column = 0)
{
    for (unsigned i = 0; i < block.size(); ++i)
        for (unsigned j = 0; j < block[i].size(); ++j)
            a.at(row + i).at(column + j) = block[i][j];
    return a;
}

/// `a` with a block added to it.
inline Table Added(Table a, const Table& block, unsigned row = 0, unsigned column = 0)
{
    for (unsigned i = 0; i < block.size(); ++i)
        for (unsigned j = 0; j < block[i].size(); ++j)
            a.at(row + i).at(column + j) += block[i][j];
    return a;
}

inline Table Scaled(double f, const Table& a)
{
    return Tabulate(a.size(), a[0].size(), [&](unsigned i, unsigned j) { return f * a[i][j]; });
}

inline Table Product(const Table& a, const Table& b)
{
    // The elements start at zero, ready for the sums. A row vector is a table of one row and goes
    // on the left.
    Table product(a.size(), Row(b[0].size()));
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b[0].size(); ++j)
            for (std::size_t k = 0; k < b.size(); ++k)
                product[i][j] += a[i].at(k) * b[k][j];
    return product;
}

/// The matrix K for which K u = v × u.
inline Table CrossMatrix(const Row& v)
{
    return {{0, -v[2], v[1]}, {v[2], 0, -v[0]}, {-v[1], v[0], 0}};
}

/// The rotation about a unit axis, for row vectors, by Rodrigues' formula.
inline Table Rodrigues(double angle, const Row& axis)
{
    // The sum I + sin(angle) K + (1 - cos(angle)) K² turns column vectors, and transposing it
    // suits row vectors. A quarter turn about z gives {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, which
    // takes the row (1, 0, 0) to (0, 1, 0).
    const Table k = CrossMatrix(axis);
    return Transposed(
        Added(Added(Identity(3), Scaled(std::sin(angle), k)), Scaled(1 - std::cos(angle), Product(k, k))));
}

/// Compares shapes and elements: `EXPECT_TRUE(Near(v, {{1, 2, 3}}))`.
template <class Value>
testing::AssertionResult Near(const Value& value, const Table& expected, double tolerance = 2e-6)
{
    const Table actual = TableOf(value);
    const auto rowsAgree = [&](const Row& a, const Row& b)
    {
        // With both ends given, rows of different lengths compare unequal. The tolerance is
        // absolute, and floats near 100 are already about 8e-6 apart, so large values need more
        // than the default. A NaN fails the comparison.
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [&](double x, double y) { return std::abs(x - y) <= tolerance; });
    };
    if (std::equal(actual.begin(), actual.end(), expected.begin(), expected.end(), rowsAgree))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << testing::PrintToString(actual) << " is not near "
                                       << testing::PrintToString(expected);
}

} // namespace test
