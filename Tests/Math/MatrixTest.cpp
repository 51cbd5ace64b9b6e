/*
 * Checks Matrix storage, arithmetic, products, and row, column and block operations against plain
 * Table algebra. Most tests hand a list of cases to ExpectEachTurnsRInto, which runs each
 * operation on its own copy of R and compares the whole result with a table built by Placed or
 * Added. The operands are shared constants whose sizes differ from R's, so the expected tables
 * also fix how far an operation reaches. Storage rules, such as stride, capacity and padding, have
 * tests of their own.
 */
#include "Math/Matrix.h"

#include "Tests/Support/PlainAlgebra.h"

#include <cstdint>
#include <functional>
#include <tuple>

namespace
{

using namespace orvel::math;
using namespace test;

// No size is a multiple of four, and the result is larger than any operand, so that a stray write shows.
const Table A = RandomTable(3, 5, 1), B = RandomTable(5, 7, 2), C = RandomTable(7, 5, 3), R = RandomTable(9, 11, 4);
const Table Large = RandomTable(11, 13, 5), V = RandomTable(1, 5, 6);
// The matrices copy the tables, so they must be defined after them.
const Matrix a = MatrixOf(A), b = MatrixOf(B), c = MatrixOf(C), large = MatrixOf(Large);
const Vector v = VectorOf(V[0]);
const Vector3 v3(v.Values);

/// The matrix cut down to a size, with the rest still in its storage.
Matrix Narrowed(const Table& table, unsigned rows, unsigned columns)
{
    Matrix m = MatrixOf(table);
    // ResizeOnly leaves the cut-off elements in place, so a product that reads past the narrowed
    // size by mistake picks up nonzero values.
    m.ResizeOnly(rows, columns);
    return m;
}

using Case = std::pair<std::function<void(Matrix&)>, Table>;

void ExpectEachTurnsRInto(const std::vector<Case>& cases)
{
    for (const Case& each : cases)
    {
        // A fresh copy for each case keeps the cases independent of their order.
        Matrix r = MatrixOf(R);
        each.first(r);
        EXPECT_TRUE(Near(r, each.second)) << "case " << &each - cases.data();
    }
}

TEST(Matrix, EachWayOfResizingHasItsOwnRuleForStrideAndMemory)
{
    // Capacity is the stride times the rows rounded up to a multiple of four, plus 8. For a, 3x5,
    // that is 8 * 4 + 8 = 40. ResizeOnly to 2x3 keeps the stride of 8, but 7x3 would need 8 * 8 +
    // 8 = 72 with it, so the stride drops to 4, which needs just 40. Resize takes the narrow
    // stride at once, even for 2x3.
    const struct
    {
        void (Matrix::*resize)(unsigned, unsigned);
        unsigned rows, columns, stride, capacity;
        // These say what is promised: false means that the test does not look, not that the values
        // or the padding must be lost.
        bool keepsValues, clearsPadding;
    } cases[] = {
        {&Matrix::Resize, 3, 5, 8, 40, true, true},
        {&Matrix::Resize, 2, 3, 4, 40, false, true},
        {&Matrix::Resize, 7, 3, 4, 40, false, true},
        {&Matrix::Resize, 5, 5, 8, 72, false, true},
        {&Matrix::ResizeOnly, 2, 3, 8, 40, true, false},
        {&Matrix::ResizeOnly, 4, 8, 8, 40, true, false},
        {&Matrix::ResizeOnly, 7, 3, 4, 40, false, false},
        {&Matrix::ResizeOnly, 3, 9, 12, 56, false, false},
        {&Matrix::ResizeRetainingValues, 2, 3, 8, 40, true, false},
        {&Matrix::ResizeRetainingValues, 5, 9, 12, 104, true, false},
        {&Matrix::ResizeRetainingValues, 7, 3, 4, 40, true, false}, // the old rows are wider than the new stride
        {&Matrix::ResizeRetainingStep, 2, 3, 8, 40, true, true},
        {&Matrix::ResizeRetainingStep, 4, 7, 8, 40, true, true},
        {&Matrix::ResizeRetainingStep, 9, 3, 4, 56, false, true},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(&each - cases);
        // The copy starts at 3x5 with stride 8 and capacity 40, the state that the expected
        // numbers assume.
        Matrix m = a;
        (m.*each.resize)(each.rows, each.columns);
        EXPECT_EQ(std::tuple(m.Rows, m.Columns, m.GetAlignedWidth(), m.Capacity),
                  std::tuple(each.rows, each.columns, each.stride, each.capacity));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(m.Values) % 16, 0u);
        EXPECT_FALSE(each.clearsPadding && m.CheckEdges());

        // Only the overlap of the old 3x5 and the new size can survive: 5x9 is compared over 3x5,
        // and 7x3 over 3x3.
        const unsigned rows = std::min(each.rows, 3u), columns = std::min(each.columns, 5u);
        EXPECT_TRUE(!each.keepsValues || Near(m.SubMatrix(0, 0, rows, columns), Block(A, 0, 0, rows, columns)));
    }
}

