/*
 * Compares quaternions with rotation tables that Rodrigues' formula gives in double precision.
 * RotationOf and QuaternionOf convert between the two forms, and AngleAndAxis writes the expected
 * components directly. Points are row vectors here, so in a product of tables the left one turns
 * first. The fixed rotations p and q, with their tables P and Q, serve several tests.
 */
#include "Math/Quaternion.h"

#include "Math/Constants.h"
#include "Tests/Support/PlainAlgebra.h"

namespace
{

using namespace orvel::math;
using namespace test;

// Most comparisons go through the rotation, since a quaternion and its negative turn alike
// although their components differ.
Table RotationOf(const Quaternion& q)
{
    Matrix4x4 m;
    QuaternionToMatrix(m, q);
    return TableOf(m, 3);
}

Quaternion QuaternionOf(const Table& rotation)
{
    Quaternion q;
    MatrixToQuaternion(q, Matrix4x4Of(rotation));
    return q;
}

Row RandomAxis(unsigned seed)
{
    const Table v = RandomTable(1, 3, seed);
    return Scaled(1 / std::hypot(v[0][0], v[0][1], v[0][2]), v)[0];
}

// The vector part fills the first three places and leaves the cosine of the half angle in the
// fourth, matching the stored order.
Table AngleAndAxis(double angle, const Row& axis)
{
    return Placed({{0, 0, 0, std::cos(angle / 2)}}, Scaled(std::sin(angle / 2), {axis}));
}

// Both axes have length one: 4 + 9 + 36 = 49 and 0.36 + 0.64 = 1. The tables below start from the
// rounded floats, so that rounding does not count as an error.
const Vector3 axisP(2.f / 7, 3.f / 7, 6.f / 7), axisQ(0.6f, 0, -0.8f);
const Row AxisP = TableOf(axisP)[0], AxisQ = TableOf(axisQ)[0];
const Quaternion p(0.7f, axisP), q(-2.1f, axisQ);
const Table P = Rodrigues(0.7, AxisP), Q = Rodrigues(-2.1, AxisQ);

TEST(Quaternion, TakesTheScalarFirstAndStoresItLast)
{
    Quaternion r(4, 1, 2, 2, false);
    EXPECT_TRUE(Near(r * 2, {{2, 4, 4, 8}}));
    EXPECT_TRUE(Quaternion(static_cast<const float*>(r)) == r && r != !r);
    // The last argument asks for unit length. The length is 5, the root of 16 + 1 + 4 + 4, so the
    // scalar 4 becomes 0.8.
    EXPECT_TRUE(Near(Quaternion(4, 1, 2, 2, true), {{0.2, 0.4, 0.4, 0.8}}));
    r.Define(0, 0, 0, 0);
    r.MakeUnit();
    EXPECT_TRUE(Near(r, {{0, 0, 0, 0}}));
    r = static_cast<const float*>(p);
    EXPECT_TRUE(r == p);
    r.Reset();
    EXPECT_TRUE(Near(r, {{0, 0, 0, 1}}));
}

TEST(Quaternion, AnglesSurviveAComponentRoundedBeyondOne)
{
    // The next float above 1 lies outside the domain of the arc cosine, which would give NaN
    // without a clamp.
    const float over = std::nextafter(1.0f, 2.0f);
    EXPECT_EQ(Quaternion(over, 0, 0, 0, false).Angle(), 0);
    EXPECT_FLOAT_EQ(Quaternion(-over, 0, 0, 0, false).Angle(), TwoPi);
    EXPECT_FLOAT_EQ(Quaternion(0, over, 0, 0, false).AngleInDirection({1, 0, 0}), Pi);
    EXPECT_FLOAT_EQ(Quaternion(0, over, 0, 0, false).AngleInDirection({-1, 0, 0}), -Pi);
}

TEST(Quaternion, RotatesAsRodriguesFormulaDoes)
{
    const Vector3 v(0.5f, -1, 0.25f);
    EXPECT_TRUE(Near(RotationOf(p), P));
    EXPECT_TRUE(Near(TableOf(p * v, 4), Placed({{0, 0, 0, 0}}, Product(TableOf(v), P))));
    EXPECT_NEAR(p.Angle(), 0.7, 1e-6);
    EXPECT_NEAR(q.AngleInDirection(axisQ), -2.1, 1e-6);

    Vector3 r;
    Multiply(r, p, v);
    AddQuaternionTimesVector(r, q, v);
    EXPECT_TRUE(Near(r, Product(TableOf(v), Added(P, Q))));
    Divide(r, p, v);
    EXPECT_TRUE(Near(r, Product(TableOf(v), Transposed(P))));
    EXPECT_EQ(r.w, 1e15f);

    const Table background = RandomTable(4, 4, 1);
    Matrix4x4 m = Matrix4x4Of(background);
    FPUQuaternionToMatrix(m, p);
    // This form writes the transpose of what QuaternionToMatrix gives, and leaves the rest of the
    // matrix as it was. The random background shows any stray write.
    EXPECT_TRUE(Near(m, Placed(background, Transposed(P))));
}

TEST(Quaternion, ProductsTurnByTheRightOperandFirst)
{
    // Each case starts with r equal to q. Product(Q, P) therefore means that q turns first and p
    // second, also for the forms in place. DefineSmall takes half the angle as a tangent: 0.2
    // turns by 2 * atan(0.1), about 0.1993.
    const std::pair<void (*)(Quaternion&), Table> cases[] = {
        {[](Quaternion& r) { Multiply(r, p, q); }, Product(Q, P)},
        {[](Quaternion& r) { MultiplyNegativeByQuaternion(r, p, q); }, Product(Q, Transposed(P))},
        {[](Quaternion& r) { MultiplyByNegative(r, p, q); }, Product(Transposed(Q), P)},
        {[](Quaternion& r) { r /= p; }, Product(Q, P)},
        {[](Quaternion& r) { (r = r * 3).Rotate(0.7f, axisP); }, Product(Q, P)},
        {[](Quaternion& r) { r.Rotate(0.7f * axisP); }, Product(Q, P)},
        {[](Quaternion& r) { r.Rotate(0 * axisP); }, Q},
        {[](Quaternion& r) { r.DefineSmall(0.2f, axisP); }, Rodrigues(2 * std::atan(0.1), AxisP)},
    };
    for (const auto& c : cases)
    {
        Quaternion r = q;
        c.first(r);
        EXPECT_TRUE(Near(RotationOf(r), c.second)) << "case " << &c - cases;
    }
}

TEST(Quaternion, ComesBackFromAMatrixWithAPositiveScalar)
{
    // The angles crowd around 180 degrees, where the scalar nears zero and is a poor divisor for
    // the other components.
    for (const double degrees : {0., 1., 90., 150., 178., 178.5, 179., 179.9, 180.1, 181., 270.})
        for (unsigned seed = 0; seed < 50; ++seed)
        {
            // The remainder brings the angle into the range from -180 to 180 degrees, where the
            // cosine of its half is not negative: 270 becomes -90, with scalar 0.707 instead of
            // -0.707.
            const double angle = std::remainder(degrees * M_PI / 180, 2 * M_PI);
            const Row axis = RandomAxis(seed);
            ASSERT_TRUE(Near(QuaternionOf(Rodrigues(angle, axis)), AngleAndAxis(angle, axis), 1e-5)) << degrees;
        }
}

TEST(Quaternion, HalfTurnsSurviveTheRoundingOfTheirMatrix)
{
    EXPECT_TRUE(Near(QuaternionOf({{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}), {{-1, 0, 0, 0}}));
    for (unsigned seed = 0; seed < 300; ++seed)
    {
        const Row axis = RandomAxis(seed);
        const Table halfTurn = Rodrigues(M_PI, axis);
        // Pi as a float is not exactly a half turn, so this matrix carries the rounding of the
        // quaternion as well as its own. The sign of the result is free here, hence the comparison
        // of rotations.
        const Table roundedTwice = RotationOf(Quaternion(Pi, Vector3(VectorOf(axis).Values)));
        ASSERT_TRUE(Near(RotationOf(QuaternionOf(halfTurn)), halfTurn));
        ASSERT_TRUE(Near(RotationOf(QuaternionOf(roundedTwice)), halfTurn));
    }
}

TEST(Quaternion, SlerpTurnsEvenlyAlongTheShorterArc)
{
    // Arc 0 is where the textbook formula divides by a sine of zero. With sign -1 the end point is
    // the same rotation written the long way round, and the result must not change.
    for (const float arc : {0.f, 0.02f, 2.5f})
        for (const float sign : {1, -1})
            for (const float t : {0.f, 0.3f, 1.f})
            {
                Quaternion r;
                Slerp(r, p, Quaternion(0.7f + arc, axisP) * sign, t);
                EXPECT_TRUE(Near(r, AngleAndAxis(0.7 + t * arc, AxisP))) << arc << ' ' << sign << ' ' << t;
            }
}

} // namespace
