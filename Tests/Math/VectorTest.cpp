/*
 * Checks the vector of variable size, the view that works in memory of others, and how both
 * combine with Vector3. Holds compares the elements and also the zeros that pad them to a group of
 * four, so a stale float behind the end fails a test. The shared operands differ in length on
 * purpose, because many operations stop at the size of one particular operand. Later tests cover
 * stream records, views and the scalar functions.
 */
#include "Math/Vector.h"

#include "Math/VirtualVector.h"
#include "Tests/Support/Bytes.h"
#include "Tests/Support/PlainAlgebra.h"

#include <cstdint>
#include <sstream>

namespace
{

using namespace orvel::math;
using namespace test;

/// The elements, and behind them zeros up to the end of the group.
testing::AssertionResult Holds(const Vector& v, Row elements)
{
    // The size goes first, because the read below covers as many groups as the expected elements
    // fill.
    if (v.Size != elements.size())
        return testing::AssertionFailure() << "the size is " << v.Size;
    // Rounds up to whole groups of four: five elements are compared as eight, the last three of
    // them zero.
    elements.resize((elements.size() + 3) / 4 * 4);
    return Near(Table{Row(v.Values, v.Values + elements.size())}, {elements});
}

const Vector a = VectorOf({1, 2, 3, 4, 5});
const Vector b = VectorOf({4, -8, 6, 1, 2});
const Vector three(1, 2, 3);
const Vector nine = VectorOf({1, 2, 3, 4, 5, 6, 7, 8, 9});

TEST(Vector, StorageIsAlignedAndGrowsOnlyWhenItMust)
{
    Vector v(5);
    EXPECT_TRUE(Holds(v, {0, 0, 0, 0, 0}));
    EXPECT_EQ(v.Capacity, 12u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.Values) % 16, 0u);

    v = a;
    EXPECT_TRUE(&v(4) == v.Values + 4 && v.FloatPointer(4) == &v[4] && a(4) == 5);
    v.Resize(8);
    EXPECT_TRUE(Holds(v, {1, 2, 3, 4, 5, 0, 0, 0}));
    v.Resize(2);
    EXPECT_TRUE(Holds(v, {1, 2}));
    v.Clear();
    EXPECT_EQ(std::pair(v.Size, v.Capacity), std::pair(0u, 12u));
    v.Resize(9);
    // The cleared vector still holds old elements in its memory, and growing again must show zeros
    // instead.
    EXPECT_TRUE(Holds(v, Row(9)));

    v.ClearMemory();
    EXPECT_TRUE(!v.Memory && v.Size == 0 && v.Capacity == 0);
    // The capacity is the size rounded up to a group of four plus one spare group, so the fifth
    // element moves it from 8 to 12 and the ninth to 16.
    for (const unsigned capacity : {8, 8, 8, 8, 12, 12, 12, 12, 16})
    {
        v.Append(nine[v.Size]);
        EXPECT_EQ(v.Capacity, capacity);
    }
    EXPECT_TRUE(v == nine);
}

TEST(Vector, GrowingIntoUsedMemoryLeavesThePaddingClear)
{
    Vector v = nine;
    v.Resize(4);
    // The places behind the new element held 6, 7 and 8 before. Holds expects zeros there.
    v.Append(-1);
    EXPECT_TRUE(Holds(v, {1, 2, 3, 4, -1}));
}