TEST(Matrix, RetainsOnlyWhatFitsWhenOneSideGrowsAndTheOtherShrinks)
{
    Matrix m = MatrixOf(RandomTable(40, 2, 1));
    m.ResizeRetainingValues(2, 50);
    // Both tables have two columns and the seed 1, so the small one equals the first two rows of
    // the large one.
    EXPECT_TRUE(Near(m.SubMatrix(0, 0, 2, 2), RandomTable(2, 2, 1)));
    // 50 columns round up to a stride of 52, and two rows to four.
    EXPECT_EQ(m.Capacity, 4 * 52 + 8u);
}

TEST(Matrix, PaddingIsCheckedAndCleared)
{
    Matrix m(2, 2, 5);
    // The fill value reaches the padding too: (2, 2) lies outside the 2x2 matrix but inside its
    // 4x4 storage. CheckEdges returns true when it finds something nonzero there.
    EXPECT_TRUE(Near(m, {{5, 5}, {5, 5}}) && m(2, 2) == 5 && m.CheckEdges());
    m.ZeroEdges();
    EXPECT_TRUE(m(1, 1) == 5 && m(2, 2) == 0 && !m.CheckEdges());
    // One place to the right of the columns, one below the rows, and one beyond both.
    for (const auto& [i, j] : {std::pair(0u, 2u), {2u, 0u}, {3u, 3u}})
    {
        m(i, j) = 1;
        EXPECT_TRUE(m.CheckEdges());
        // Zero clears the padding along with the elements, unlike ZeroEdges, which leaves the
        // elements alone.
        m.Zero();
        EXPECT_FALSE(m.CheckEdges());
    }
}

TEST(Matrix, MemoryIsSwappedKeptAndReleased)
{
    Matrix m, other = a;
    swap(m, other);
    EXPECT_TRUE(Near(m, A) && m.Capacity == 40);
    // After the swap other is empty, and copying an empty matrix allocates nothing.
    EXPECT_TRUE(!Matrix(other).Memory && other.Capacity == 0);
    // Clear sets the size to zero but keeps the memory for reuse; ClearMemory gives it up.
    m.Clear();
    EXPECT_TRUE(m.Rows == 0 && m.Columns == 0 && m.Capacity == 40);
    m.ClearMemory();
    EXPECT_TRUE(!m.Memory && !m.Values && m.Capacity == 0 && m.AlignedWidth == 0);
}

