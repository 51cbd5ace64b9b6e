/*
 * Holds a frame both as the quaternion q and as the matrix T with its inverse, and converts
 * between the two. Setters that start from a rotation write q and go through Rebuild; those that
 * start from a matrix or axes write T and take q from it. RotateLinear turns q and marks the
 * matrix stale. The const conversions cannot rebuild and merely report that, so a call such as
 * SetPosition has to come before them. Points are row vectors, so the left matrix of a product
 * acts first.
 */
#include "Geometry/Orientation.h"

#include "Base/RawStream.h"
#include "Math/Constants.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string_view>

namespace orvel::geometry
{

using math::Matrix4x4;
using math::Quaternion;
using math::Vector3;

namespace
{

constexpr Vector3 UnitX(1, 0, 0);
constexpr Vector3 UnitY(0, 1, 0);
constexpr Vector3 UnitZ(0, 0, 1);

// The library lives inside someone's game, so a failed assertion must not end the process.
void Expect(bool holds, std::string_view expression)
{
    if (!holds)
        std::cerr << "Assertion failed: " << expression << std::endl;
}

void ExpectOrthonormal(const Vector3& x, const Vector3& y, const Vector3& z)
{
    // The error is squared before the test, so it may reach about 0.316 either way. An axis of
    // length 1.1 passes (0.21 squared is 0.044), one of length 1.2 does not (0.44 squared is
    // 0.19). A NaN fails too.
    const auto expectSmall = [](float error, std::string_view expression) { Expect(error * error < .1f, expression); };
    expectSmall(1 - x.SquareSize(), "test_x*test_x<.1f");
    expectSmall(1 - y.SquareSize(), "test_y*test_y<.1f");
    expectSmall(1 - z.SquareSize(), "test_z*test_z<.1f");
    expectSmall(x * y, "text_xy*text_xy<.1f");
    expectSmall(y * z, "text_yz*text_yz<.1f");
    expectSmall(z * x, "text_zx*text_zx<.1f");
}

void ExpectFinite(const Quaternion& q)
{
    Expect(std::isfinite(q.x), "_finite(q.x)");
    Expect(std::isfinite(q.y), "_finite(q.y)");
    Expect(std::isfinite(q.z), "_finite(q.z)");
    Expect(std::isfinite(q.s), "_finite(q.s)");
    // isfinite already rejects a NaN, so a NaN is reported twice and an infinity once.
    Expect(!std::isnan(q.x), "!_isnan(q.x)");
    Expect(!std::isnan(q.y), "!_isnan(q.y)");
    Expect(!std::isnan(q.z), "!_isnan(q.z)");
    Expect(!std::isnan(q.s), "!_isnan(q.s)");
}

// A turn about a world axis, one about the frame's x axis, and one about another axis of the frame.
Quaternion EulerTurns(float firstAngle, const Vector3& firstAxis, float secondAngle, float thirdAngle,
                      const Vector3& thirdAxis)
{
    const Quaternion first(firstAngle, firstAxis);
    // Each later axis is carried along by the turns before it: after a heading of 90 degrees about
    // z, the pitch turns about the world's y axis. In the product the rightmost turn acts first.
    const Quaternion second(secondAngle, first * UnitX);
    const Quaternion third(thirdAngle, second * (first * thirdAxis));
    return third * second * first;
}

bool AreWithin(float limit, float a, float b)
{
    return std::abs(a) <= limit && std::abs(b) <= limit;
}

// The direction of (x, y), or 0 where both are too small to have one.
float AngleOf(float y, float x, float negligible = 0)
{
    // With a limit of 0 this still catches two zeros, for which atan2 would give π if x were -0,
    // as a negated matrix element can be.
    return AreWithin(negligible, y, x) ? 0 : std::atan2(y, x);
}

float LongestAxis(const Matrix4x4& m)
{
    const auto squared = [&](unsigned row) { return m.GetRowVector(row).SquareSize(); };
    return std::sqrt(std::max({squared(0), squared(1), squared(2)}));
}

// T, with the 1 after the position that Define from three axes leaves out.
Matrix4x4 ToWorld(const OrvelOrientation& frame)
{
    Matrix4x4 pose = frame.T;
    pose(3, 3) = 1;
    return pose;
}

// Without a scale the inverse is made anew, as not every setter updates TInverse.
Matrix4x4 FromWorld(const OrvelOrientation& frame)
{
    // For a scaled frame T.Inverse alone is not the inverse; TInverse already holds the correction
    // that InverseMatrix makes.
    Matrix4x4 inverse = frame.TInverse;
    if (!frame.Scaled)
        frame.T.Inverse(inverse);
    return inverse;
}

// The order of the record.
template <class Frame, class Visit>
void ForEachField(Frame& frame, Visit visit)
{
    // Writing and reading share this list, so their order cannot drift apart. The sizes are 64 + 1
    // + 16 + 64 + 4 + 4 + 1 = 154 bytes; a change here makes stored records unreadable.
    visit(frame.T);
    visit(frame.MatrixValid);
    visit(frame.q);
    visit(frame.TInverse);
    visit(frame.MaxIsotropicScale);
    visit(frame.MaxInverseIsotropicScale);
    visit(frame.Scaled);
}

} // namespace

OrvelOrientation::OrvelOrientation()
{
    T.Identity();
    TInverse.Identity();
}

OrvelOrientation::OrvelOrientation(const OrvelOrientation& other)
{
    *this = other;
    // A valid matrix is kept as copied, scale included; a stale one loses its scale here.
    ConvertQuaternionToMatrix();
    q.MakeUnit();
}

// Starting from the default frame puts the position at 0, which the rebuild then keeps.
OrvelOrientation::OrvelOrientation(const Quaternion& rotation) : OrvelOrientation()
{
    SetOrientation(rotation);
    q.MakeUnit();
}

OrvelOrientation::OrvelOrientation(const Matrix4x4& pose) : T(pose)
{
    ConvertMatrixToQuaternion();
    // Conversions of an unscaled frame do not read TInverse. SetPosition or Define fills it in.
    TInverse.Zero();
}

OrvelOrientation::OrvelOrientation(const float* pose) : OrvelOrientation(Matrix4x4(pose)) {}

OrvelOrientation& OrvelOrientation::operator=(const Matrix4x4& pose)
{
    T = pose;
    MatrixToQuaternion(q, T);
    return *this;
}

OrvelOrientation& OrvelOrientation::operator=(const float* pose)
{
    return *this = Matrix4x4(pose);
}

bool OrvelOrientation::operator==(const OrvelOrientation& other) const
{
    return q == other.q && GetPosition() == other.GetPosition();
}

void OrvelOrientation::Clear()
{
    T.Identity();
    q.Reset();
    MatrixValid = true;
    MaxIsotropicScale = MaxInverseIsotropicScale = 1;
    Scaled = false;
}

void OrvelOrientation::Define(const Matrix4x4& pose)
{
    T = pose;
    // Scaled stays as it was, and decides whether the row lengths of the new T enter the inverse.
    InverseMatrix();
    ConvertMatrixToQuaternion();
}

void OrvelOrientation::Define(const Vector3& xAxis, const Vector3& yAxis, const Vector3& zAxis)
{
    ExpectOrthonormal(xAxis, yAxis, zAxis);
    T.Zero();
    SetAxes(xAxis, yAxis, zAxis);
}

void OrvelOrientation::Define(const Vector3& xAxis, const Vector3& yAxis, const Vector3& zAxis, const Vector3& position)
{
    const Vector3 origin = position; // it may be the frame's own, which is about to be cleared
    Define(xAxis, yAxis, zAxis);
    SetPosition(origin);
}

void OrvelOrientation::DefineFromYZ(const Vector3& yAxis, const Vector3& zAxis)
{
    // Unlike Define from three axes, this does not check that the axes are orthonormal.
    SetAxes(yAxis ^ zAxis, yAxis, zAxis);
}

void OrvelOrientation::SetOrientation(const Quaternion& rotation)
{
    q = rotation;
    Rebuild();
}

void OrvelOrientation::Define(const Quaternion& rotation)
{
    q = rotation;
    q.MakeUnit();
    Rebuild();
}

void OrvelOrientation::Define(float newS, float newX, float newY, float newZ)
{
    Define(Quaternion(newS, newX, newY, newZ, false));
}

void OrvelOrientation::DefineFromAircraftEuler(float heading, float pitch, float bank, int upAxis)
{
    QuaternionFromAircraft(heading, pitch, bank, upAxis);
    Define(q);
}

void OrvelOrientation::DefineFromCameraEuler(float heading, float pitch, float bank)
{
    QuaternionFromAircraft(heading, pitch, bank, 2);
    // The quarter turn about the frame's x axis brings -z to where the aircraft's forward +y was,
    // and y to where its z was.
    Define(Quaternion(math::HalfPi, q * UnitX) * q);
}

void OrvelOrientation::DefineFromClassicalEuler(float a, float b, float c)
{
    QuaternionFromClassical(a, b, c);
    Define(q);
}

void OrvelOrientation::QuaternionFromAircraft(float heading, float pitch, float bank, int upAxis)
{
    // Forward is up × x, which gives y for z up and -z for y up. Any value other than 1 or 2 takes
    // the default, where x is both axes.
    switch (upAxis)
    {
    case 2: q = EulerTurns(heading, UnitZ, pitch, bank, UnitY); break;
    case 1: q = EulerTurns(heading, UnitY, pitch, bank, -UnitZ); break;
    default: q = EulerTurns(heading, UnitX, pitch, bank, UnitX); break;
    }
}

void OrvelOrientation::QuaternionFromClassical(float a, float b, float c)
{
    q = EulerTurns(a, UnitZ, b, c, UnitZ);
}

void OrvelOrientation::RescaleStatic(float xScale, float yScale, float zScale)
{
    // Starting from unscaled rows makes scales replace each other: 2 and then 3 gives 3, not 6.
    // Scaled must be set before InverseMatrix, which reads it, and the inverse must exist before
    // the longest axes are measured. No scale may be 0, as InverseMatrix divides by its square.
    Rebuild();
    T.InsertRow(0, T.GetRowVector(0) * xScale);
    T.InsertRow(1, T.GetRowVector(1) * yScale);
    T.InsertRow(2, T.GetRowVector(2) * zScale);
    Scaled = true;
    InverseMatrix();
    CalcMaxIsotropicScales();
}

void OrvelOrientation::CalcMaxIsotropicScales()
{
    // Without a rotation, scales of 1, 2 and 4 give 4 here and 1 for the inverse.
    MaxIsotropicScale = LongestAxis(T);
    MaxInverseIsotropicScale = LongestAxis(TInverse);
}

void OrvelOrientation::SetPosition(const Vector3& position)
{
    T.InsertRow(3, position);
    T(3, 3) = 1;
    // A rebuild would drop the scale, so a valid matrix only gets a new inverse.
    if (MatrixValid)
        InverseMatrix();
    else
        Rebuild();
}

void OrvelOrientation::Translate(const Vector3& step)
{
    SetPosition(GetPosition() + step);
}

void OrvelOrientation::LocalMove(const Vector3& step)
{
    Vector3 worldStep;
    // The step is scaled as well: 1 along an axis with a scale of 2 moves the frame by 2.
    LocalToGlobalDirection(worldStep, step);
    Translate(worldStep);
}

void OrvelOrientation::Rotate(float angle, const Vector3& axis)
{
    q /= Quaternion(angle, axis);
    Rebuild();
}

void OrvelOrientation::LocalRotate(float angle, const Vector3& axis)
{
    Vector3 worldAxis;
    LocalUnitToGlobalUnit(worldAxis, axis);
    q.Rotate(angle, worldAxis);
    // Checked before the rebuild, which would spread a bad value into both matrices.
    ExpectFinite(q);
    Rebuild();
}

void OrvelOrientation::RotateLinear(float angle, const Vector3& axis)
{
    Quaternion turn;
    turn.DefineSmall(angle, axis);
    q /= turn;
    // A run of small turns thus costs no matrix work until something rebuilds. The position in T
    // stays right meanwhile.
    MatrixValid = false;
}

const Vector3& OrvelOrientation::Tx() const
{
    static Vector3 axis;
    x(axis);
    return axis;
}

const Vector3& OrvelOrientation::Ty() const
{
    static Vector3 axis;
    y(axis);
    return axis;
}

const Vector3& OrvelOrientation::Tz() const
{
    static Vector3 axis;
    z(axis);
    return axis;
}

void OrvelOrientation::GetAircraft(Vector3& angles)
{
    constexpr float Negligible = 1e-6f;
    constexpr float SmallestDivisor = 0.1f;

    ConvertQuaternionToMatrix();
    const Vector3& forward = T.GetRowVector(1);
    if (AreWithin(Negligible, forward.x, forward.y))
    {
        // Straight up or down, heading and bank turn about the same axis. The bank takes it all.
        angles.Define(0, forward.z > 0 ? math::HalfPi : -math::HalfPi, std::atan2(T(2, 0), T(0, 0)));
        return;
    }

    const float heading = std::atan2(-forward.x, forward.y);
    const float cosine = std::cos(heading);
    // Both quotients are the cosine of the pitch. Where the cosine of the heading is at most 0.1,
    // its sine is at least 0.99, so the divisor is never close to 0.
    const float horizontal = std::abs(cosine) > SmallestDivisor ? forward.y / cosine : -forward.x / std::sin(heading);
    // Both elements for the bank carry the cosine of the pitch as a factor, which drops out in the
    // quotient.
    angles.Define(heading, AngleOf(forward.z, horizontal, Negligible), AngleOf(-T(0, 2), T(2, 2), Negligible));
}

Vector3 OrvelOrientation::GetClassicalFromMatrix() const
{
    // With a = 30, b = 60 and c = 45 degrees the result is 30, 120 and 135. The cosine of the
    // third angle gives the second its quadrant. T is read without a check, so a stale matrix
    // gives the angles from before the last turns.
    const float third = AngleOf(T(0, 2), -T(1, 2));
    return {AngleOf(T(2, 0), -T(2, 1)), AngleOf(T(1, 2), T(2, 2) * std::cos(third)), third};
}

void OrvelOrientation::LocalToGlobalPosition(Vector3& out, const Vector3& position) const
{
    ExpectValidMatrix();
    TransposeMultiply4(out, T, position);
}

// Without a scale the conversions from the world use the transpose of T, as not every setter updates TInverse.
void OrvelOrientation::GlobalToLocalPosition(Vector3& out, const Vector3& position) const
{
    ExpectValidMatrix();
    // The rows of T undo a rotation but would apply a scale again: with a scale of 2, a point 2
    // away along an axis must become 1, where the rows would give 4.
    if (Scaled)
        TransposeMultiply4(out, TInverse, position);
    else
        Multiply3(out, T, position - GetPosition());
}

void OrvelOrientation::LocalToGlobalDirection(Vector3& out, const Vector3& direction) const
{
    ExpectValidMatrix();
    TransposeMultiply3(out, T, direction);
}

void OrvelOrientation::GlobalToLocalDirection(Vector3& out, const Vector3& direction) const
{
    ExpectValidMatrix();
    if (Scaled)
        TransposeMultiply3(out, TInverse, direction);
    else
        Multiply3(out, T, direction);
}

// A normal goes through the transposed inverse of the matrix that its surface goes through.
void OrvelOrientation::LocalUnitToGlobalUnit(Vector3& out, const Vector3& normal) const
{
    if (!Scaled)
        return LocalToGlobalDirection(out, normal);
    ExpectValidMatrix();
    Multiply3(out, TInverse, normal);
    out.Unit();
}

void OrvelOrientation::GlobalUnitToLocalUnit(Vector3& out, const Vector3& normal) const
{
    ExpectValidMatrix();
    // The way from the world goes through TInverse, and the transposed inverse of that is made of
    // the rows of T, scaled or not.
    Multiply3(out, T, normal);
    if (Scaled)
        out.Unit();
}

void OrvelOrientation::GlobalToLocalOrientation(OrvelOrientation& result, const OrvelOrientation& other) const
{
    // Both operands are copies, so result may be either of the two frames.
    Multiply4x4(result.T, ToWorld(other), FromWorld(*this));
    result.ConvertMatrixToQuaternion();
}

void OrvelOrientation::Rebuild()
{
    MaxIsotropicScale = MaxInverseIsotropicScale = 1;
    Scaled = false;
    QuaternionToMatrix(T, q);
    // Define from three axes leaves a 0 here, which a rebuild has to put right.
    T(3, 3) = 1;
    InverseMatrix();
    MatrixValid = true;
}

void OrvelOrientation::ConvertQuaternionToMatrix()
{
    if (!MatrixValid)
        Rebuild();
}

void OrvelOrientation::ConvertMatrixToQuaternion()
{
    MatrixValid = true;
    MatrixToQuaternion(q, T);
}

void OrvelOrientation::InverseMatrix()
{
    T.Inverse(TInverse);
    if (!Scaled)
        return;

    // The transpose applies each scale once more, where it should undo it.
    for (unsigned axis = 0; axis < 3; ++axis)
    {
        const float squaredScale = T.GetRowVector(axis).SquareSize();
        // Row 3 needs the division too. With a scale of 2 along x and a position of 6, the
        // transpose gives 2 and -12; divided by 4 they are 0.5 and -3, which take 8 to 1.
        for (unsigned row = 0; row < 4; ++row)
            TInverse(row, axis) /= squaredScale;
    }
}

void OrvelOrientation::SetAxes(const Vector3& xAxis, const Vector3& yAxis, const Vector3& zAxis)
{
    T.InsertRow(0, xAxis);
    T.InsertRow(1, yAxis);
    T.InsertRow(2, zAxis);
    ConvertMatrixToQuaternion();
    if (Scaled) // the conversions from the world then go through TInverse
        InverseMatrix();
}

void OrvelOrientation::ReadAxis(Vector3& axis, unsigned row) const
{
    if (MatrixValid)
        return RowToVector(T, axis, row);
    // A const method cannot rebuild, so a stale frame gets a temporary matrix on each call. Its
    // rows have no scale.
    Matrix4x4 rotation;
    QuaternionToMatrix(rotation, q);
    axis.DefineValues(rotation.RowPointer(row));
}

void OrvelOrientation::ExpectValidMatrix() const
{
    Expect(MatrixValid, "MatrixValid");
}

void RelativeOrientationFrom1To2(OrvelOrientation& result, OrvelOrientation* from, OrvelOrientation* to)
{
    OrvelOrientation world;
    OrvelOrientation& source = from ? *from : world;
    OrvelOrientation& target = to ? *to : world;
    source.ConvertQuaternionToMatrix();
    target.ConvertQuaternionToMatrix();

    Matrix4x4 there;
    Matrix4x4 back;
    // Both products are finished before result is written, as it may be one of the two frames. The
    // inverse is multiplied out because two scaled frames can give axes that are not at right
    // angles, which InverseMatrix cannot invert.
    Multiply4x4(there, ToWorld(source), FromWorld(target));
    Multiply4x4(back, ToWorld(target), FromWorld(source));
    result.T = there;
    result.TInverse = back;
    result.Scaled = source.Scaled || target.Scaled;
    result.MatrixValid = true;
}

std::ostream& operator<<(std::ostream& stream, const OrvelOrientation& frame)
{
    ForEachField(frame, [&](const auto& field) { base::WriteRaw(stream, field); });
    return stream;
}

std::istream& operator>>(std::istream& stream, OrvelOrientation& frame)
{
    OrvelOrientation read;
    ForEachField(read, [&](auto& field) { base::ReadRaw(stream, field); });
    // The record is taken over as it stands, so a scaled or stale frame comes back scaled or
    // stale.
    if (stream)
        frame = read;
    return stream;
}

} // namespace orvel::geometry
