#pragma once

#include "Base/Export.h"

namespace orvel::sky
{

/// Four contiguous floats: a colour (red, green, blue) or a direction (east, north, up), and a w whose meaning each
/// producer states. Arithmetic is component-wise over all four; only dot, length and unit leave w out.
class ORVEL_API float4
{
public:
    /// Leaves the components unset.
    float4() = default;
    ORVEL_KEEP constexpr float4(float x0, float y0, float z0, float w0) : x(x0), y(y0), z(z0), w(w0) {}
    ORVEL_KEEP constexpr float4(const float* p) : x(p[0]), y(p[1]), z(p[2]), w(p[3]) {}

    ORVEL_KEEP void Set(float x0, float y0, float z0, float w0) { *this = float4(x0, y0, z0, w0); }
    ORVEL_KEEP const float4& operator=(const float* p) { return *this = float4(p); }

    ORVEL_KEEP operator float*() { return &x; }
    ORVEL_KEEP operator const float*() const { return &x; }

    ORVEL_KEEP constexpr float4 operator-() const { return {-x, -y, -z, -w}; }
    ORVEL_KEEP constexpr float4 operator+(const float4& v) const { return {x + v.x, y + v.y, z + v.z, w + v.w}; }
    ORVEL_KEEP constexpr float4 operator-(const float4& v) const { return {x - v.x, y - v.y, z - v.z, w - v.w}; }
    ORVEL_KEEP constexpr float4 operator*(const float4& v) const { return {x * v.x, y * v.y, z * v.z, w * v.w}; }
    ORVEL_KEEP constexpr float4 operator/(const float4& v) const { return {x / v.x, y / v.y, z / v.z, w / v.w}; }
    ORVEL_KEEP constexpr float4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    ORVEL_KEEP constexpr float4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }

    ORVEL_KEEP float4& operator+=(const float4& v) { return *this = *this + v; }
    ORVEL_KEEP float4& operator-=(const float4& v) { return *this = *this - v; }
    ORVEL_KEEP float4& operator*=(const float4& v) { return *this = *this * v; }
    ORVEL_KEEP float4& operator/=(const float4& v) { return *this = *this / v; }
    ORVEL_KEEP float4& operator*=(float s) { return *this = *this * s; }
    ORVEL_KEEP float4& operator/=(float s) { return *this = *this / s; }

    ORVEL_KEEP static constexpr float dot(const float4& a, const float4& b)
    {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }

    /// On a tie both give the component of `a`.
    ORVEL_KEEP static constexpr float4 Min(const float4& a, const float4& b)
    {
        return {b.x < a.x ? b.x : a.x, b.y < a.y ? b.y : a.y, b.z < a.z ? b.z : a.z, b.w < a.w ? b.w : a.w};
    }
    ORVEL_KEEP static constexpr float4 Max(const float4& a, const float4& b)
    {
        return {b.x > a.x ? b.x : a.x, b.y > a.y ? b.y : a.y, b.z > a.z ? b.z : a.z, b.w > a.w ? b.w : a.w};
    }

    float x, y, z, w;
};

constexpr float4 operator*(float s, const float4& v)
{
    return v * s;
}

/// `from` at 0 and `to` at 1.
constexpr float4 Blend(const float4& from, const float4& to, float share)
{
    return (1 - share) * from + share * to;
}

ORVEL_API float length(const float4& v);
ORVEL_API void zero(float4& v);

/// Scales x, y and z to length 1. The vector must not be zero.
ORVEL_API void unit(float4& v);

ORVEL_API float4 exp(const float4& v);
ORVEL_API float4 log(const float4& v);

} // namespace orvel::sky
