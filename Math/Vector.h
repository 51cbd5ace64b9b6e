#pragma once

#include "Math/ScalarFunctions.h"
#include "Math/Vector3.h"

#include <iosfwd>

namespace orvel::math
{

/// Any number of floats. They start on a 16-byte boundary and are padded with zeros to a multiple of four.
/// No index or size is checked, and a result is not resized, unless a comment says so.
class ORVEL_API Vector
{
public:
    /// Empty, with no memory.
    Vector() = default;

    /// All zeros.
    explicit Vector(unsigned size) { ChangeSize(size); }

    /// These two have three elements.
    Vector(float x, float y, float z);
    explicit Vector(const float* xyz) : Vector(xyz[0], xyz[1], xyz[2]) {}

    Vector(const Vector& v);
    virtual ~Vector();

    virtual void operator*=(float f);

    /// Within the capacity the values stay. Beyond it the vector starts afresh, all zeros.
    virtual void Resize(unsigned size);

    /// These two resize.
    virtual Vector& operator=(const Vector& v);
    Vector& operator=(const Vector3& v);

    /// Takes `Size` values.
    Vector& operator=(const float* values);

    /// Copies this vector's padded length from v.
    void operator|=(const Vector& v);

    /// Both leave no elements; only the second gives up the memory.
    void Clear() { Size = 0; }
    void ClearMemory();

    float& operator[](unsigned i) { return Values[i]; }
    float operator[](unsigned i) const { return Values[i]; }
    float& operator()(unsigned i) { return Values[i]; }
    float operator()(unsigned i) const { return Values[i]; }
    float* Position(unsigned i) const { return Values + i; }
    float* FloatPointer(unsigned i = 0) const { return Values + i; }

    // One element more or less. The others keep their values.

    void Append(float value);

    /// Puts a 0 before element k.
    void Insert(unsigned k);

    void Cut(unsigned k);

    /// The last element takes the place of element k.
    void CutUnordered(unsigned k);

    /// A copy without element k.
    Vector RemoveElement(unsigned k) const;

    // Arithmetic.

    void Zero();
    void operator/=(float f);

    /// Over the size of v.
    void operator+=(const Vector& v);
    Vector& operator-=(const Vector& v);
    void operator+=(const Vector3& v) { InsertAdd(v, 0); }
    void operator-=(const Vector3& v) { InsertAdd(-v, 0); }

    /// Over the size of this vector.
    void AddLarger(const Vector& v);

    Vector operator+() const { return *this; }
    Vector operator-() const;

    /// Scales to length 1. A vector of length 0 stays as it is, and the result is false.
    bool Unit();

    // Queries.

    float SquareSize() const;
    float Magnitude() const;

    /// Whether the vector is longer than `length`.
    bool operator>(float length) const;

    /// Whether the square of any element exceeds 1e-16.
    bool NonZero() const;

    bool ContainsNAN() const;

    /// These have no effect.
    void CheckNAN() const {}
    void CheckEdges() const {}

    // Runs of elements. `start` and `to` count in this vector, `from` in v.

    void SubVector(Vector& out, unsigned start, unsigned count) const;
    void SubVector(Vector3& out, unsigned start) const { out.DefineValues(Position(start)); }
    Vector SubVector(unsigned start, unsigned count) const;

    /// These overwrite elements; the size stays.
    void Insert(const Vector& v, unsigned start) { InsertSubVector(v, start, 0, v.Size); }
    void Insert(const Vector3& v, unsigned start);
    void InsertSubVector(const Vector& v, unsigned to, unsigned from, unsigned count);

    void InsertAdd(const Vector& v, unsigned start) { InsertAddSubVector(v, start, 0, v.Size); }
    void InsertAdd(const Vector3& v, unsigned start);
    void InsertAddSubVector(const Vector& v, unsigned to, unsigned from, unsigned count);

    float* Values = nullptr; ///< the first element
    unsigned Size = 0;
    unsigned Capacity = 0;   ///< floats allocated: the padded size at the time, and four for the alignment
    float* Memory = nullptr; ///< the allocation, owned

protected:
    void ChangeSize(unsigned size);

private:
    void MakeRoomForOneMore();
};

// Operators. A new vector has the size of a.

ORVEL_API bool operator==(const Vector& a, const Vector& b);
ORVEL_API bool operator!=(const Vector& a, const Vector& b);
ORVEL_API Vector operator+(const Vector& a, const Vector& b);

/// All zeros when the sizes differ.
ORVEL_API Vector operator-(const Vector& a, const Vector& b);

ORVEL_API Vector operator*(float f, const Vector& a);
ORVEL_API Vector operator*(const Vector& a, float f);
ORVEL_API Vector operator/(const Vector& a, float f);

/// The dot product over the size of a; 0 when b is shorter.
ORVEL_API float operator*(const Vector& a, const Vector& b);
ORVEL_API float operator*(const Vector3& a, const Vector& b);

/// a · b >= limit
ORVEL_API bool DotProductTestGE(const Vector& a, const Vector& b, float limit);

/// A 32-bit count and that many floats, raw. A read that is short, or has more elements than a VirtualVector views,
/// fails the stream and leaves the vector as it was.
ORVEL_API std::ostream& operator<<(std::ostream& stream, const Vector& v);
ORVEL_API std::istream& operator>>(std::istream& stream, Vector& v);

// Into a result, over the size of r.

ORVEL_API void Add(Vector& r, const Vector& a, const Vector& b);
ORVEL_API void Subtract(Vector& r, const Vector& a, const Vector& b);
ORVEL_API void AddFloatTimesLargerVector(Vector& r, float f, const Vector& a);

// Into a result, over the size of a.

ORVEL_API void Multiply(Vector& r, float f, const Vector& a);
ORVEL_API void AddFloatTimesVector(Vector& r, float f, const Vector& a);
ORVEL_API void SubtractFloatTimesVector(Vector& r, float f, const Vector& a);
ORVEL_API void MultiplyElements(Vector& r, const Vector& a, const Vector& b);
ORVEL_API void MultiplyElementsAndAdd(Vector& r, const Vector& a, const Vector& b);

/// Over exactly eight elements.
ORVEL_API void MultiplyElements8(Vector& r, const Vector& a, const Vector& b);

// On the first three elements.

/// The cross product, of size 3.
ORVEL_API Vector operator^(const Vector& a, const Vector& b);

ORVEL_API void CrossProduct(Vector& r, const Vector& a, const Vector& b);
ORVEL_API void AddCrossProduct(Vector& r, const Vector& a, const Vector& b);

/// r ±= a × (a × b)
ORVEL_API void AddDoubleCross(Vector& r, const Vector& a, const Vector& b);
ORVEL_API void SubtractDoubleCross(Vector& r, const Vector& a, const Vector& b);

/// a · (b − c) and a · (b + c)
ORVEL_API float DotDifference(const Vector& a, const Vector& b, const Vector& c);
ORVEL_API float DotSum(const Vector& a, const Vector& b, const Vector& c);

// Between two vectors.

/// Exchanges the memory, not the values.
ORVEL_API void Swap(Vector& a, Vector& b);

/// Cuts element k out of `from` and appends it to `to`.
ORVEL_API void ShiftElement(Vector& to, Vector& from, unsigned k);

} // namespace orvel::math
