#pragma once

#include "Math/Matrix4x4.h"
#include "Math/Vector3.h"

namespace orvel::math
{

/// A rotation: by the angle a about the unit axis u it is (sin(a/2) u, cos(a/2)). Angles are in radians, and turn
/// anticlockwise seen from the tip of the axis. The product p ⊗ q is Hamilton's: it turns by q first, then by p.
/// An operation normalises only where its comment says so.
class ORVEL_API Quaternion
{
public:
    /// No rotation.
    Quaternion() = default;

    /// The scalar comes first here, though it is stored last.
    Quaternion(float newS, float newX, float newY, float newZ, bool normalise);

    Quaternion(float angle, const Vector3& axis) { Define(angle, axis); }

    /// From x, y, z and s, in that order.
    explicit Quaternion(const float* values) : x(values[0]), y(values[1]), z(values[2]), s(values[3]) {}
    Quaternion& operator=(const float* values) { return *this = Quaternion(values); }
    operator const float*() const { return reinterpret_cast<const float*>(this); }

    void Reset() { *this = Quaternion(); }
    void Define(float newS, float newX, float newY, float newZ);

    /// The axis is taken as it is; a unit axis gives a unit quaternion.
    void Define(float angle, const Vector3& axis);

    /// For a small angle, with no sine or cosine. Normalises.
    void DefineSmall(float angle, const Vector3& axis);

    /// Normalises. A zero quaternion stays as it is.
    void MakeUnit();

    /// From 0 to 2π.
    float Angle() const;

    /// The signed angle of the part that turns about a unit direction, within ±π.
    float AngleInDirection(const Vector3& direction) const;

    bool operator==(const Quaternion& p) const { return x == p.x && y == p.y && z == p.z && s == p.s; }
    bool operator!=(const Quaternion& p) const { return !(*this == p); }

    /// The conjugate, which is the opposite rotation.
    Quaternion operator!() const { return {s, -x, -y, -z, false}; }

    Quaternion operator*(float f) const { return {s * f, x * f, y * f, z * f, false}; }

    /// this ⊗ p
    Quaternion operator*(const Quaternion& p) const;

    /// this ⊗ the conjugate of p
    Quaternion operator/(const Quaternion& p) const { return *this * !p; }

    /// Becomes p ⊗ this: a further turn by p about a world axis. It is no division.
    Quaternion& operator/=(const Quaternion& p) { return *this = p * *this; }

    /// v rotated, and v rotated back. The result's w is 0.
    Vector3 operator*(const Vector3& v) const;
    Vector3 operator/(const Vector3& v) const { return !*this * v; }

    /// Turns further about a world axis. Normalises.
    Quaternion& Rotate(float angle, const Vector3& axis);

    /// Turns further about a world vector, whose length is the angle.
    void Rotate(const Vector3& turn);

    float x = 0, y = 0, z = 0, s = 1;
};

/// r = a ⊗ b, and the same with the conjugate of a or of b.
ORVEL_API void Multiply(Quaternion& r, const Quaternion& a, const Quaternion& b);
ORVEL_API void MultiplyNegativeByQuaternion(Quaternion& r, const Quaternion& a, const Quaternion& b);
ORVEL_API void MultiplyByNegative(Quaternion& r, const Quaternion& a, const Quaternion& b);

/// r = v rotated, r += v rotated, and r = v rotated back. The w of r stays.
ORVEL_API void Multiply(Vector3& r, const Quaternion& q, const Vector3& v);
ORVEL_API void AddQuaternionTimesVector(Vector3& r, const Quaternion& q, const Vector3& v);
ORVEL_API void Divide(Vector3& r, const Quaternion& q, const Vector3& v);

/// Writes the 3 × 3 block only. Its rows are the rotated axes.
ORVEL_API void QuaternionToMatrix(Matrix4x4& m, const Quaternion& q);

/// The same for column vectors: the columns are the rotated axes.
ORVEL_API void FPUQuaternionToMatrix(Matrix4x4& m, const Quaternion& q);

/// The reverse of QuaternionToMatrix. Normalises. Of the two quaternions of a rotation it gives the one with s > 0,
/// and for a half turn the one whose largest component is negative.
ORVEL_API void MatrixToQuaternion(Quaternion& r, const Matrix4x4& m);

/// Turns at an even pace along the shorter arc, from a at t = 0 to b at t = 1. Normalises.
ORVEL_API void Slerp(Quaternion& r, const Quaternion& a, const Quaternion& b, float t);

} // namespace orvel::math
