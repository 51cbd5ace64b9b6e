/*
 * Checks pivoting, inversion, solving, determinants and Cholesky factorization of Matrix. Large
 * random cases are judged by multiplying the result back or by comparing it with Determinant,
 * which works in doubles. Small cases with known integer factors pin down exact values, what is
 * written where, and what a singular or indefinite matrix leaves behind.
 */
#include "Math/Matrix.h"
#include "Tests/Support/PlainAlgebra.h"

#include <algorithm>

namespace
{

using namespace orvel::math;
using namespace test;

/// Laplace's expansion along the first row.
double Determinant(const Table& t)
{
    // The empty table has determinant 1. This ends the recursion and is also the value expected of
    // SubDet(0).
    double sum = t.empty() ? 1 : 0;
    for (unsigned k = 0; k < t.size(); ++k)
    {
        // The minor drops row 0 and skips column k. The work grows as the factorial of the size,
        // so tables must stay small.
        const auto minor = [&](unsigned i, unsigned j) { return t[i + 1][j < k ? j : j + 1]; };
        sum += (k % 2 ? -1 : 1) * t[0][k] * Determinant(Tabulate(t.size() - 1, t.size() - 1, minor));
    }
    return sum;
}

/// Well conditioned, but with its large elements off the diagonal, so that pivoting is needed.
Table Shuffled(unsigned n)
{
    Table t = Added(RandomTable(n, n, n), Scaled(n + 1, Identity(n)));
    // For n = 7 the old row 3 comes first, with its large element now in column 3.
    std::rotate(t.begin(), t.begin() + n / 2, t.end());
    return t;
}

// The diagonal 2, 3, 4, 5, 3 is positive, which makes this the one Cholesky factor of Symmetric.
// Its product is 360, so the determinant of Symmetric is 360 squared.
const Table Factor = {{2, 0, 0, 0, 0}, {1, 3, 0, 0, 0}, {-1, 2, 4, 0, 0}, {0, 1, -2, 5, 0}, {1, -1, 1, 2, 3}};
const Table Symmetric = Product(Factor, Transposed(Factor));

TEST(MatrixSolvers, PivotTakesTheFirstOfTheLargest)
{
    // The second argument of Pivot is an exclusive end, so the 9 in the last row is not
    // considered. Of 3 and -3 the first wins, and a column of zeros gives 0xFFFFFFFF without a
    // swap.
    const struct
    {
        Row column;
        unsigned result;
        Row after;
    } cases[] = {{{0, 3, -3, 2}, 1, {3, 0, -3, 2}},
                 {{1, 2, -3, 9}, 2, {-3, 2, 1, 9}},
                 {{5, 1, 2, 0}, 0, {5, 1, 2, 0}},
                 {{0, 0, 0, 9}, 0xFFFFFFFF, {0, 0, 0, 9}}};
    for (const auto& c : cases)
    {
        Matrix m = MatrixOf(Transposed({c.column}));
        EXPECT_EQ(m.Pivot(0, 3), c.result);
        EXPECT_TRUE(Near(m, Transposed({c.after})));
    }
}

TEST(MatrixSolvers, InversesAndSolutionsLeaveSmallResiduals)
{
    for (const unsigned n : {1, 2, 7, 13, 30})
    {
        const Table t = Shuffled(n), b = RandomTable(1, n, 99);
        const Matrix m = MatrixOf(t);
        Matrix inverse(n, n);
        m.Inverse(inverse);
        EXPECT_TRUE(Near(Product(t, TableOf(inverse)), Identity(n))) << n;
        EXPECT_TRUE(Near(DetTemp, Identity(n))) << n;
        // The solution is held as a row, so t times x is checked as x times the transpose of t.
        EXPECT_TRUE(Near(Product(TableOf(m.Solve(VectorOf(b[0]))), Transposed(t)), b)) << n;

        const Table positive = Product(t, Transposed(t));
        ASSERT_TRUE(MatrixOf(positive).SymmetricInverseNoPivot(inverse));
        EXPECT_TRUE(Near(Product(positive, TableOf(inverse)), Identity(n))) << n;
    }
}

TEST(MatrixSolvers, ASingularMatrixGivesZeros)
{
    // The second column is twice the first. Doubling is exact in floating point, so elimination
    // meets an exact zero pivot.
    const Matrix m = MatrixOf({{1, 2, 3}, {2, 4, 5}, {4, 8, 1}});
    Matrix out(3, 3, 7);
    m.Inverse(out);
    EXPECT_TRUE(Near(out, Table(3, Row(3))));
    EXPECT_TRUE(Near(m.Solve(Vector(1, 2, 3)), {{0, 0, 0}}));
    EXPECT_EQ(m.Det(), 0);
    EXPECT_EQ(m.SubDetNoPivot(3, out), 0);
}

TEST(MatrixSolvers, DeterminantsAgreeWithLaplacesExpansion)
{
    const Table t = Shuffled(6);
    const Matrix m = MatrixOf(t);
    // Dividing by the reference makes the tolerance relative.
    EXPECT_NEAR(m.Det() / Determinant(t), 1, 1e-5);
    EXPECT_NEAR(m.DetNoPivot() / Determinant(t), 1, 1e-4);
    for (unsigned n = 0; n <= 6; ++n)
        EXPECT_NEAR(m.SubDet(n) / Determinant(Block(t, 0, 0, n, n)), 1, 1e-4) << n;
}

TEST(MatrixSolvers, EliminationLeavesItsMultipliersAboveTheDiagonal)
{
    const Table lower = {{1, 0, 0}, {2, 1, 0}, {3, 4, 1}}, upper = {{2, 1, 1}, {0, 3, 1}, {0, 0, -5}};
    const Matrix m = MatrixOf(Placed(RandomTable(4, 4, 1), Product(lower, upper)));
    Matrix factors(3, 3, 9);
    EXPECT_EQ(m.GenericSubDetNoPivot(0, factors), 1);
    EXPECT_EQ(m.SubDetNoPivot(3, factors), -30);
    // Multiplier (i, j) of lower is stored at (j, i); the diagonal and everything below keep their
    // 9.
    EXPECT_TRUE(Near(factors, {{9, 2, 3}, {9, 9, 4}, {9, 9, 9}}));
}

TEST(MatrixSolvers, CholeskyFindsTheSameFactorAtOnceOrInSteps)
{
    const Matrix m = MatrixOf(Symmetric);
    Matrix atOnce;
    // The result belongs to the leading 2x2 block, (2 * 3) squared, although the whole factor is
    // computed.
    EXPECT_EQ(m.SubDetCholesky(2, atOnce), 36);
    EXPECT_TRUE(Near(atOnce, Factor));

    Matrix byRows = MatrixOf(Table(5, Row(5)));
    float det = 1;
    // Each step needs the determinant and the rows of the one before: det runs 4, 36, 576, 14400,
    // 129600.
    for (unsigned n = 1; n <= 5; ++n)
        det = m.SubDetIncrementCholesky(det, n, byRows);
    EXPECT_EQ(det, 360 * 360);
    EXPECT_TRUE(Near(byRows, Factor));

    // The first two columns are given, and the call finds the other three.
    Matrix resumed = MatrixOf(Block(Factor, 0, 0, 5, 2));
    EXPECT_TRUE(m.CholeskyFactorizationFromRow(resumed, 2));
    EXPECT_TRUE(Near(resumed, Factor));
}

TEST(MatrixSolvers, CholeskyRefusesANegativePivot)
{
    const Matrix indefinite = MatrixOf({{1, 2}, {2, 1}}), singular = MatrixOf({{1, 2}, {2, 4}});
    Matrix factor, out(2, 2, 7);
    EXPECT_FALSE(indefinite.SymmetricInverseNoPivot(out, factor));
    EXPECT_TRUE(Near(out, {{7, 7}, {7, 7}}));
    // The 1x1 block alone has determinant 1, but the second pivot, 1 - 4 = -3, fails the whole
    // factorization and gives 0.
    EXPECT_EQ(indefinite.SubDetCholesky(1, factor), 0);

    // The second pivot is 4 - 4 = 0. The full factorization accepts it, while the incremental step
    // returns 0 and does not write the element.
    EXPECT_TRUE(singular.CholeskyFactorization(factor));
    factor(1, 1) = 7;
    EXPECT_EQ(singular.SubDetIncrementCholesky(1, 2, factor), 0);
    EXPECT_EQ(factor(1, 1), 7);
}

} // namespace