TEST(Vector, OperationsInPlaceCoverTheirOwnRange)
{
    // Each case starts from (10, 20, 30, 40, 50). What stays at 40 and 50 shows that an operation
    // stopped at its shorter operand, and five results from nine inputs show that it stopped at
    // the target.
    const std::pair<void (*)(Vector&), Row> cases[] = {
        {[](Vector& r) { r.Insert(1); }, {10, 0, 20, 30, 40, 50}},
        {[](Vector& r) { r.Cut(1), r.Insert(4); }, {10, 30, 40, 50, 0}},
        {[](Vector& r) { r.Cut(0), r.CutUnordered(0); }, {50, 30, 40}},
        {[](Vector& r) { r = r.RemoveElement(2); }, {10, 20, 40, 50}},
        {[](Vector& r) { r = Vector3(7, 8, 9); }, {7, 8, 9}},
        {[](Vector& r) { r = nine.Position(2); }, {3, 4, 5, 6, 7}},
        {[](Vector& r) { r |= b; }, {4, -8, 6, 1, 2}},
        {[](Vector& r) { r.Zero(); }, {0, 0, 0, 0, 0}},
        {[](Vector& r) { r *= 3, r /= 10; }, {3, 6, 9, 12, 15}},
        {[](Vector& r) { r += three, r -= a; }, {10, 20, 30, 36, 45}},
        {[](Vector& r) { r += Vector3(1, 2, 3), r -= Vector3(3, 3, 3); }, {8, 19, 30, 40, 50}},
        {[](Vector& r) { r.AddLarger(nine); }, {11, 22, 33, 44, 55}},
        {[](Vector& r) { nine.SubVector(r, 6, 2); }, {7, 8, 30, 40, 50}},
        {[](Vector& r) { r.Insert(three, 2), r.InsertAdd(three, 1); }, {10, 21, 3, 5, 3}},
        {[](Vector& r) { r.Insert(Vector3(1, 2, 3), 2), r.InsertAdd(Vector3(1, 2, 3), 1); }, {10, 21, 3, 5, 3}},
        {[](Vector& r) { r.InsertSubVector(nine, 1, 6, 2), r.InsertAddSubVector(nine, 2, 4, 2); }, {10, 7, 13, 46, 50}},
        {[](Vector& r) { Add(r, nine, nine); }, {2, 4, 6, 8, 10}},
        {[](Vector& r) { Subtract(r, nine, b); }, {-3, 10, -3, 3, 3}},
        {[](Vector& r) { Multiply(r, 2, three); }, {2, 4, 6, 40, 50}},
        {[](Vector& r) { MultiplyElements(r, three, b); }, {4, -16, 18, 40, 50}},
        {[](Vector& r) { MultiplyElementsAndAdd(r, three, b); }, {14, 4, 48, 40, 50}},
        {[](Vector& r) { r = nine, MultiplyElements8(r, nine, nine); }, {1, 4, 9, 16, 25, 36, 49, 64, 9}},
        {[](Vector& r) { AddFloatTimesVector(r, 2, three); }, {12, 24, 36, 40, 50}},
        {[](Vector& r) { SubtractFloatTimesVector(r, 2, three); }, {8, 16, 24, 40, 50}},
        {[](Vector& r) { AddFloatTimesLargerVector(r, 2, nine); }, {12, 24, 36, 48, 60}},
        {[](Vector& r) { CrossProduct(r, a, b); }, {36, 6, -16, 40, 50}},
        {[](Vector& r) { AddCrossProduct(r, a, b); }, {46, 26, 14, 40, 50}},
        {[](Vector& r) { AddDoubleCross(r, a, b); }, {-40, 144, -36, 40, 50}},
        {[](Vector& r) { SubtractDoubleCross(r, a, b); }, {60, -104, 96, 40, 50}},
    };
    // CutUnordered fills the gap with the last element instead of moving the rest: (20, 30, 40,
    // 50) becomes (50, 30, 40). MultiplyElements8 works on whole groups of eight, so the ninth
    // element keeps its 9.
    for (const auto& c : cases)
    {
        Vector r = 10 * a;
        c.first(r);
        EXPECT_TRUE(Holds(r, c.second)) << "case " << &c - cases;
    }
}