TEST(Matrix, WholeMatrixOperationsFollowTheirFormulas)
{
    // The operand large is 11x13. Adding or subtracting it uses just the 9x11 corner that r
    // covers.
    const Table sameSize = Block(Large, 0, 0, 9, 11);
    // Reads the element on or above the diagonal for both (i, j) and (j, i). Passing the
    // transposed table gives the expectation for the lower triangle. The two columns past the 9x9
    // square stay as they were.
    const auto symmetric = [](const Table& t)
    { return Tabulate(9, 9, [&](unsigned i, unsigned j) { return t[std::min(i, j)][std::max(i, j)]; }); };
    // Plain assignment takes over the operand's size, while |= and MultiplyByScalar write into the
    // corner of r and keep its size. Zero(5) clears an 8x8 corner, since 5 is rounded up to a
    // multiple of four.
    ExpectEachTurnsRInto({
        {[](auto& r) { r |= a; }, Placed(R, A)},
        {[](auto& r) { r += large; }, Added(R, sameSize)},
        {[](auto& r) { r -= large; }, Added(R, Scaled(-1, sameSize))},
        {[](auto& r) { (r *= 3) /= 4; }, Scaled(0.75, R)},
        {[](auto& r) { r = a * 3 / 4; }, Scaled(0.75, A)},
        {[](auto& r) { r.SubtractScalarTimesMatrix(2, a); }, Added(R, Scaled(-2, A))},
        {[](auto& r) { MultiplyByScalar(r, 2, a); }, Placed(R, Scaled(2, A))},
        {[](auto& r) { r.Transpose(); }, Transposed(R)},
        {[](auto& r) { r.Zero(5); }, Placed(R, Table(8, Row(8)))},
        {[](auto& r) { r.Unit(); }, Block(Identity(11), 0, 0, 9, 11)},
        {[](auto& r) { r = Matrix(5, 0, 0, 0); }, Identity(5)},
        {[](auto& r) { r.MakeSymmetricFromUpper(); }, Placed(R, symmetric(R))},
        {[](auto& r) { r.MakeSymmetricFromLower(); }, Placed(R, symmetric(Transposed(R)))},
        {[](auto& r) { r.OuterProduct(v); }, Placed(R, Product(Transposed(V), V))},
    });

    Matrix m = MatrixOf({{2, -3}, {5, -8}});
    // The sum is taken over absolute values: 2 + 3 + 5 + 8.
    EXPECT_EQ(m.CheckSum(), 18);
    EXPECT_EQ(m.DiagonalProduct(), -16);
    // Each diagonal element is replaced by its reciprocal, -8 by -0.125, and the others stay.
    m.InvertDiagonal();
    EXPECT_TRUE(Near(m, {{0.5, -3}, {5, -0.125}}) && !m.CheckNAN());
    m(1, 0) = NAN;
    EXPECT_TRUE(m.CheckNAN());
}

TEST(Matrix, ProductsAgreeWithThePlainTripleLoop)
{
    const Table ab = Product(A, B), ctc = Product(Transposed(C), Block(Large, 0, 0, 7, 6));
    // Serves the calls that end in an offset of 2. They read the second operand from column 2 on
    // without shortening the count, so one narrowed to 5 columns is read over columns 2 to 6. This
    // works because the rest of Large is still in its storage.
    const Table wide = Transposed(Block(Large, 0, 2, 7, 5));
    // The diagonal products use the elements A[i][i] and ignore all others in a.
    const Table diagonal = Tabulate(3, 3, [](unsigned i, unsigned j) { return i == j ? A[i][i] : 0; });
    // The destination's size limits a product: with large as the second operand, 5 of its rows and
    // 11 of its columns take part. Where three sizes are given, as in 6, 3, 5, they are the rows,
    // the shared size and the columns. The trailing offset also shifts where the result lands, by
    // columns or by rows depending on the function.
    ExpectEachTurnsRInto({
        {[](auto& r) { r = a * b; }, ab},
        {[](auto& r) { Multiply(r, a, large); }, Placed(R, Product(A, Block(Large, 0, 0, 5, 11)))},
        {[](auto& r) { Multiply(r, c, b, 6, 3, 5); }, Placed(R, Product(Block(C, 0, 0, 6, 3), Block(B, 0, 0, 3, 5)))},
        {[](auto& r) { r.InsertMultiply(a, b, 2, 3); }, Placed(R, ab, 2, 3)},
        {[](auto& r) { MultiplyAndAdd(r, a, b); }, Added(R, ab)},
        {[](auto& r) { MultiplyAndSubtract(r, a, b); }, Added(R, Scaled(-1, ab))},
        {[](auto& r) { MultiplyNegative(r, a, b); }, Placed(R, Scaled(-1, ab))},
        {[](auto& r) { MultiplyMatrixByTranspose(r, a, c); }, Placed(R, Product(A, Transposed(C)))},
        {[](auto& r) { MultiplyTransposeByMatrix(r, c, Narrowed(Large, 7, 6)); }, Placed(R, ctc)},
        {[](auto& r) { SubtractTransposeTimesMatrix(r, c, Narrowed(Large, 7, 6)); }, Added(R, Scaled(-1, ctc))},
        {[](auto& r) { MultiplyDiagonalByTranspose(r, a, c); },
         Placed(R, Product(diagonal, Transposed(Block(C, 0, 0, 7, 3))))},

        {[](auto& r) { Multiply(r, a, Narrowed(Large, 5, 7), 2); },
         Placed(R, Product(A, Block(Large, 0, 2, 5, 7)), 0, 2)},
        {[](auto& r) { MultiplyByTranspose(r, a, Narrowed(Large, 7, 5), 2); }, Placed(R, Product(A, wide), 2, 0)},
        {[](auto& r) { TransposeMultiplyByTranspose(r, a, Narrowed(Large, 7, 5), 2); },
         Placed(R, Transposed(Product(A, wide)), 0, 2)},
        {[](auto& r) { MultiplyDiagonalByTranspose(r, a, Narrowed(Large, 7, 5), 2); },
         Placed(R, Product(diagonal, Block(wide, 0, 0, 3, 7)), 2, 0)},
    });

    EXPECT_TRUE(Near(c * v, Product(V, Transposed(C))));
    // b has 7 columns and v has 5 elements. The mismatch gives a zero vector with one element for
    // each row of b.
    EXPECT_TRUE(Near(b * v, {Row(5)}));
}

