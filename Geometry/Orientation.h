#pragma once

#include "Math/Matrix4x4.h"
#include "Math/Quaternion.h"
#include "Math/Vector3.h"

#include <iosfwd>

namespace orvel::geometry
{

/// A frame in the world: a position, a rotation and perhaps a scale along each axis. Angles are in radians.
///
/// The rotation is held twice, as `q` and in `T`. To "rebuild" is to make `T` and `TInverse` anew from `q`, which keeps
/// the position and drops any scale. Misuse is reported as a line on the error stream, and the call goes on.
class ORVEL_API OrvelOrientation
{
public:
    /// The world's own frame.
    OrvelOrientation();

    /// Unlike assignment, this rebuilds a stale matrix and normalises `q`.
    OrvelOrientation(const OrvelOrientation& other);
    OrvelOrientation& operator=(const OrvelOrientation&) = default;

    /// At the origin.
    explicit OrvelOrientation(const math::Quaternion& rotation);

    /// These leave `TInverse` all zeros. Of sixteen floats the last is taken as 1.
    explicit OrvelOrientation(const math::Matrix4x4& pose);
    explicit OrvelOrientation(const float* pose);

    /// These set `T` and `q` and nothing else. A scaled frame needs its inverse too: use Define for that.
    OrvelOrientation& operator=(const math::Matrix4x4& pose);
    OrvelOrientation& operator=(const float* pose);

    /// Compares `q` and the position exactly, and nothing else.
    bool operator==(const OrvelOrientation& other) const;
    bool operator!=(const OrvelOrientation& other) const { return !(*this == other); }

    /// Back to the world's own frame, except that `TInverse` stays.
    void Clear();

    // From a matrix or from axes.

    void Define(const math::Matrix4x4& pose);

    /// The axes must be of unit length and at right angles. Without a position, the whole fourth row of `T` is 0 and
    /// `TInverse` stays, unless the frame is scaled.
    void Define(const math::Vector3& xAxis, const math::Vector3& yAxis, const math::Vector3& zAxis);
    void Define(const math::Vector3& xAxis, const math::Vector3& yAxis, const math::Vector3& zAxis,
                const math::Vector3& position);

    /// The x axis is y × z. The position stays, and so does `TInverse` unless the frame is scaled.
    void DefineFromYZ(const math::Vector3& yAxis, const math::Vector3& zAxis);

    // From a rotation. All of these rebuild, and all but SetOrientation normalise.

    void SetOrientation(const math::Quaternion& rotation);
    void Define(const math::Quaternion& rotation);
    void Define(float newS, float newX, float newY, float newZ);

    /// Turns by the heading about the world's up axis, by the pitch about the frame's x axis, then by the bank about
    /// its forward axis. With z up, positive angles turn the nose left, raise the nose and lower the right wing.
    /// @param upAxis  2: z is up and +y forward; 1: y is up and -z forward; 0: x serves as both
    void DefineFromAircraftEuler(float heading, float pitch, float bank, int upAxis);

    /// The same in a world with z up, for a camera that looks along its -z axis and has its y axis up.
    void DefineFromCameraEuler(float heading, float pitch, float bank);

    /// Turns by a about z, by b about the frame's x axis, then by c about its z axis.
    void DefineFromClassicalEuler(float a, float b, float c);

    /// These set `q` and nothing else, not even `MatrixValid`.
    void QuaternionFromAircraft(float heading, float pitch, float bank, int upAxis);
    void QuaternionFromClassical(float a, float b, float c);

    // Scale.

    /// Replaces any earlier scale. It lasts until the next rebuild.
    void RescaleStatic(float xScale, float yScale, float zScale);

    void CalcMaxIsotropicScales();
    float GetMaxIsotropicScale() const { return MaxIsotropicScale; }
    float GetMaxInverseIsotropicScale() const { return MaxInverseIsotropicScale; }

    // Moving and turning. Steps and axes are in world coordinates unless the name says Local.

    /// Brings `TInverse` up to date, and rebuilds a stale matrix.
    void SetPosition(const math::Vector3& position);

    void Translate(const math::Vector3& step);
    void Move(const math::Vector3& step) { Translate(step); }
    void LocalMove(const math::Vector3& step);

