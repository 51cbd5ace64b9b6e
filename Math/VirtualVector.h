#pragma once

#include "Math/Vector.h"

namespace orvel::math
{

/// A Vector that views someone else's memory, which must hold the size rounded up to a multiple of four.
class ORVEL_API VirtualVector : public Vector
{
public:
    VirtualVector() = default;
    explicit VirtualVector(unsigned size, float* values = nullptr);

    /// Views the same memory.
    VirtualVector(const VirtualVector& v) : VirtualVector(v.Size, v.Values) {}

    void operator*=(float f) override { Vector::operator*=(f); }

    /// Changes only how much of the memory is viewed.
    void Resize(unsigned size) override { Size = size; }

    /// These take the size of v and copy its values, padding included, into the viewed memory.
    VirtualVector& operator=(const Vector& v) override;
    VirtualVector& operator=(const VirtualVector& v) { return *this = static_cast<const Vector&>(v); }

    /// Sets the first three elements; the size stays.
    VirtualVector& operator=(const Vector3& v);

    virtual void Zero() { Vector::Zero(); }

    void PointTo(float* values) { Values = values; }
};

// On the first three elements.

ORVEL_API void Add(Vector3& r, const VirtualVector& a, const VirtualVector& b);
ORVEL_API void Subtract(Vector3& r, const Vector3& a, const VirtualVector& b);
ORVEL_API void Subtract(VirtualVector& r, const Vector3& a, const Vector3& b);
ORVEL_API void CrossProduct(Vector3& r, const VirtualVector& a, const VirtualVector& b);

} // namespace orvel::math
