/*
 * Checks the three-component vector together with the fourth float stored behind it. Holds
 * compares all four floats, and the operands a and b carry 7 and 9 in the fourth place, so a
 * result shows where its own came from. The tests cover new results, changes in place, queries,
 * the meeting of lines and planes, and the stream format.
 */
#include "Math/Vector3.h"

#include "Tests/Support/Bytes.h"
#include "Tests/Support/PlainAlgebra.h"

#include <sstream>

namespace
{

using namespace orvel::math;
using namespace test;

// The fourth float that several operators leave in a new result.
constexpr double Fresh = 1e15f;

Vector3 WithW(float x, float y, float z, float w)
{
    Vector3 v(x, y, z);
    v[3] = w;
    return v;
}

testing::AssertionResult Holds(const Vector3& v, const Row& xyzw)
{
    return Near(TableOf(v, 4), {xyzw});
}

const Vector3 a = WithW(1, 2, 3, 7);
const Vector3 b = WithW(4, -8, 6, 9);
const Vector3 up(0, 0, 1);

TEST(Vector3, NewResultsCarryTheirOwnFourthFloat)
{
    EXPECT_TRUE(Holds(Vector3(a.FloatPointer(1)), {2, 3, 7, 0}));
    EXPECT_TRUE(Holds(a + b, {5, -6, 9, Fresh}));
    EXPECT_TRUE(Holds(a - b, {-3, 10, -3, Fresh}));
    EXPECT_TRUE(Holds(-a, {-1, -2, -3, Fresh}));
    EXPECT_TRUE(Holds(a * 2, {2, 4, 6, Fresh}));
    EXPECT_TRUE(Holds(a / 2, {0.5, 1, 1.5, Fresh}));
    // Division by elements keeps the fourth float of its first operand, unlike division by a
    // number.
    EXPECT_TRUE(Holds(a / b, {0.25, -0.25, 0.5, 7}));
    EXPECT_TRUE(Holds(a ^ b, {36, 6, -16, Fresh}));
    EXPECT_TRUE(Holds(Max(a, b), {4, 2, 6, 0}));
    EXPECT_TRUE(Holds(Min(a, b), {1, -8, 3, 0}));
    EXPECT_TRUE(Holds(Lerp(0.25f, a, b), {1.75, -0.5, 3.75, 7}));

    // The spline reproduces any parabola: x = t², y = t and z = 1 through t = -1, 0, 1 and 2.
    EXPECT_TRUE(Holds(CatmullRom(0.3f, {1, -1, 1}, {0, 0, 1}, {1, 1, 1}, {4, 2, 1}), {0.09, 0.3, 1, Fresh}));
}

TEST(Vector3, OperationsInPlaceMostlyKeepTheFourthFloat)
{
    // The start vector is (2, 3, 6), 7 long, with 5 behind it. Subtracting a vector reaches the
    // fourth float, 5 - 9 = -4, while adding one does not. Reflect takes over the 7 of its source.
    const struct
    {
        void (*operation)(Vector3&);
        Row expected;
    } cases[] = {
        {[](Vector3& r) { r += b; }, {6, -5, 12, 5}},
        {[](Vector3& r) { r -= b; }, {-2, 11, 0, -4}},
        {[](Vector3& r) { r += 1, r *= 2, r -= 3; }, {3, 5, 11, 5}},
        {[](Vector3& r) { r.Zero(); }, {0, 0, 0, 0}},
        {[](Vector3& r) { r.Normalize(); }, {2. / 7, 3. / 7, 6. / 7, 5}},
        {[](Vector3& r) { MultiplyElements(r, a, b); }, {4, -16, 18, 5}},
        {[](Vector3& r) { AddFloatTimesVector(r, 2, a); }, {4, 7, 12, 5}},
        {[](Vector3& r) { AddCrossProduct(r, a, b); }, {38, 9, -10, 5}},
        {[](Vector3& r) { AddDoubleCross(r, a, b); }, {-48, 127, -60, 5}}, // a (a · b) - b (a · a)
        {[](Vector3& r) { Reflect(r, up, a); }, {1, 2, -3, 7}},
        {[](Vector3& r) { VectorOntoSurface(r, a, up); }, {2, 3, 3, 5}},
        {[](Vector3& r) { VectorOntoOriginPlane(r, up); }, {2, 3, 0, 5}},
    };
    for (const auto& c : cases)
    {
        Vector3 r = WithW(2, 3, 6, 5);
        c.operation(r);
        EXPECT_TRUE(Holds(r, c.expected));
    }

    Vector3 first = a, second = b;
    SwapVector3(first, second);
    // The swap exchanges three floats, and the fourth of each vector stays where it was.
    EXPECT_TRUE(Holds(first, {4, -8, 6, 7}) && Holds(second, {1, 2, 3, 9}));
}

TEST(Vector3, QueriesIgnoreTheFourthFloat)
{
    EXPECT_EQ(a * b, 6);
    EXPECT_EQ(DotDifference(a, b, up), 3);
    EXPECT_EQ(HeightAboveSurface(b, a, up), 3);
    EXPECT_TRUE(a == Vector3(1, 2, 3) && a != b);
    EXPECT_TRUE(DistanceCheck(a, a + Vector3(2, 3, 6), 7));
    // The offset (2, 3, 6) is 7 long, so a limit of exactly 7 still counts as near and 6.9 does
    // not.
    EXPECT_FALSE(DistanceCheck(a, a + Vector3(2, 3, 6), 6.9f));
    EXPECT_TRUE(Vector3(0, 0, 1e-7f).NonZero());
    EXPECT_FALSE(WithW(1e-9f, 0, 0, 1).NonZero());
    EXPECT_TRUE(Vector3(0, 0, NAN).ContainsNAN());
    EXPECT_FALSE(WithW(0, 0, 0, NAN).ContainsNAN());

    Vector3 zero = WithW(0, 0, 0, 1);
    EXPECT_FALSE(zero.Unit());
    // A zero vector cannot be scaled to length one; Unit reports that and leaves it alone.
    EXPECT_TRUE(Holds(zero, {0, 0, 0, 1}));
}

TEST(Vector3, ALineMeetsAPlaneWithinEachFormsRange)
{
    const Vector3 step(2, 3, 6); // 7 long
    // The columns hold the verdicts of three range checks on t. The plain form accepts 0 to 1. The
    // margin of 1.75 is a distance, a quarter of the 7 units of the step, and widens this to -0.25
    // to 1.25. The last form takes its upper limit, 2, as an argument.
    const struct
    {
        float t;
        bool inSegment, inMargin, belowMaxT;
    } cases[] = {{-0.5f, false, false, false}, {-0.25f, false, true, false}, {0, true, true, true},
                 {1, true, true, true},        {1.25f, false, true, true},   {2.5f, false, false, false}};
    for (const auto& c : cases)
    {
        // The plane is level, so its x and y play no part, and its height is chosen to meet the
        // line at exactly t.
        const Vector3 plane(50, 60, a.z + 6 * c.t);
        const auto expect = [&](bool hit, double w) -> Row {
            // A miss leaves the result as it was, which is b.
            return hit ? Row{1 + 2 * c.t, 2 + 3 * c.t, 3 + 6 * c.t, w} : Row{4, -8, 6, 9};
        };

        Vector3 r[] = {b, b, b, b, b};
        Intercept(r[0], plane, up, a, step);
        EXPECT_EQ(LineInterceptPosition(r[1], plane, up, a, step), c.t);
        EXPECT_EQ(FiniteLineIntercept(r[2], plane, up, a, step), c.inSegment);
        EXPECT_EQ(FiniteLineInterceptInclusive(r[3], plane, up, a, step, 1.75f), c.inMargin);
        EXPECT_EQ(FiniteLineIntercept(r[4], plane, up, a, 2, step), c.belowMaxT);
        EXPECT_TRUE(Holds(r[0], expect(true, 7)) && Holds(r[1], expect(true, 7))) << c.t;
        EXPECT_TRUE(Holds(r[2], expect(c.inSegment, 7)) && Holds(r[3], expect(c.inMargin, 7))) << c.t;
        // The form with an upper limit keeps the fourth float of the result, where the others copy
        // that of the line's start.
        EXPECT_TRUE(Holds(r[4], expect(c.belowMaxT, 9))) << c.t;
    }

    const Vector3 level(1, 0, 1e-10f);
    Vector3 r = b;
    Intercept(r, a, up, a, level);
    // The start lies on the plane, so dividing would give 0. The slope of 1e-10 counts as parallel
    // instead, which yields 1e10 and writes no point.
    EXPECT_EQ(LineInterceptPosition(r, a, up, a, level), 1e10f);
    EXPECT_FALSE(FiniteLineIntercept(r, a, up, a, level));
    EXPECT_TRUE(Holds(r, {4, -8, 6, 9}));
}

TEST(Vector3, SkewLinesComeClosestAndParallelOnesNever)
{
    float s = 0, t = 0;
    ClosestApproach(s, t, {0, 0, 0}, {2, 0, 0}, {3, -3, 5}, {1, 1, 0}); // they cross above (6, 0, 0)
    EXPECT_EQ(std::pair(s, t), std::pair(3.f, 3.f));
    ClosestApproach(s, t, a, up, b, up);
    // Parallel lines have no single closest pair, so the parameters come back as huge values of
    // opposite sign. Their signs swap when one direction is reversed.
    EXPECT_EQ(std::pair(s, t), std::pair(1e23f, -1e23f));
    ClosestApproach(s, t, a, up, b, -up);
    EXPECT_EQ(std::pair(s, t), std::pair(-1e23f, 1e23f));
}

TEST(Vector3, StreamsItsFourFloats)
{
    std::stringstream stream;
    stream << a + a << a;
    // The integer is the bit pattern of 1e15f, the fourth float of the sum. The floats follow each
    // other as raw bytes, without separators.
    EXPECT_EQ(stream.str(), Bytes(2.f, 4.f, 6.f, 0x58635FA9, 1.f, 2.f, 3.f, 7.f));

    Vector3 read = b;
    EXPECT_TRUE(stream >> read >> read);
    EXPECT_FALSE(stream >> read);
    // The failed third read leaves the values of the second.
    EXPECT_TRUE(Holds(read, {1, 2, 3, 7}));
}

} // namespace