    /// These rebuild. Only the local form normalises.
    void Rotate(float angle, const math::Vector3& axis);
    void LocalRotate(float angle, const math::Vector3& axis);

    /// A cheap turn by a small angle. It leaves the matrix stale.
    void RotateLinear(float angle, const math::Vector3& axis);

    // Reading the frame.

    const math::Matrix4x4& GetMatrix() const { return T; }
    const math::Matrix4x4& GetInverseMatrix() const { return TInverse; }
    const math::Vector3& GetPosition() const { return T.GetRowVector(3); }

    /// The axes in world coordinates: the whole row of `T`, or x, y and z from `q` while the matrix is stale.
    void x(math::Vector3& axis) const { ReadAxis(axis, 0); }
    void y(math::Vector3& axis) const { ReadAxis(axis, 1); }
    void z(math::Vector3& axis) const { ReadAxis(axis, 2); }

    /// The same in one vector per function, which all frames and threads share: copy it before the next call.
    const math::Vector3& Tx() const;
    const math::Vector3& Ty() const;
    const math::Vector3& Tz() const;

    /// Heading, pitch and bank for a world with z up, as x, y and z. Rebuilds a stale matrix.
    void GetAircraft(math::Vector3& angles);

    /// Three angles read from `T`, but not those of DefineFromClassicalEuler. For b between 0 and π they are a,
    /// then π - b (or -b where cos c is negative), then π - c, each brought within ±π.
    math::Vector3 GetClassicalFromMatrix() const;

    // Conversions. They need a valid matrix, and leave the w of `out`.

    void LocalToGlobalPosition(math::Vector3& out, const math::Vector3& position) const;
    void GlobalToLocalPosition(math::Vector3& out, const math::Vector3& position) const;
    void LocalToGlobalDirection(math::Vector3& out, const math::Vector3& direction) const;
    void GlobalToLocalDirection(math::Vector3& out, const math::Vector3& direction) const;

    /// For surface normals, which stay at right angles to their surface and of unit length under a scale.
    void LocalUnitToGlobalUnit(math::Vector3& out, const math::Vector3& normal) const;
    void GlobalUnitToLocalUnit(math::Vector3& out, const math::Vector3& normal) const;

    /// The other frame as seen from this one. Only `T`, `q` and `MatrixValid` of the result are set.
    void GlobalToLocalOrientation(OrvelOrientation& result, const OrvelOrientation& other) const;

    math::Matrix4x4 T;                  ///< from frame to world: the scaled axes in rows 0 to 2, then the position
    bool MatrixValid = true;            ///< false while the matrices are stale, after RotateLinear
    math::Quaternion q;                 ///< from frame to world
    math::Matrix4x4 TInverse;           ///< from world to frame
    float MaxIsotropicScale = 1;        ///< the length of the longest axis row of T
    float MaxInverseIsotropicScale = 1; ///< the same for TInverse
    bool Scaled = false;

private:
    friend ORVEL_API void RelativeOrientationFrom1To2(OrvelOrientation&, OrvelOrientation*, OrvelOrientation*);

    void Rebuild();

    /// Rebuilds if the matrix is stale.
    void ConvertQuaternionToMatrix();

    void ConvertMatrixToQuaternion();
    void InverseMatrix();
    void SetAxes(const math::Vector3& xAxis, const math::Vector3& yAxis, const math::Vector3& zAxis);
    void ReadAxis(math::Vector3& axis, unsigned row) const;
    void ExpectValidMatrix() const;
};

/// The frame that maps the coordinates of `from` to those of `to`. A null frame is the world, and a stale one is
/// rebuilt. The result's `q` and its two scales are not updated.
ORVEL_API void RelativeOrientationFrom1To2(OrvelOrientation& result, OrvelOrientation* from, OrvelOrientation* to);

/// The fields back to back, in 154 raw bytes. A short read fails the stream and leaves the frame as it was.
ORVEL_API std::ostream& operator<<(std::ostream& stream, const OrvelOrientation& frame);
ORVEL_API std::istream& operator>>(std::istream& stream, OrvelOrientation& frame);

} // namespace orvel::geometry