TEST(Matrix, RowListsPickTheRowsOfAProduct)
{
    unsigned rows[] = {2, 0, 1};
    unsigned* pointers[] = {&rows[0], &rows[1], &rows[2], nullptr};
    // The overloads with one list are given the count 2 but cover all three rows before the
    // nullptr. Those with two lists go by the counts and fill a 2x3 or 3x2 block.
    const ListOfPointers<unsigned*> two = {pointers, 2}, three = {pointers, 3};

    const Table pickedA = {A[2], A[0], A[1]}, pickedC = {C[2], C[0], C[1]};
    const Table aa = Product(pickedA, Transposed(pickedA)), ac = Product(pickedA, Transposed(pickedC));
    // The rows have different lengths, so Placed leaves the elements of R above the diagonal in
    // the expectation.
    const auto lowerTriangle = [](const Table& t) -> Table { return {{t[0][0]}, {t[1][0], t[1][1]}, t[2]}; };
    ExpectEachTurnsRInto({
        {[&](auto& r) { MultiplyByTranspose(r, a, two); }, Placed(R, lowerTriangle(aa))},
        {[&](auto& r) { MultiplyByTranspose(r, a, c, two); }, Placed(R, lowerTriangle(Transposed(ac)))},
        {[&](auto& r) { MultiplyByTranspose(r, a, two, three); }, Placed(R, Block(aa, 0, 0, 2, 3))},
        {[&](auto& r) { MultiplyByTranspose(r, a, three, c, two); }, Placed(R, Block(ac, 0, 0, 3, 2))},
    });
    // Rows 2 and 0 of a are the first two picked, so their dot product is element (0, 1) of aa.
    EXPECT_NEAR(MultiplyRows(a, 2, 0), aa[0][1], 1e-6);
}

TEST(Matrix, BlocksLandAtTheirCorner)
{
    const Table part = Block(B, 0, 0, 3, 6), square = Block(B, 0, 0, 4, 4);
    const Matrix4x4 fixed = Matrix4x4Of(square);
    // The corner in the destination comes first, as row and column. InsertSubMatrix then takes the
    // corner in the source and the size: 4, 6, then 1, 2, then 3, 5. The partial forms start at
    // the source's own corner and take just a size.
    ExpectEachTurnsRInto({
        {[](auto& r) { r = b.SubMatrix(1, 2, 3, 5); }, Block(B, 1, 2, 3, 5)},
        {[](auto& r) { r.InsertMatrix(a, 2, 3); }, Placed(R, A, 2, 3)},
        {[](auto& r) { r.InsertTranspose(a, 2, 3); }, Placed(R, Transposed(A), 2, 3)},
        {[&](auto& r) { r.InsertMatrix(fixed, 2, 3); }, Placed(R, square, 2, 3)},
        {[&](auto& r) { r.InsertTranspose(fixed, 2, 3); }, Placed(R, Transposed(square), 2, 3)},
        {[](auto& r) { r.InsertAddMatrix(a, 2, 3); }, Added(R, A, 2, 3)},
        {[](auto& r) { r.InsertSubMatrix(b, 4, 6, 1, 2, 3, 5); }, Placed(R, Block(B, 1, 2, 3, 5), 4, 6)},
        {[](auto& r) { r.InsertPartialMatrix(b, 2, 1, 3, 6); }, Placed(R, part, 2, 1)},
        {[](auto& r) { r.InsertNegativePartialMatrix(b, 2, 1, 3, 6); }, Placed(R, Scaled(-1, part), 2, 1)},
        {[](auto& r) { r.InsertSubtractPartialMatrix(b, 2, 1, 3, 6); }, Added(R, Scaled(-1, part), 2, 1)},
    });
}

