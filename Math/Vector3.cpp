/*
 * Measures, streams and blends vectors, and finds where lines meet planes. The line and plane
 * routines share one path: InterceptParameter gives t or nothing, some callers then test its
 * range, and only a hit writes r. Reflection and projection need a unit normal, while in t the
 * normal's length cancels. No state is kept between calls.
 */
#include "Math/Vector3.h"

#include "Base/RawStream.h"
#include "Math/Constants.h"

#include <algorithm>
#include <optional>

namespace orvel::math
{

// Raw streaming and the header's float pointers rely on four floats with no padding. A virtual
// method would break this.
static_assert(sizeof(Vector3) == 4 * sizeof(float) && std::is_trivially_copyable_v<Vector3>);

namespace
{

// The t at which start + t d meets the plane, unless |n · d| is below the limit.
std::optional<float> InterceptParameter(const Vector3& p, const Vector3& n, const Vector3& start, const Vector3& d,
                                        double parallelLimit = 1e-9f)
{
    // With n = (0, 0, 1), a plane at height 2, a start at height 0 and d = (0, 0, 4), approach is
    // 4 and t = 2 / 4 = 0.5.
    const float approach = n * d;
    if (std::abs(approach) < parallelLimit)
        return std::nullopt;
    return DotDifference(n, p, start) / approach;
}

bool IsWithin(std::optional<float> t, float lowest, float highest)
{
    return t && *t >= lowest && *t <= highest;
}

// Works on a copy of start, so the result keeps its w and a caller's r may also be one of the
// inputs.
Vector3 PointOnLine(Vector3 start, float t, const Vector3& d)
{
    AddFloatTimesVector(start, t, d);
    return start;
}

} // namespace

bool Vector3::Unit()
{
    const float length = Magnitude();
    if (length == 0)
        return false;
    *this /= length;
    return true;
}

bool Vector3::NonZero() const
{
    return x * x > NegligibleSquare || y * y > NegligibleSquare || z * z > NegligibleSquare;
}

bool Vector3::operator>(float length) const
{
    // One component longer than `length` settles it without a square root. (3, 4, 0) against 4.5
    // needs the last test, 5 > 4.5.
    return std::abs(x) > length || std::abs(y) > length || std::abs(z) > length || Magnitude() > length;
}

void AddCrossProduct(Vector3& r, const Vector3& a, const Vector3& b)
{
    r += a ^ b;
}

void AddDoubleCross(Vector3& r, const Vector3& a, const Vector3& b)
{
    // The inner brackets matter: ^ groups from the left, and (a × a) × b is zero.
    r += a ^ (a ^ b);
}

std::ostream& operator<<(std::ostream& stream, const Vector3& v)
{
    return base::WriteRaw(stream, v);
}

std::istream& operator>>(std::istream& stream, Vector3& v)
{
    return base::ReadRaw(stream, v);
}

float DotDifference(const Vector3& a, const Vector3& b, const Vector3& c)
{
    return a * (b - c);
}

void SwapVector3(Vector3& a, Vector3& b)
{
    std::swap(a.x, b.x);
    std::swap(a.y, b.y);
    std::swap(a.z, b.z);
}

bool DistanceCheck(const Vector3& a, const Vector3& b, float distance)
{
    return !(b - a > distance);
}

Vector3 Max(const Vector3& a, const Vector3& b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

Vector3 Min(const Vector3& a, const Vector3& b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

Vector3 Lerp(float t, const Vector3& a, const Vector3& b)
{
    Vector3 blend = a;
    Add(blend, a * (1 - t), t * b);
    return blend;
}

Vector3 CatmullRom(float t, const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3)
{
    // For evenly spaced points, such as 0, 1, 2, 3 on an axis, quadratic and cubic vanish, and t =
    // 0.5 gives 0.5 (2 + 1) = 1.5.
    const Vector3 linear = p2 - p0;
    const Vector3 quadratic = 2 * p0 - 5 * p1 + 4 * p2 - p3;
    const Vector3 cubic = -p0 + 3 * p1 - 3 * p2 + p3;
    return 0.5f * (2 * p1 + t * linear + t * t * quadratic + t * t * t * cubic);
}

void Reflect(Vector3& r, const Vector3& n, const Vector3& v)
{
    r = PointOnLine(v, -2 * (v * n), n);
}

void VectorOntoSurface(Vector3& v, const Vector3& p, const Vector3& n)
{
    // The factor is the signed distance only for a unit n. A normal of length 2 would move v four
    // times as far.
    AddFloatTimesVector(v, (p - v) * n, n);
}

void VectorOntoOriginPlane(Vector3& v, const Vector3& n)
{
    AddFloatTimesVector(v, -(v * n), n);
}

float HeightAboveSurface(const Vector3& v, const Vector3& p, const Vector3& n)
{
    return (v - p) * n;
}

void Intercept(Vector3& r, const Vector3& p, const Vector3& n, const Vector3& start, const Vector3& d)
{
    if (const auto t = InterceptParameter(p, n, start, d))
        r = PointOnLine(start, *t, d);
}

float LineInterceptPosition(Vector3& r, const Vector3& p, const Vector3& n, const Vector3& start, const Vector3& d)
{
    constexpr double ParallelLimit = 1e-9; // a shade above the float that the other forms use
    constexpr float Never = 1e10f;

    const auto t = InterceptParameter(p, n, start, d, ParallelLimit);
    if (t)
        r = PointOnLine(start, *t, d);
    return t.value_or(Never);
}

bool FiniteLineIntercept(Vector3& r, const Vector3& p, const Vector3& n, const Vector3& start, const Vector3& d)
{
    const auto t = InterceptParameter(p, n, start, d);
    if (!IsWithin(t, 0, 1))
        return false;
    r = PointOnLine(start, *t, d);
    return true;
}

bool FiniteLineIntercept(Vector3& r, const Vector3& p, const Vector3& n, const Vector3& start, float maxT,
                         const Vector3& d)
{
    const auto t = InterceptParameter(p, n, start, d);
    if (!IsWithin(t, 0, maxT))
        return false;
    AddFloatTimesVector(r, start, *t, d);
    return true;
}

bool FiniteLineInterceptInclusive(Vector3& r, const Vector3& p, const Vector3& n, const Vector3& start,
                                  const Vector3& d, float margin)
{
    const auto t = InterceptParameter(p, n, start, d);
    // margin is a length, but t counts in lengths of d: with |d| = 4 and margin 1, t may run from
    // -0.25 to 1.25. A zero d leaves t empty, so the test fails whatever slack is.
    const float slack = margin / d.Magnitude();
    if (!IsWithin(t, -slack, 1 + slack))
        return false;
    r = PointOnLine(start, *t, d);
    return true;
}

void ClosestApproach(float& s, float& t, const Vector3& p1, const Vector3& d1, const Vector3& p2, const Vector3& d2)
{
    constexpr float ParallelLimit = 0.0001f; // for unit directions, the squared sine of about half a degree
    constexpr float FarEnd = 1e23f;

    const float a = d1 * d1;
    const float b = d1 * d2;
    const float c = d2 * d2;
    const float determinant = a * c - b * b;
    if (determinant > ParallelLimit)
    {
        const float e = DotDifference(d2, p1, p2);
        const float f = DotDifference(d1, p1, p2);
        // Lines along x from the origin and along y from (2, 3, 0) give a = c = 1, b = 0, e = -3
        // and f = -2, so s = 2 and t = -3, which both reach (2, 0, 0).
        s = (b * e - c * f) / determinant;
        t = (a * e - b * f) / determinant;
    }
    else
    {
        s = b >= 1 ? FarEnd : -FarEnd;
        t = -s;
    }
}

} // namespace orvel::math
