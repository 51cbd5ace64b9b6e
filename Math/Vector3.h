#pragma once

#include "Base/Export.h"

#include <cmath>
#include <iosfwd>

namespace orvel::math
{

class Vector;

/// A point or direction in 16 bytes: x, y, z and a fourth float that makes it fit a row of a Matrix4x4.
/// w takes no part in lengths and products, but it is copied and streamed. An operation leaves it alone, and a new
/// result holds DefaultW, unless its comment says otherwise.
class ORVEL_API Vector3
{
public:
    static constexpr float DefaultW = 1e15f;

    /// Leaves x, y and z unset, so that large arrays cost little.
    Vector3() : w(DefaultW) {}

    /// These two set w to 0.
    constexpr Vector3(float newX, float newY, float newZ) : x(newX), y(newY), z(newZ), w(0) {}
    constexpr explicit Vector3(const float* xyz) : Vector3(xyz[0], xyz[1], xyz[2]) {}

    void Define(float newX, float newY, float newZ)
    {
        x = newX;
        y = newY;
        z = newZ;
    }
    void DefineValues(const float* xyz) { Define(xyz[0], xyz[1], xyz[2]); }

    /// All four floats.
    void Zero() { x = y = z = w = 0; }

    /// Elements 0 to 3 are x, y, z and w. No index is checked.
    operator float*() { return reinterpret_cast<float*>(this); }
    operator const float*() const { return FloatPointer(0); }
    const float* FloatPointer(unsigned i) const { return reinterpret_cast<const float*>(this) + i; }
    float& operator()(unsigned i) { return static_cast<float*>(*this)[i]; }
    float operator()(unsigned i) const { return *FloatPointer(i); }

    /// Takes any integer as it is: an index that had to be converted would tie with indexing the float pointer.
    template <class Index>
    float& operator[](Index i)
    {
        return (*this)(static_cast<unsigned>(i));
    }
    float& operator[](unsigned i) { return (*this)(i); }

    void operator*=(float f) { Define(x * f, y * f, z * f); }
    void operator/=(float f) { Define(x / f, y / f, z / f); }
    void operator+=(float f) { Define(x + f, y + f, z + f); }
    void operator-=(float f) { Define(x - f, y - f, z - f); }
    void operator/=(const Vector3& v) { Define(x / v.x, y / v.y, z / v.z); }
    void operator+=(const Vector3& v) { Define(x + v.x, y + v.y, z + v.z); }

    /// Subtracts w as well.
    void operator-=(const Vector3& v)
    {
        Define(x - v.x, y - v.y, z - v.z);
        w -= v.w;
    }

    /// Adds the first three elements.
    void AddLarger(const Vector& v);

    Vector3 operator-() const
    {
        Vector3 negative;
        negative.Define(-x, -y, -z);
        return negative;
    }

    float SquareSize() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SquareSize()); }

    /// Scales to length 1. A vector of length 0 stays as it is, and the result is false.
    bool Unit();
    bool Normalize() { return Unit(); }

    /// Whether the square of any component exceeds 1e-16.
    bool NonZero() const;

    bool ContainsNAN() const { return std::isnan(x) || std::isnan(y) || std::isnan(z); }

    /// Has no effect; ContainsNAN gives the answer.
    void CheckNAN() const {}

    /// Whether the vector is longer than `length`.
    bool operator>(float length) const;

    bool operator==(const Vector3& v) const { return x == v.x && y == v.y && z == v.z; }

    float x, y, z, w;
};

// Arithmetic into a result r.

ORVEL_INLINE void Add(Vector3& r, const Vector3& a, const Vector3& b)
{
    r.Define(a.x + b.x, a.y + b.y, a.z + b.z);
}

ORVEL_INLINE void Subtract(Vector3& r, const Vector3& a, const Vector3& b)
{
    r.Define(a.x - b.x, a.y - b.y, a.z - b.z);
}

ORVEL_INLINE void Multiply(Vector3& r, float f, const Vector3& a)
{
    r.Define(f * a.x, f * a.y, f * a.z);
}

ORVEL_INLINE void MultiplyElements(Vector3& r, const Vector3& a, const Vector3& b)
{
    r.Define(a.x * b.x, a.y * b.y, a.z * b.z);
}

/// r = a + f b
ORVEL_INLINE void AddFloatTimesVector(Vector3& r, const Vector3& a, float f, const Vector3& b)
{
    r.Define(a.x + f * b.x, a.y + f * b.y, a.z + f * b.z);
}

/// r += f a
ORVEL_INLINE void AddFloatTimesVector(Vector3& r, float f, const Vector3& a)
{
    AddFloatTimesVector(r, r, f, a);
}

