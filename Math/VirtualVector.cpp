/*
 * Does vector arithmetic on borrowed memory. The constructor stores the size and pointer and
 * copies no values, so the memory must outlive the view.
 */
#include "Math/VirtualVector.h"

namespace orvel::math
{

VirtualVector::VirtualVector(unsigned size, float* values)
{
    Size = size;
    Values = values;
}

VirtualVector& VirtualVector::operator=(const Vector& v)
{
    Size = v.Size;
    *this |= v;
    return *this;
}

VirtualVector& VirtualVector::operator=(const Vector3& v)
{
    Insert(v, 0);
    return *this;
}

void Add(Vector3& r, const VirtualVector& a, const VirtualVector& b)
{
    // Three floats are read from each view, whatever its Size.
    Add(r, Vector3(a.Values), Vector3(b.Values));
}

void Subtract(Vector3& r, const Vector3& a, const VirtualVector& b)
{
    Subtract(r, a, Vector3(b.Values));
}

void Subtract(VirtualVector& r, const Vector3& a, const Vector3& b)
{
    // Writes into the memory that r views.
    r = a - b;
}

void CrossProduct(Vector3& r, const VirtualVector& a, const VirtualVector& b)
{
    CrossProduct(r, Vector3(a.Values), Vector3(b.Values));
}

} // namespace orvel::math
