/*
 * Compares Matrix4x4 and its free functions with slow reference algebra on Table values. The
 * random tables A, B and R have the matrices a and b and the vector v as their counterparts. Each
 * table of cases pairs an operation with the expected result, runs it on a fresh copy of R or of
 * its first row, and compares all elements, so that a write outside the operation's target shows
 * as well.
 */
#include "Math/Matrix4x4.h"

#include "Tests/Support/PlainAlgebra.h"

#include <functional>

namespace
{

using namespace orvel::math;
using namespace test;

const Table A = RandomTable(4, 4, 1), B = RandomTable(4, 4, 2), R = RandomTable(4, 4, 3);
const Table A3 = Block(A, 0, 0, 3, 3), B3 = Block(B, 0, 0, 3, 3);
// These read the tables above, so they must stay below them: objects in one source file are
// initialised in order of definition.
const Matrix4x4 a = Matrix4x4Of(A), b = Matrix4x4Of(B);
const Vector3 v = b.GetRowVector(0);
// V has the first three elements of B's row 0, whereas v carries the fourth as well.
const Table V = Block(B, 0, 0, 1, 3);

TEST(Matrix4x4, OnlyTheArrayConstructorForcesTheLastElement)
{
    Matrix4x4 m(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    EXPECT_TRUE(Near(m, Tabulate(4, 4, [](unsigned i, unsigned j) { return 4 * i + j; })));
    // Built from an array, the matrix gets 1 as its last element whatever the array holds. The
    // sixteen-number constructor above keeps its 15, and Set copies that element unchanged.
    EXPECT_TRUE(Near(Matrix4x4(a.GetValues()), Placed(A, {{1}}, 3, 3)));
    EXPECT_TRUE(Matrix4x4(a.GetValues()) != a);
    // The single index runs along the rows: 6 = 4 * 1 + 2.
    EXPECT_TRUE(m[6] == 6 && a[6] == a(1, 2));
    m.Set(a);
    EXPECT_TRUE(m == a);
}

TEST(Matrix4x4, OperationsWriteTheirFormulaAndNothingElse)
{
    const Table cross = CrossMatrix(V[0]);
    // Precross leaves the diagonal of the 3x3 block as it was, so R's own diagonal is put back
    // into the expected block.
    const Table diagonal = Tabulate(3, 3, [](unsigned i, unsigned j) { return i == j ? R[i][i] : 0; });
    // Placed(R, ...) marks operations that overwrite a part and leave the rest of R.
    // Multiply4x4ByTranspose sums over the first three columns only, and Multiply3x3ByTranspose
    // transposes both of its operands.
    const std::pair<std::function<void(Matrix4x4&)>, Table> cases[] = {
        {[](auto& r) { r += a, r *= 3, r -= b, r /= 4; }, Added(Scaled(0.75, Added(R, A)), Scaled(-0.25, B))},
        {[](auto& r) { r.Unit(); }, Identity(4)},
        {[](auto& r) { r.Transpose(); }, Transposed(R)},
        {[](auto& r) { r.InsertRow(2, v); }, Placed(R, V, 2, 0)},
        {[](auto& r) { r.InsertColumn(3, v); }, Placed(R, Transposed(V), 0, 3)},
        {[](auto& r) { MultiplyByScalar(r, 2, a); }, Scaled(2, A)},
        {[](auto& r) { AddFloatTimesMatrix4x4(r, 2, a); }, Added(R, Scaled(2, A))},
        {[](auto& r) { Multiply4x4(r, a, b); }, Product(A, B)},
        {[](auto& r) { MultiplyAndSubtract(r, a, b); }, Added(R, Scaled(-1, Product(A, B)))},
        {[](auto& r) { Multiply4x4ByTranspose(r, a, b); },
         Product(Block(A, 0, 0, 4, 3), Transposed(Block(B, 0, 0, 4, 3)))},
        {[](auto& r) { Multiply3x3(r, a, b); }, Placed(R, Product(A3, B3))},
        {[](auto& r) { Multiply3x3ByTranspose(r, a, b); }, Placed(R, Product(Transposed(A3), Transposed(B3)))},
        {[](auto& r) { MultiplyTransposeByMatrix3x3(r, a, b); }, Placed(R, Product(Transposed(A3), B3))},
        {[](auto& r) { Precross(r, v); }, Placed(R, Added(cross, diagonal))},
        {[](auto& r) { AddDoublePrecross(r, 2, v); }, Added(R, Scaled(2, Product(cross, cross)))},
        {[](auto& r) { SubtractDoublePrecross(r, 2, v); }, Added(R, Scaled(-2, Product(cross, cross)))},
    };
    for (const auto& c : cases)
    {
        Matrix4x4 r = Matrix4x4Of(R);
        c.first(r);
        EXPECT_TRUE(Near(r, c.second)) << "case " << &c - cases;
    }
}

TEST(Matrix4x4, VectorsGoThroughAsRowsOrAsColumns)
{
    // A Table holds the vector as a row, so a matrix times a column is written as the row times
    // the transposed matrix. In point the fourth element is 1, which brings in the matrix's fourth
    // row or column.
    const Table before = {R[0]}, point = Placed({{0, 0, 0, 1}}, V);
    const std::pair<std::function<void(Vector3&)>, Table> cases[] = {
        {[](auto& r) { Multiply3(r, a, v); }, Placed(before, Product(V, Transposed(A3)))},
        {[](auto& r) { Multiply4(r, a, v); }, Placed(before, Product(point, Transposed(Block(A, 0, 0, 3, 4))))},
        {[](auto& r) { TransposeMultiply3(r, a, v); }, Placed(before, Product(V, A3))},
        {[](auto& r) { TransposeMultiply4(r, a, v); }, Placed(before, Product(point, Block(A, 0, 0, 4, 3)))},
        {[](auto& r) { MultiplyAndAdd(r, a, v); }, Added(before, Product(V, Transposed(A3)))},
        {[](auto& r) { MultiplyAndSubtract(r, a, v); }, Added(before, Scaled(-1, Product({B[0]}, Transposed(A))))},
        {[](auto& r) { RowToVector(a, r, 1); }, {A[1]}},
        {[](auto& r) { ColumnToVector(a, r, 1); }, {Transposed(A)[1]}},
    };
    for (const auto& c : cases)
    {
        Vector3 r = Matrix4x4Of(R).GetRowVector(0);
        c.first(r);
        // Four elements are compared because most products must leave the fourth alone, while
        // MultiplyAndSubtract and the two copies work on all four.
        EXPECT_TRUE(Near(TableOf(r, 4), c.second)) << "case " << &c - cases;
    }
}

TEST(Matrix4x4, InverseUndoesARigidPose)
{
    // The axis has unit length, since 4 + 9 + 36 = 49. The translation goes into row 3.
    Matrix4x4 pose = Matrix4x4Of(Rodrigues(0.8, {2. / 7, 3. / 7, 6. / 7}));
    pose.InsertRow(3, {1, 2, 3});
    Matrix4x4 inverse;
    pose.Inverse(inverse);
    EXPECT_TRUE(Near(Product(TableOf(pose), TableOf(inverse)), Identity(4)));
}

TEST(Matrix4x4, SymmetricInverseNeedsAPositiveDefiniteBlock)
{
    const Table symmetric = {{4, 2, -2}, {2, 10, 5}, {-2, 5, 21}};
    Matrix4x4 m = Matrix4x4Of(symmetric), factor = a, inverse = a;
    ASSERT_TRUE(m.CholeskyFactorization(factor));
    // Only the lower triangle of the 3x3 block is written; the elements above it and the fourth
    // row and column still come from a.
    EXPECT_TRUE(Near(factor, Placed(A, {{2}, {1, 3}, {-1, 2, 4}})));

    ASSERT_TRUE(m.SymmetricInverse3x3(inverse));
    EXPECT_TRUE(Near(Product(symmetric, TableOf(inverse, 3)), Identity(3)));
    // Putting A3 back over the block restores A, so nothing outside the block was touched.
    EXPECT_TRUE(Near(Placed(TableOf(inverse), A3), A));

    // The last pivot becomes 4 - 1 - 4 = -1, so the inversion fails and must leave its output as
    // it was.
    m(2, 2) = 4;
    inverse = a;
    EXPECT_FALSE(m.SymmetricInverse3x3(inverse));
    EXPECT_TRUE(inverse == a);
}

} // namespace
