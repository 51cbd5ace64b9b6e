/*
 * Manages the storage of a resizable float array and does elementwise arithmetic, three-element
 * geometry and raw stream transfer on it. A change of size ends in ChangeSize, which reuses the
 * block if it is large enough and otherwise has it replaced by zeros. Append uses up the padding
 * before it asks for another group, and the cuts write 0 into the slot they free. The arithmetic
 * loops take their length from one operand, so the caller must size the others to match.
 */
#include "Math/Vector.h"

#include "Base/RawStream.h"
#include "Math/Constants.h"
#include "Math/Loops.h"
#include "Math/PaddedStorage.h"
#include "Math/VirtualVector.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace orvel::math
{

using namespace loops;
using storage::GroupSize;
using storage::Padded;

namespace
{

// Ignores Size. A vector of one or two elements supplies the rest from its padding; an empty one
// may have no memory to read.
Vector3 FirstThree(const Vector& v)
{
    return Vector3(v.Values);
}

// The most elements that a read may put into the vector.
unsigned RoomIn(const Vector& v)
{
    // A plain Vector can grow, so it sets no limit. A VirtualVector is held to its present size,
    // or to 0 while it points nowhere.
    if (!dynamic_cast<const VirtualVector*>(&v))
        return std::numeric_limits<unsigned>::max();
    return v.Values ? v.Size : 0;
}

} // namespace

Vector::Vector(float x, float y, float z) : Vector(3u)
{
    Insert(Vector3(x, y, z), 0);
}

// Allocates for the size of v, not its capacity, so spare room is not copied.
Vector::Vector(const Vector& v) : Vector(v.Size)
{
    Insert(v, 0);
}

Vector::~Vector()
{
    storage::Release(*this);
}

void Vector::operator*=(float f)
{
    Multiply(*this, f, *this);
}

void Vector::Resize(unsigned size)
{
    if (size != Size)
        ChangeSize(size);
}

Vector& Vector::operator=(const Vector& v)
{
    // On self-assignment the sizes agree, so the memory stays and each element is copied onto
    // itself.
    Resize(v.Size);
    Insert(v, 0);
    return *this;
}

Vector& Vector::operator=(const Vector3& v)
{
    Resize(3);
    Insert(v, 0);
    return *this;
}

Vector& Vector::operator=(const float* values)
{
    ForEach(Size, [&](unsigned i) { Values[i] = values[i]; });
    return *this;
}

void Vector::operator|=(const Vector& v)
{
    // The padding is copied too: with a Size of 5, eight floats are read from v, which must have
    // them.
    InsertSubVector(v, 0, 0, Padded(Size));
}

void Vector::ClearMemory()
{
    storage::Release(*this);
    // Release resets the pointers and the capacity but not the size.
    Size = 0;
}

void Vector::Append(float value)
{
    // Must come before Values is used, since it may replace the memory. The value is a copy, so an
    // element of this same vector can be appended.
    MakeRoomForOneMore();
    Values[Size++] = value;
}

void Vector::Insert(unsigned k)
{
    Append(0);
    // Rotates the new last element into place: with k = 1, (1, 2, 3, 0) becomes (1, 0, 2, 3). A k
    // equal to the old size leaves it at the end.
    std::rotate(Position(k), Position(Size - 1), Position(Size));
}

void Vector::Cut(unsigned k)
{
    std::copy(Position(k + 1), Position(Size), Position(k));
    // The freed slot becomes padding, which has to be 0.
    Values[--Size] = 0;
}

void Vector::CutUnordered(unsigned k)
{
    // If k is the last element it is copied onto itself, and the next line removes it.
    Values[k] = Values[Size - 1];
    Values[--Size] = 0;
}

Vector Vector::RemoveElement(unsigned k) const
{
    // Needs at least one element, because Size is unsigned and 0 - 1 would wrap to a huge size.
    Vector rest(Size - 1);
    ForEach(rest.Size, [&](unsigned i) { rest[i] = Values[i < k ? i : i + 1]; });
    return rest;
}

void Vector::Zero()
{
    std::fill_n(Values, Size, 0.0f);
}

void Vector::operator/=(float f)
{
    ForEach(Size, [&](unsigned i) { Values[i] /= f; });
}

void Vector::operator+=(const Vector& v)
{
    InsertAdd(v, 0);
}

Vector& Vector::operator-=(const Vector& v)
{
    SubtractFloatTimesVector(*this, 1, v);
    return *this;
}

void Vector::AddLarger(const Vector& v)
{
    InsertAddSubVector(v, 0, 0, Size);
}

Vector Vector::operator-() const
{
    return -1 * *this;
}

bool Vector::Unit()
{
    const float length = Magnitude();
    if (length == 0)
        return false;
    *this /= length;
    return true;
}

float Vector::SquareSize() const
{
    return Dot(Values, Values, Size);
}

float Vector::Magnitude() const
{
    return std::sqrt(SquareSize());
}

bool Vector::operator>(float length) const
{
    // One element beyond the limit settles the answer without a square root. (3, 4) exceeds 2 at
    // its first element, but 4.5 only by its magnitude of 5.
    return Any(std::min(Size, 3u), [&](unsigned i) { return std::abs(Values[i]) > length; }) || Magnitude() > length;
}

bool Vector::NonZero() const
{
    // An element counts once its magnitude exceeds 1e-8. A NaN does not count, as its comparison
    // is false.
    return Any(Size, [&](unsigned i) { return Values[i] * Values[i] > NegligibleSquare; });
}

bool Vector::ContainsNAN() const
{
    return Any(Size, [&](unsigned i) { return std::isnan(Values[i]); });
}

void Vector::SubVector(Vector& out, unsigned start, unsigned count) const
{
    // Writes from element 0 of `out`, which must already have room for `count` elements.
    out.InsertSubVector(*this, 0, start, count);
}

Vector Vector::SubVector(unsigned start, unsigned count) const
{
    Vector run(count);
    SubVector(run, start, count);
    return run;
}

void Vector::Insert(const Vector3& v, unsigned start)
{
    ForEach(3, [&](unsigned i) { Values[start + i] = v(i); });
}

void Vector::InsertSubVector(const Vector& v, unsigned to, unsigned from, unsigned count)
{
    ForEach(count, [&](unsigned i) { Values[to + i] = v[from + i]; });
}

void Vector::InsertAdd(const Vector3& v, unsigned start)
{
    ForEach(3, [&](unsigned i) { Values[start + i] += v(i); });
}

void Vector::InsertAddSubVector(const Vector& v, unsigned to, unsigned from, unsigned count)
{
    ForEach(count, [&](unsigned i) { Values[to + i] += v[from + i]; });
}

void Vector::ChangeSize(unsigned size)
{
    // The extra group makes up for the floats skipped to reach the boundary. Size 5 is padded to 8
    // and needs a capacity of 12; even size 0 asks for 4.
    const unsigned capacity = Padded(size) + GroupSize;
    // Reusing the block clears only the padding behind the new size, so old values can reappear.
    // After going from 8 elements to 3 and back to 8, element 3 is 0 and elements 4 to 7 are as
    // before.
    if (Capacity < capacity)
        storage::Allocate(*this, capacity);
    else
        std::fill(Position(size), Position(Padded(size)), 0.0f);
    // Set last, so that the size still fits the old memory if the allocation throws.
    Size = size;
}

void Vector::MakeRoomForOneMore()
{
    // A size of 3 still has a padding slot to give away; sizes 0, 4 and 8 have none.
    if (Size != Padded(Size))
        return;

    // The padding is used up. Resizing opens the next group and clears its padding, but may lose the values.
    const Vector values = *this;
    Resize(values.Size + 1);
    Insert(values, 0);
    // Back to the old count, because Append adds the new element itself.
    Size = values.Size;
}

void Vector3::AddLarger(const Vector& v)
{
    *this += FirstThree(v);
}

bool operator==(const Vector& a, const Vector& b)
{
    // Vectors of different sizes are unequal, and so is one that holds a NaN, even to itself.
    return std::equal(a.Values, a.Position(a.Size), b.Values, b.Position(b.Size));
}

bool operator!=(const Vector& a, const Vector& b)
{
    return !(a == b);
}

Vector operator+(const Vector& a, const Vector& b)
{
    Vector sum(a.Size);
    Add(sum, a, b);
    return sum;
}

Vector operator-(const Vector& a, const Vector& b)
{
    Vector difference(a.Size);
    // Otherwise the zeros from the constructor are the result.
    if (a.Size == b.Size)
        Subtract(difference, a, b);
    return difference;
}

Vector operator*(float f, const Vector& a)
{
    Vector product(a.Size);
    Multiply(product, f, a);
    return product;
}

Vector operator*(const Vector& a, float f)
{
    return f * a;
}

Vector operator/(const Vector& a, float f)
{
    Vector quotient = a;
    quotient /= f;
    return quotient;
}

float operator*(const Vector& a, const Vector& b)
{
    return b.Size < a.Size ? 0 : Dot(a.Values, b.Values, a.Size);
}

float operator*(const Vector3& a, const Vector& b)
{
    return b.Size < 3 ? 0 : a * FirstThree(b);
}

bool DotProductTestGE(const Vector& a, const Vector& b, float limit)
{
    // If b is shorter the product is 0, so any limit up to 0 is met.
    return a * b >= limit;
}

std::ostream& operator<<(std::ostream& stream, const Vector& v)
{
    // The braces reject a Size wider than 32 bits at compile time, which keeps the format fixed.
    base::WriteRaw(stream, std::uint32_t{v.Size});
    ForEach(v.Size, [&](unsigned i) { base::WriteRaw(stream, v[i]); });
    return stream;
}

std::istream& operator>>(std::istream& stream, Vector& v)
{
    std::uint32_t count = 0;
    if (base::ReadRaw(stream, count) && count > RoomIn(v))
        stream.setstate(std::ios::failbit);

    // The count may be a lie, so memory grows only as the elements arrive.
    std::vector<float> values;
    for (float value = 0; values.size() < count && base::ReadRaw(stream, value);)
        values.push_back(value);

    // Only a complete read gets this far, so v is not touched before all its elements have
    // arrived.
    if (stream)
    {
        v.Resize(count);
        // Picks the overload that copies `Size` floats, hence the resize first. With a count of 0
        // it reads nothing.
        v = values.data();
    }
    return stream;
}

void Add(Vector& r, const Vector& a, const Vector& b)
{
    ForEach(r.Size, [&](unsigned i) { r[i] = a[i] + b[i]; });
}

void Subtract(Vector& r, const Vector& a, const Vector& b)
{
    ForEach(r.Size, [&](unsigned i) { r[i] = a[i] - b[i]; });
}

void AddFloatTimesLargerVector(Vector& r, float f, const Vector& a)
{
    ForEach(r.Size, [&](unsigned i) { r[i] += f * a[i]; });
}

void Multiply(Vector& r, float f, const Vector& a)
{
    // The length is that of a, so a longer r keeps its remaining elements.
    ForEach(a.Size, [&](unsigned i) { r[i] = f * a[i]; });
}

void AddFloatTimesVector(Vector& r, float f, const Vector& a)
{
    ForEach(a.Size, [&](unsigned i) { r[i] += f * a[i]; });
}

void SubtractFloatTimesVector(Vector& r, float f, const Vector& a)
{
    AddFloatTimesVector(r, -f, a);
}

void MultiplyElements(Vector& r, const Vector& a, const Vector& b)
{
    ForEach(a.Size, [&](unsigned i) { r[i] = a[i] * b[i]; });
}

void MultiplyElementsAndAdd(Vector& r, const Vector& a, const Vector& b)
{
    ForEach(a.Size, [&](unsigned i) { r[i] += a[i] * b[i]; });
}

void MultiplyElements8(Vector& r, const Vector& a, const Vector& b)
{
    // Ignores the sizes. Vectors of five to seven elements qualify too, as their padding reaches
    // eight.
    ForEach(8, [&](unsigned i) { r[i] = a[i] * b[i]; });
}

Vector operator^(const Vector& a, const Vector& b)
{
    return Vector(FirstThree(a) ^ FirstThree(b));
}

void CrossProduct(Vector& r, const Vector& a, const Vector& b)
{
    // The product is finished before r is written, so r may be a or b. It needs room for three
    // elements.
    r.Insert(FirstThree(a) ^ FirstThree(b), 0);
}

void AddCrossProduct(Vector& r, const Vector& a, const Vector& b)
{
    r += FirstThree(a) ^ FirstThree(b);
}

void AddDoubleCross(Vector& r, const Vector& a, const Vector& b)
{
    // For a unit a this adds minus the part of b perpendicular to a: a = (0, 0, 1) and b = (1, 0,
    // 0) add (-1, 0, 0).
    r += FirstThree(a) ^ (FirstThree(a) ^ FirstThree(b));
}

void SubtractDoubleCross(Vector& r, const Vector& a, const Vector& b)
{
    r -= FirstThree(a) ^ (FirstThree(a) ^ FirstThree(b));
}

float DotDifference(const Vector& a, const Vector& b, const Vector& c)
{
    return FirstThree(a) * (FirstThree(b) - FirstThree(c));
}

float DotSum(const Vector& a, const Vector& b, const Vector& c)
{
    return FirstThree(a) * (FirstThree(b) + FirstThree(c));
}

void Swap(Vector& a, Vector& b)
{
    // Values points into the block that Memory owns, so all four fields must change hands
    // together. Pointers to elements taken earlier now belong to the other vector.
    std::swap(a.Values, b.Values);
    std::swap(a.Size, b.Size);
    std::swap(a.Capacity, b.Capacity);
    std::swap(a.Memory, b.Memory);
}

void ShiftElement(Vector& to, Vector& from, unsigned k)
{
    // Appending first reads the element before Cut overwrites it. With one vector as both
    // arguments the element moves to the end: (1, 2, 3) with k = 0 becomes (2, 3, 1).
    to.Append(from[k]);
    from.Cut(k);
}

} // namespace orvel::math