TEST(Matrix, RowsAndColumnsAreCopiedOverTheRightLength)
{
    const Table row = Block(Large, 1, 0, 1, 11), column = Block(Large, 0, 1, 9, 1), shortRow = Block(row, 0, 0, 1, 9);
    // Cuts r to 5x6 for the operation and widens it again, so that the whole of R can be compared.
    // The copied length follows the narrowed size and is not reduced by the start offset: CopyRow
    // writes 6 elements from column 3 to column 8, past the narrowed width but still inside the
    // 9x11 storage.
    const auto narrowed = [](auto operation)
    { return [=](Matrix& r) { r.ResizeOnly(5, 6), operation(r), r.ResizeOnly(9, 11); }; };
    // Copying from the smaller a stops at its 5 columns or 3 rows, and copying from large stops at
    // the size of r. CopyLTRow reads row 1 of a symmetric matrix stored in its lower triangle:
    // along the row to the diagonal, then down column 1.
    ExpectEachTurnsRInto({
        {[](auto& r) { r.SwapRows(0, 1); }, Placed(R, {R[1], R[0]})},
        {[](auto& r) { ZeroRow(r, 2); }, Placed(R, {Row(11)}, 2, 0)},
        {[](auto& r) { AddRow(r, 2, large, 1); }, Added(R, row, 2, 0)},
        {[](auto& r) { AddRowMultiple(r, 2, 3, large, 1); }, Added(R, Scaled(3, row), 2, 0)},
        {[](auto& r) { AddColumnMultiple(r, 2, 3, large, 1); }, Added(R, Scaled(3, column), 0, 2)},
        {[](auto& r) { CopyRow(r, 2, a, 1); }, Placed(R, {A[1]}, 2, 0)},
        {[](auto& r) { CopyColumn(r, 2, a, 1); }, Placed(R, Block(A, 0, 1, 3, 1), 0, 2)},
        {[](auto& r) { CopyRowToColumn(r, 2, large, 1); }, Placed(R, Transposed(shortRow), 0, 2)},
        {[](auto& r) { CopyRowToColumn(r, 2); }, Placed(R, Transposed(Block(R, 2, 0, 1, 9)), 0, 2)},
        {[](auto& r) { CopyColumnToRow(r, 2, large, 1); }, Placed(R, Transposed(column), 2, 0)},
        {narrowed([](auto& r) { CopyRow(r, 2, 3, large, 1); }), Placed(R, Block(row, 0, 0, 1, 6), 2, 3)},
        {narrowed([](auto& r) { CopyRowToColumn(r, 2, 3, large, 1); }),
         Placed(R, Transposed(Block(row, 0, 0, 1, 5)), 3, 2)},
        {[](auto& r) { CopyLTRow(r, 2, a, 1); }, Placed(R, {{A[1][0], A[1][1], A[2][1]}}, 2, 0)},
    });

    Matrix lower = MatrixOf({{11, 0, 0, 0}, {21, 22, 0, 0}, {31, 32, 33, 0}, {41, 42, 43, 44}});
    // Row and column 1 take the values of row and column 3 of the symmetric matrix: 41 from (3,
    // 0), the diagonal 44, and 43 from (3, 2), which lands at (2, 1).
    CopyLTRowColumn(lower, 1, 3);
    EXPECT_TRUE(Near(lower.SubMatrix(0, 0, 3, 3), {{11, 0, 0}, {41, 44, 0}, {31, 43, 33}}));
}