ORVEL_INLINE void CrossProduct(Vector3& r, const Vector3& a, const Vector3& b)
{
    r.Define(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

/// r += a × b
ORVEL_API void AddCrossProduct(Vector3& r, const Vector3& a, const Vector3& b);

/// r += a × (a × b)
ORVEL_API void AddDoubleCross(Vector3& r, const Vector3& a, const Vector3& b);

// Operators.

ORVEL_INLINE Vector3 operator+(const Vector3& a, const Vector3& b)
{
    Vector3 sum;
    Add(sum, a, b);
    return sum;
}

ORVEL_INLINE Vector3 operator-(const Vector3& a, const Vector3& b)
{
    Vector3 difference;
    Subtract(difference, a, b);
    return difference;
}

ORVEL_INLINE Vector3 operator*(float f, const Vector3& a)
{
    Vector3 product;
    Multiply(product, f, a);
    return product;
}

ORVEL_INLINE Vector3 operator*(const Vector3& a, float f)
{
    return f * a;
}

ORVEL_INLINE Vector3 operator/(const Vector3& a, float f)
{
    Vector3 quotient;
    quotient.Define(a.x / f, a.y / f, a.z / f);
    return quotient;
}

/// Element by element. The result has the w of a.
ORVEL_INLINE Vector3 operator/(const Vector3& a, const Vector3& b)
{
    Vector3 quotient = a;
    quotient /= b;
    return quotient;
}

/// The cross product. It binds more loosely than + and ==, so put it in brackets.
ORVEL_INLINE Vector3 operator^(const Vector3& a, const Vector3& b)
{
    Vector3 product;
    CrossProduct(product, a, b);
    return product;
}

/// The dot product.
ORVEL_INLINE float operator*(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

ORVEL_INLINE bool operator!=(const Vector3& a, const Vector3& b)
{
    return !(a == b);
}

/// The 16 raw bytes. A short read fails the stream and leaves the vector as it was.
ORVEL_API std::ostream& operator<<(std::ostream& stream, const Vector3& v);
ORVEL_API std::istream& operator>>(std::istream& stream, Vector3& v);

// Pairs of vectors, and interpolation.

/// a · (b − c)
ORVEL_API float DotDifference(const Vector3& a, const Vector3& b, const Vector3& c);

ORVEL_API void SwapVector3(Vector3& a, Vector3& b);

/// Whether a and b are at most `distance` apart.
ORVEL_API bool DistanceCheck(const Vector3& a, const Vector3& b, float distance);

/// Per component; a wins a tie. The result's w is 0.
ORVEL_API Vector3 Max(const Vector3& a, const Vector3& b);
ORVEL_API Vector3 Min(const Vector3& a, const Vector3& b);

/// From a at t = 0 to b at t = 1. The result has the w of a.
ORVEL_API Vector3 Lerp(float t, const Vector3& a, const Vector3& b);

/// The spline from p1 at t = 0 to p2 at t = 1.
ORVEL_API Vector3 CatmullRom(float t, const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3);

// Planes. A plane passes through p, or else through the origin, and has the unit normal n.

/// r is the mirror image of v, with the w of v.
ORVEL_API void Reflect(Vector3& r, const Vector3& n, const Vector3& v);

/// These move v along n into the plane.
ORVEL_API void VectorOntoSurface(Vector3& v, const Vector3& p, const Vector3& n);
ORVEL_API void VectorOntoOriginPlane(Vector3& v, const Vector3& n);

ORVEL_API float HeightAboveSurface(const Vector3& v, const Vector3& p, const Vector3& n);

// Where the line start + t d meets a plane. r receives the point, with the w of start. It is left alone when the
// line is parallel to the plane (|n · d| < 1e-9) or t lies outside the range.

ORVEL_API void Intercept(Vector3& r, const Vector3& p, const Vector3& n, const Vector3& start, const Vector3& d);

/// Returns t, or 1e10 for a parallel line.
ORVEL_API float LineInterceptPosition(Vector3& r, const Vector3& p, const Vector3& n, const Vector3& start,
                                      const Vector3& d);

/// For t from 0 to 1.
ORVEL_API bool FiniteLineIntercept(Vector3& r, const Vector3& p, const Vector3& n, const Vector3& start,
                                   const Vector3& d);

/// For t from 0 to maxT. This form keeps the w of r.
ORVEL_API bool FiniteLineIntercept(Vector3& r, const Vector3& p, const Vector3& n, const Vector3& start, float maxT,
                                   const Vector3& d);

/// For t from 0 to 1, and the length `margin` beyond either end.
ORVEL_API bool FiniteLineInterceptInclusive(Vector3& r, const Vector3& p, const Vector3& n, const Vector3& start,
                                            const Vector3& d, float margin);

/// Where the lines p1 + s d1 and p2 + t d2 come closest. Parallel lines give s = -t = ±1e23, positive when
/// d1 · d2 is at least 1.
ORVEL_API void ClosestApproach(float& s, float& t, const Vector3& p1, const Vector3& d1, const Vector3& p2,
                               const Vector3& d2);

} // namespace orvel::math