TEST(Vector, OperatorsTakeTheSizeOfTheFirstOperand)
{
    EXPECT_TRUE(Holds(three + b, {5, -6, 9}));
    EXPECT_TRUE(Holds(a - b, {-3, 10, -3, 3, 3}));
    // Here the sizes differ, and subtraction gives zeros, whereas the sum above uses the leading
    // elements of the longer operand.
    EXPECT_TRUE(Holds(three - b, {0, 0, 0}));
    EXPECT_TRUE(Holds(-(+three * 3) / 2, {-1.5, -3, -4.5}));
    EXPECT_TRUE(Holds(a ^ b, {36, 6, -16}));
    EXPECT_TRUE(Holds(nine.SubVector(6, 2), {7, 8}));
    EXPECT_TRUE(three != a && a != b);

    EXPECT_EQ(b * nine, 20);
    // The second operand is shorter than the first, so the product is 0. With the operands
    // exchanged it runs over five elements and gives 20.
    EXPECT_EQ(nine * b, 0);
    EXPECT_EQ(Vector3(1, 2, 3) * b, 6);
    EXPECT_EQ(Vector3(1, 2, 3) * VectorOf({1, 1}), 0);
    EXPECT_TRUE(DotProductTestGE(a, b, 20) && !DotProductTestGE(a, b, 21));
    // Just the first three elements enter, as b minus a: 3 * 1 - 10 * 2 + 3 * 3 = -8. All five
    // would give -35.
    EXPECT_EQ(DotDifference(a, b, nine), -8);
    EXPECT_EQ(DotSum(a, b, nine), 20);
}

TEST(Vector, LengthsCountEveryElement)
{
    // The squares 1 + 1 + 1 + 4 + 9 make 16, so the length is exactly 4, and the last element, in
    // the second group, is needed to reach it.
    Vector v = VectorOf({1, 1, 1, 2, 3});
    EXPECT_TRUE(v > 3.9f && !(v > 4));
    EXPECT_TRUE(v.Unit() && Holds(v, {0.25, 0.25, 0.25, 0.5, 0.75}));
    v.Zero();
    EXPECT_FALSE(v.Unit() || v.NonZero() || v.ContainsNAN());
    v[4] = 1e-7f;
    EXPECT_TRUE(v.NonZero());
    v[4] = NAN;
    EXPECT_TRUE(v.ContainsNAN());
}

TEST(Vector, IsLongerOnlyByTheElementsThatExist)
{
    Vector cleared = a;
    cleared.Clear();
    // The 99s lie in the same group of four as the one element, so a sum over the whole group
    // would make the view far too long.
    float memory[] = {1, 99, 99, 99};
    EXPECT_FALSE(cleared > 2);
    EXPECT_FALSE(VirtualVector(1, memory) > 2);
    EXPECT_FALSE(Vector() > 0);
}

TEST(Vector, MemoryAndElementsMoveBetweenVectors)
{
    Vector first = three, second = VectorOf({5, 6, 7, 8});
    // Takes element 1 out of the first vector and appends it to the second, which grows to
    // capacity 12. The swap then exchanges memory and capacity along with the elements.
    ShiftElement(second, first, 1);
    Swap(first, second);
    EXPECT_TRUE(Holds(first, {5, 6, 7, 8, 2}) && Holds(second, {1, 3}));
    EXPECT_EQ(std::pair(first.Capacity, second.Capacity), std::pair(12u, 8u));
}

TEST(Vector, ReadsItsOwnRecordOnlyWhenWhole)
{
    std::ostringstream written;
    written << a;
    const std::string record = written.str();
    ASSERT_EQ(record, Bytes(5u, 1.f, 2.f, 3.f, 4.f, 5.f));

    // The record is a count of four bytes and five floats, 24 bytes in all. It is cut at each
    // length from 0 to 24, and a partial read must leave the old elements in place.
    for (std::size_t length = 0; length <= record.size(); ++length)
    {
        std::istringstream stream(record.substr(0, length));
        Vector v = three;
        EXPECT_EQ(static_cast<bool>(stream >> v), length == record.size());
        EXPECT_TRUE(v == (stream ? a : three)) << length;
    }
}

