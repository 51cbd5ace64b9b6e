/*
 * Compares OrvelOrientation with the same geometry worked out in plain tables. Axes are the rows
 * of a matrix and the origin is its fourth row, so a point is multiplied from the left: world =
 * local * axes + origin. A frame holds its pose three times, as the matrix T, its inverse TInverse
 * and the quaternion q, and the tests pin down which calls keep these in step and which leave one
 * stale. Most cases start from TurnedAndMoved, whose turn and position are not trivial, so a part
 * that a call leaves alone can be told from one it resets.
 */
#include "Geometry/Orientation.h"

#include "Math/Constants.h"
#include "Tests/Support/Bytes.h"
#include "Tests/Support/CapturedOutput.h"
#include "Tests/Support/PlainAlgebra.h"

#include <gmock/gmock.h>

#include <functional>
#include <sstream>

namespace
{

using namespace orvel::geometry;
using namespace orvel::math;
using namespace test;

const Row X = {1, 0, 0}, Y = {0, 1, 0}, Z = {0, 0, 1};
// Both `axis` and `v` have a length of 1, as axes of rotation need: (4 + 9 + 36) / 49 and 0.36 +
// 0.64. `v` also serves as a point, an origin and a normal.
const Vector3 axis(2.f / 7, 3.f / 7, 6.f / 7), position(1, 2, 3), v(0.6f, 0, -0.8f);
const Table Turn = Rodrigues(0.7, TableOf(axis)[0]);

// Puts 3 by 3 axes into the upper left corner of an identity matrix and the origin into row 3,
// counted from 0.
Table Pose(const Table& axes, const Vector3& origin = position)
{
    return Placed(Placed(Identity(4), axes), TableOf(origin), 3, 0);
}

/// Each turn is about an axis of the frame as the turns before left it.
Table Turns(double a, const Row& first, double b, const Row& second, double c, const Row& third)
{
    // With vectors on the left, a turn about the frame's own axis goes on the left of those before
    // it, so the last turn comes first in the product.
    return Product(Rodrigues(c, third), Product(Rodrigues(b, second), Rodrigues(a, first)));
}

OrvelOrientation TurnedAndMoved()
{
    OrvelOrientation frame(Quaternion(0.7f, axis));
    frame.SetPosition(position);
    return frame;
}

// Compares quaternions by the rotation they give, so q and -q, which turn alike, count as equal.
Table RotationOf(const Quaternion& q)
{
    return TableOf(OrvelOrientation(q).T, 3);
}

TEST(Orientation, SettersLeaveMatrixInverseAndQuaternionInAgreement)
{
    const Table other = Rodrigues(-2.1, TableOf(v)[0]);
    const Matrix4x4 m = Matrix4x4Of(Pose(other, v));
    // Three times a unit quaternion. The case that uses it expects the pose of q itself, so Define
    // has to normalise.
    const Quaternion q(-2.1f, v), tooLong = q * 3;
    const Table aircraft = Turns(0.3, Z, -0.5, X, 2, Y);
    // Each setter is paired with the whole pose it must leave. Pose without an origin means that
    // the position (1, 2, 3) stays. Rotate puts the new turn on the right of the old one and
    // LocalRotate on the left. With 0 as the last argument the three aircraft angles share the X
    // axis and add up: 0.3 - 0.5 + 2 = 1.8. RotateLinear by 0.2 turns by 2 * atan(0.1), about
    // 0.1993, a little less than asked.
    const std::pair<std::function<void(OrvelOrientation&)>, Table> cases[] = {
        {[&](auto& f) { f = OrvelOrientation(); }, Identity(4)},
        {[&](auto& f) { f.SetOrientation(q); }, Pose(other)},
        {[&](auto& f) { f.Define(tooLong.s, tooLong.x, tooLong.y, tooLong.z); }, Pose(other)},
        {[&](auto& f) { f.Define(m); }, Pose(other, v)},
        {[&](auto& f) { f.Define(m.GetRowVector(0), m.GetRowVector(1), m.GetRowVector(2), v); }, Pose(other, v)},
        {[&](auto& f) { f.Define(m.GetRowVector(0), m.GetRowVector(1), m.GetRowVector(2), f.GetPosition()); },
         Pose(other)},
        {[&](auto& f) { f.DefineFromAircraftEuler(0.3f, -0.5f, 2, 2); }, Pose(aircraft)},
        {[&](auto& f) { f.DefineFromAircraftEuler(0.3f, -0.5f, 2, 1); }, Pose(Turns(0.3, Y, -0.5, X, -2, Z))},
        {[&](auto& f) { f.DefineFromAircraftEuler(0.3f, -0.5f, 2, 0); }, Pose(Rodrigues(1.8, X))},
        {[&](auto& f) { f.DefineFromCameraEuler(0.3f, -0.5f, 2); }, Pose(Product({X, Z, {0, -1, 0}}, aircraft))},
        {[&](auto& f) { f.DefineFromClassicalEuler(0.3f, -0.5f, 2); }, Pose(Turns(0.3, Z, -0.5, X, 2, Z))},
        {[&](auto& f) { f.Rotate(-2.1f, v); }, Pose(Product(Turn, other))},
        {[&](auto& f) { f.LocalRotate(-2.1f, v); }, Pose(Product(other, Turn))},
        {[&](auto& f) { f.RescaleStatic(2, 3, 4), f.Rotate(0, v); }, Pose(Turn)},
        {[&](auto& f) { f.Move(v); }, Pose(Turn, position + v)},
        {[&](auto& f) { f.LocalMove(v); }, Added(Pose(Turn), Product(TableOf(v), Turn), 3, 0)},
        {[&](auto& f) { f.RotateLinear(0.2f, v), f.SetPosition(v); },
         Pose(Product(Turn, Rodrigues(2 * std::atan(0.1), TableOf(v)[0])), v)},
    };
    for (const auto& c : cases)
    {
        // The trace shows the index of the case, which works because `c` is a reference into the
        // array.
        SCOPED_TRACE(&c - cases);
        OrvelOrientation frame = TurnedAndMoved();
        c.first(frame);
        EXPECT_TRUE(Near(frame.GetMatrix(), c.second));
        // The inverse is multiplied by the expected pose and not by the frame's own matrix, so
        // both cannot be wrong together unnoticed.
        EXPECT_TRUE(Near(Product(c.second, TableOf(frame.GetInverseMatrix())), Identity(4), 1e-5));
        EXPECT_TRUE(Near(RotationOf(frame.q), Block(c.second, 0, 0, 3, 3)));
        // This also holds for the case that rescales first: a turn, even by 0, takes the scale
        // away.
        EXPECT_TRUE(frame.MatrixValid && !frame.Scaled && frame.MaxIsotropicScale == 1);
    }
}

TEST(Orientation, SomeSettersLeaveTheInverseAlone)
{
    const Table other = Rodrigues(-2.1, TableOf(v)[0]);
    const Matrix4x4 m = Matrix4x4Of(Pose(other, v));
    // Clear resets the position too, while DefineFromYZ keeps it. Define with three rows leaves
    // zeros in the fourth row and column, even in the corner, hence the table of zeros below the
    // axes.
    const std::pair<std::function<void(OrvelOrientation&)>, Table> cases[] = {
        {[&](auto& f) { f.Clear(); }, Identity(4)},
        {[&](auto& f) { f = m.GetValues(); }, Pose(other, v)},
        {[&](auto& f) { f.DefineFromYZ(m.GetRowVector(1), m.GetRowVector(2)); }, Pose(other)},
        {[&](auto& f) { f.Define(m.GetRowVector(0), m.GetRowVector(1), m.GetRowVector(2)); },
         Placed(Table(4, Row(4)), other)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(&c - cases);
        OrvelOrientation frame = TurnedAndMoved();
        c.first(frame);
        EXPECT_TRUE(Near(frame.T, c.second));
        EXPECT_TRUE(Near(RotationOf(frame.q), Block(c.second, 0, 0, 3, 3)));
        // Exact equality is right here, because the same steps on the same numbers made both
        // inverses.
        EXPECT_TRUE(frame.TInverse == TurnedAndMoved().TInverse);
    }

    // A constructor has no earlier inverse to keep, so TInverse is expected to be zero throughout.
    const OrvelOrientation constructed(m.GetValues());
    EXPECT_TRUE(Near(RotationOf(constructed.q), other) && Near(constructed.TInverse, Table(4, Row(4))));
}

TEST(Orientation, ConvertsPointsDirectionsAndNormalsBothWays)
{
    for (const bool scaled : {false, true})
    {
        SCOPED_TRACE(scaled);
        OrvelOrientation frame = TurnedAndMoved();
        Table axes = Turn;
        Table normal = Product(TableOf(v), Turn);
        if (scaled)
        {
            frame.RescaleStatic(9, 9, 9);
            // A second scale replaces the first and does not multiply it: the largest is then 4,
            // not 36.
            frame.RescaleStatic(2, 3, 4);
            axes = Product({{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}, Turn);
            // Normals are divided by the scale and brought back to length 1. Here (0.6, 0, -0.8)
            // becomes (0.3, 0, -0.2), which is then divided by its length, about 0.36.
            normal = Product(Scaled(1 / std::hypot(0.3, 0.2), {{0.6 / 2, 0, -0.8 / 4}}), Turn);
            EXPECT_NEAR(frame.GetMaxIsotropicScale(), 4, 1e-6);
        }

        Vector3 world, local;
        frame.LocalToGlobalPosition(world, v);
        frame.GlobalToLocalPosition(local, world);
        EXPECT_TRUE(Near(world, Added(Product(TableOf(v), axes), TableOf(position))) && Near(local, TableOf(v)));
        frame.LocalToGlobalDirection(world, v);
        frame.GlobalToLocalDirection(local, world);
        EXPECT_TRUE(Near(world, Product(TableOf(v), axes)) && Near(local, TableOf(v)));
        frame.LocalUnitToGlobalUnit(world, v);
        frame.GlobalUnitToLocalUnit(local, world);
        EXPECT_TRUE(Near(world, normal) && Near(local, TableOf(v)));
    }

    OrvelOrientation aligned;
    aligned.RescaleStatic(2, 3, 4);
    // The largest of 1/2, 1/3 and 1/4, so it belongs to the smallest scale.
    EXPECT_EQ(aligned.GetMaxInverseIsotropicScale(), 0.5f);
}

TEST(Orientation, AxesComeFromTheQuaternionWhileTheMatrixIsStale)
{
    OrvelOrientation frame = TurnedAndMoved();
    const auto axes = [&] { return Table{TableOf(frame.Tx())[0], TableOf(frame.Ty())[0], TableOf(frame.Tz())[0]}; };
    EXPECT_TRUE(Near(axes(), Turn));

    // Changes the quaternion and leaves T as it was. The turn is about the same axis as the first,
    // so the angles simply add.
    frame.RotateLinear(0.2f, axis);
    const Table turned = Rodrigues(0.7 + 2 * std::atan(0.1), TableOf(axis)[0]);
    EXPECT_TRUE(Near(axes(), turned) && Near(frame.T, Pose(Turn)));
    // The copy constructor brings the matrix up to date, whereas the assignment below copies the
    // stale state along with its flag.
    EXPECT_TRUE(Near(OrvelOrientation(frame).T, Pose(turned)));

    OrvelOrientation assigned;
    assigned = frame;
    EXPECT_TRUE(assigned == frame && !assigned.MatrixValid && assigned != TurnedAndMoved());
    assigned.Translate(v);
    EXPECT_TRUE(assigned != frame);
}

TEST(Orientation, ReadsAnglesBack)
{
    // In the last two cases the middle angle is a right angle. The first and third turns then
    // share an axis and cannot be told apart, so the first angle is 0 there, which is how the
    // whole turn is read back.
    const Vector3 cases[] = {{0.3f, -0.5f, 2}, {HalfPi, 1.4f, -3}, {-3, 0, 0}, {0, HalfPi, 0.4f}, {0, -HalfPi, 0.4f}};
    for (const Vector3& angles : cases)
    {
        OrvelOrientation frame;
        frame.DefineFromAircraftEuler(angles.x, angles.y, angles.z, 2);
        Vector3 read;
        frame.GetAircraft(read);
        EXPECT_TRUE(Near(read, TableOf(angles), 1e-5));
    }

    OrvelOrientation frame;
    EXPECT_TRUE(Near(frame.GetClassicalFromMatrix(), {{0, 0, 0}}));
    frame.DefineFromClassicalEuler(0.3f, 0.5f, 1);
    EXPECT_TRUE(Near(frame.GetClassicalFromMatrix(), {{0.3, M_PI - 0.5, M_PI - 1}}));
}

TEST(Orientation, RelatesOneFrameToAnother)
{
    OrvelOrientation from = TurnedAndMoved(), to(Quaternion(-2.1f, v)), result;
    to.SetPosition(v);
    to.GlobalToLocalOrientation(result, from);
    EXPECT_TRUE(Near(Product(TableOf(result.T), TableOf(to.T)), Pose(Turn), 1e-5));
    EXPECT_TRUE(Near(RotationOf(result.q), TableOf(result.T, 3)));

    from.RotateLinear(0.2f, v);
    to.RescaleStatic(2, 3, 4);
    // Copies the frame to get a current matrix, since that of `from` is stale. A null pointer
    // stands for the world, whose pose is the identity.
    const auto pose = [](const OrvelOrientation* f) { return f ? TableOf(OrvelOrientation(*f).T) : Identity(4); };
    OrvelOrientation* const world = nullptr;
    for (OrvelOrientation* source : {&from, world})
        for (OrvelOrientation* target : {&to, world})
        {
            RelativeOrientationFrom1To2(result, source, target);
            EXPECT_TRUE(Near(Product(TableOf(result.T), pose(target)), pose(source), 1e-5));
            EXPECT_TRUE(Near(Product(TableOf(result.T), TableOf(result.TInverse)), Identity(4), 1e-5));
            // `from` is unscaled, so the result is scaled just when it is relative to `to`.
            EXPECT_EQ(result.Scaled, target != world);
        }
}

// Relating two frames must not rely on TInverse, which these setters leave out of date.
TEST(Orientation, RelatesFramesWhoseSetterLeftTheInverseAlone)
{
    const Matrix4x4 m = Matrix4x4Of(Pose(Rodrigues(-2.1, TableOf(v)[0]), v));
    const std::function<void(OrvelOrientation&)> setters[] = {
        [&](auto& f) { f.Clear(); },
        [&](auto& f) { f = m; },
        [&](auto& f) { f = OrvelOrientation(m); },
        [&](auto& f) { f.DefineFromYZ(m.GetRowVector(1), m.GetRowVector(2)); },
        [&](auto& f) { f.Define(m.GetRowVector(0), m.GetRowVector(1), m.GetRowVector(2)); },
        [&](auto& f) { f.RescaleStatic(2, 3, 4), f.DefineFromYZ(m.GetRowVector(1), m.GetRowVector(2)); },
    };
    for (const auto& set : setters)
    {
        SCOPED_TRACE(&set - setters);
        OrvelOrientation frame = TurnedAndMoved(), other = TurnedAndMoved(), result;
        set(frame);
        // Rebuilds the fourth row and column, which Define with three rows fills with zeros. The
        // axes and the position come from the frame itself.
        const Table pose = Pose(TableOf(frame.T, 3), frame.GetPosition());

        frame.GlobalToLocalOrientation(result, other);
        EXPECT_TRUE(Near(Product(TableOf(result.T), pose), Pose(Turn), 1e-5));
        RelativeOrientationFrom1To2(result, &frame, &other);
        EXPECT_TRUE(Near(Product(TableOf(result.T), Pose(Turn)), pose, 1e-5));
        EXPECT_TRUE(Near(Product(TableOf(result.TInverse), pose), Pose(Turn), 1e-5));
    }
}

TEST(Orientation, ReportsMisuseAndGoesOn)
{
    // The first case moves along axes whose matrix RotateLinear has left stale. In the others a
    // row or an angle is unfit.
    const std::pair<std::function<void(OrvelOrientation&)>, const char*> cases[] = {
        {[](auto& f) { f.RotateLinear(0.1f, v), f.LocalMove(v); }, "MatrixValid"},
        {[](auto& f) {
             f.Define({1, 0, 0}, {0, 2, 0}, {0, 0, 1});
         },
         "test_y*test_y<.1f"},
        {[](auto& f) {
             // `v` has length 1 and is at right angles to the second row, but its product with the
             // first is 0.6, whose square, 0.36, is over the limit of 0.1.
             f.Define({1, 0, 0}, {0, 1, 0}, v);
         },
         "text_zx*text_zx<.1f"},
        {[](auto& f) { f.LocalRotate(NAN, v); }, "_finite(q.x)"},
    };
    for (const auto& [misuse, expression] : cases)
    {
        const CapturedOutput errors(std::cerr);
        OrvelOrientation frame;
        // Slightly skewed axes must pass in silence: the second and third rows have a product of
        // 0.3, and 0.09 is below 0.1.
        frame.Define({1.1f, 0, 0}, {0, 1, 0.3f}, {0, 0, 1});
        frame.LocalRotate(1, v);
        EXPECT_EQ(errors.GetText(), "");
        misuse(frame);
        EXPECT_THAT(errors.GetText(), testing::HasSubstr(expression));
    }
}

std::string RecordOf(const OrvelOrientation& frame)
{
    std::ostringstream stream;
    stream << frame;
    return stream.str();
}

TEST(Orientation, ReadsItsOwnRecordOnlyWhenWhole)
{
    OrvelOrientation frame;
    frame.SetPosition({2, 4, 8});
    frame.RescaleStatic(2, 4, 8);
    // Set directly, and not to match the matrix, so that the order in the record shows: the first
    // argument, 4, is written last.
    frame.q.Define(4, 1, 2, 3);
    frame.MatrixValid = false;
    const float pose[] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 2, 4, 8, 1};
    // The inverse scales are 1/2, 1/4 and 1/8, and the origin becomes -2/2, -4/4 and -8/8.
    const float inverse[] = {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -1, -1, -1, 1};
    std::string record = Bytes(pose, false, 1.f, 2.f, 3.f, 4.f, inverse, 8.f, 0.5f, true);
    // Two matrices of 64 bytes, a quaternion of 16, two floats for the largest scales and two
    // flags of one byte: 128 + 16 + 8 + 2.
    ASSERT_EQ(record.size(), 154u);
    EXPECT_EQ(RecordOf(frame), record);

    record.back() = 7; // any flag but 0 is true
    for (std::size_t length = 0; length <= record.size(); ++length)
    {
        std::istringstream stream(record.substr(0, length));
        OrvelOrientation read = TurnedAndMoved();
        const std::string before = RecordOf(read);
        EXPECT_EQ(static_cast<bool>(stream >> read), length == record.size());
        // A record cut at any length must leave the frame exactly as it was, not half filled.
        EXPECT_EQ(RecordOf(read), stream ? RecordOf(frame) : before) << length;
    }
}

} // namespace