TEST(Matrix, RowsAndColumnsComeAndGoAcrossAReallocation)
{
    const Table t = RandomTable(4, 4, 1);
    // Inserting at 1 moves the rows from there on down by one and leaves the old row 1 in the gap,
    // so it appears twice.
    const Table longer = {t[0], t[1], t[1], t[2], t[3]}, shorter = {t[1], t[1], t[2], t[3]};
    // Going from 4 to 5 rows or columns crosses a multiple of four, so the needed capacity rises
    // from 24 to 40 and the values must move to new memory.
    Matrix rows = MatrixOf(t), columns = MatrixOf(Transposed(t));
    InsertRow(rows, 1);
    InsertColumn(columns, 1);
    EXPECT_TRUE(Near(rows, longer) && Near(columns, Transposed(longer)));
    RemoveRow(rows, 0);
    RemoveColumn(columns, 0);
    EXPECT_TRUE(Near(rows, shorter) && Near(columns, Transposed(shorter)));
}

TEST(Matrix, VectorsGoInAsRowsAndColumns)
{
    const Vector longer = VectorOf(Large[0]);
    // The vector has 13 elements but r has 9 rows, so 9 are written.
    const Table column = Transposed(Block(TableOf(longer), 0, 0, 1, 9)), three = TableOf(v3), vb = Product(V, B);
    // Multiplying by the cross matrix of v gives v cross each column of large's first three rows.
    // The single-column case expects the first of these columns.
    const Table crossed = Product(CrossMatrix(V[0]), Block(Large, 0, 0, 3, 11));
    // A vector times a matrix is a row: vb has 7 elements and lands in row 2 from column 3. The
    // form with a final 5 writes just the first five.
    ExpectEachTurnsRInto({
        {[&](auto& r) { r.InsertVectorAsColumn(longer, 2); }, Placed(R, column, 0, 2)},
        {[&](auto& r) { r.InsertNegativeVectorAsColumn(longer, 2); }, Placed(R, Scaled(-1, column), 0, 2)},
        {[](auto& r) { r.InsertCrossProductAsColumn(v, VectorOf(Transposed(Large)[0]), 2); },
         Placed(R, Block(crossed, 0, 0, 3, 1), 0, 2)},
        {[](auto& r) { r.InsertAddVectorTimesMatrix(v, b, 2, 3); }, Added(R, vb, 2, 3)},
        {[](auto& r) { r.InsertSubtractVectorTimesMatrix(v, b, 2, 3); }, Added(R, Scaled(-1, vb), 2, 3)},
        {[](auto& r) { r.InsertAddVectorTimesSubMatrix(v, b, 2, 3, 5); }, Added(R, Block(vb, 0, 0, 1, 5), 2, 3)},
        {[](auto& r) { r.InsertVectorCrossMatrix(v, large); }, Placed(R, crossed)},
        {[](auto& r) { r.InsertAddVectorCrossMatrix(v, large); }, Added(R, crossed)},
        {[](auto& r) { r.InsertSubtractVectorCrossMatrix(v, large); }, Added(R, Scaled(-1, crossed))},
        {[](auto& r) { InsertNegativeVectorAsRow(r, v3, 2); }, Placed(R, Scaled(-1, three), 2, 0)},
        {[](auto& r) { InsertNegativeVectorAsColumn(r, v3, 2); }, Placed(R, Transposed(Scaled(-1, three)), 0, 2)},
    });
}

TEST(Matrix, AVector3ServesAsUpToFourElements)
{
    Matrix m = MatrixOf({{1, 2, 3, 4}, {5, 6, 7, 8}});
    Vector3 r(0, 0, 0), four(0, 0, 0);
    // Copies all four columns of the row, so four becomes 1, 2, 3, 4.
    RowToVector(m, four, 0);
    Multiply(r, m, four);
    // The fourth element takes part: 1 + 4 + 9 + 16 = 30 and 5 + 12 + 21 + 32 = 70.
    EXPECT_TRUE(Near(TableOf(r, 4), {{30, 70, 0, 0}}));
    // The matrix has two rows, so only the 1 and the 2 of four are used; the first element is 1 *
    // 1 + 2 * 5 = 11.
    TransposeMultiply(r, m, four);
    EXPECT_TRUE(Near(TableOf(r, 4), {{11, 14, 17, 20}}));
    // Row 1 makes r 16, 20, 24, 28, and adding that to row 0 gives 17, 22, 27, 32.
    AddRow(r, m, 1);
    AddVectorToRow(m, 0, r);
    EXPECT_TRUE(Near(m, {{17, 22, 27, 32}, {5, 6, 7, 8}}));
}

} // namespace