TEST(Vector, DoesNotTrustTheCountOfARecord)
{
    Vector v = three;
    std::istringstream huge(Bytes(0xFFFFFFF0u, 9.f));
    EXPECT_FALSE(huge >> v);
    // The count is far beyond the four bytes that follow. The unchanged capacity shows that the
    // vector did not grow to fit it.
    EXPECT_TRUE(v == three && v.Capacity == three.Capacity);

    float memory[4] = {};
    // A view of two elements refuses a record of three without writing any, and a view without
    // memory refuses even one. A shorter record is accepted and shortens the view.
    VirtualVector view(2, memory), blind(2);
    std::istringstream tooMany(Bytes(3u, 7.f, 8.f, 9.f)), nowhere(Bytes(1u, 7.f)), fewer(Bytes(1u, 6.f));
    EXPECT_FALSE(tooMany >> view);
    EXPECT_TRUE(Holds(view, {0, 0}));
    EXPECT_FALSE(nowhere >> blind);
    EXPECT_TRUE(fewer >> view && Holds(view, {6}));
}

TEST(VirtualVector, WorksInTheViewedMemory)
{
    std::vector<float> memory(9, 9);
    VirtualVector view;
    view.PointTo(memory.data());
    // Works through the base class, so that assignment and resizing must respect the view even
    // when the static type is Vector.
    Vector& base = view;
    base = a;
    base.Resize(2);
    base *= 10;
    VirtualVector copy = view;
    copy.Resize(1);
    copy.Zero();
    // Assigning five elements also wrote three zeros of padding and left the ninth float alone.
    // The copy views the same memory, so clearing its single element shows here as the leading 0.
    EXPECT_EQ(memory, (std::vector<float>{0, 20, 3, 4, 5, 0, 0, 0, 9}));

    VirtualVector later(1, &memory[4]);
    later = view;
    // Assignment copies elements instead of redirecting the view. It moves a whole group of four,
    // so 3 and 4 go along although the size is 2.
    EXPECT_EQ(memory, (std::vector<float>{0, 20, 3, 4, 0, 20, 3, 4, 9}));
    EXPECT_TRUE(later.Size == 2 && !view.Memory && !copy.Memory);
    EXPECT_TRUE(Holds(Vector(later), {0, 20}));
}

TEST(VirtualVector, CombinesWithVector3)
{
    const VirtualVector viewA(5, a.Values), viewB(5, b.Values);
    Vector3 r;
    Add(r, viewA, viewB);
    r.AddLarger(a);
    EXPECT_TRUE(Near(r, {{6, -4, 12}}));
    Subtract(r, Vector3(1, 2, 3), viewB);
    EXPECT_TRUE(Near(r, {{-3, 10, -3}}));
    CrossProduct(r, viewA, viewB);
    EXPECT_TRUE(Near(r, {{36, 6, -16}}));
    // Fills the three components from element 4 on, giving (5, 6, 7).
    nine.SubVector(r, 4);

    float memory[] = {9, 9, 9, 9};
    VirtualVector out(4, memory);
    Subtract(out, r, Vector3(1, 1, 1));
    // The target has four elements, but a difference of two Vector3 writes three, so the last 9
    // stays.
    EXPECT_TRUE(Holds(out, {4, 5, 6, 9}));
}

TEST(ScalarFunctions, GiveTheNearestFloat)
{
    // The comparisons are exact, so an error of one unit in the last place fails. InverseTangent
    // takes the ordinate first: (1, -1) lies at three quarters of pi.
    EXPECT_EQ(Sine(1), 0.8414709848f);
    EXPECT_EQ(Cosine(1), 0.5403023059f);
    EXPECT_EQ(InverseTangent(1, -1), 2.3561944902f);
    EXPECT_EQ(InverseCosine(0.5f), 1.0471975512f);
    EXPECT_EQ(Sqrt(2), 1.4142135624f);
}

} // namespace
