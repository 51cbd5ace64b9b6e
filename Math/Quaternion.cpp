/*
 * Does quaternion algebra by splitting operands into a vector part and a scalar and joining the
 * results again. Rotating a vector, turning further and the free multiply and divide functions all
 * come down to the one product operator. The conversion from a matrix chooses between two formulas
 * by the trace, and Slerp between two blends; both normalise at the end. Results are complete
 * before they are stored, so r may also be an operand.
 */
#include "Math/Quaternion.h"

#include "Math/Elementary.h"

#include <algorithm>
#include <cmath>

namespace orvel::math
{

// The conversion to const float* reads the object as four consecutive floats, which padding or a
// virtual function would break.
static_assert(sizeof(Quaternion) == 4 * sizeof(float) && std::is_standard_layout_v<Quaternion>);

namespace
{

Vector3 VectorPart(const Quaternion& q)
{
    return {q.x, q.y, q.z};
}

// Must pass false: MakeUnit itself calls this, and normalising here would recurse without end.
Quaternion FromParts(const Vector3& vector, float scalar)
{
    return {scalar, vector.x, vector.y, vector.z, false};
}

float Dot(const Quaternion& a, const Quaternion& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.s * b.s;
}

Quaternion operator+(const Quaternion& a, const Quaternion& b)
{
    return FromParts(VectorPart(a) + VectorPart(b), a.s + b.s);
}

// The two ways from a matrix to a quaternion, and Slerp, follow Shoemake, "Animating rotation with quaternion
// curves", 1985. The trace of a rotation as a 4 × 4 matrix is 4 s².
Quaternion FromTrace(const Matrix4x4& m, float trace)
{
    // The root is 2s, so c is 1 / (4s) and 0.25 / c is s again. A quarter turn about z has trace
    // 2: c = 0.354, z = (1 + 1) * c = 0.707 and s = 0.707.
    const float c = 0.5f / std::sqrt(trace);
    return FromParts(Vector3(m(1, 2) - m(2, 1), m(2, 0) - m(0, 2), m(0, 1) - m(1, 0)) * c, 0.25f / c);
}

Quaternion FromLargestDiagonal(const Matrix4x4& m)
{
    unsigned i = m(1, 1) > m(0, 0) ? 1 : 0;
    if (m(2, 2) > m(i, i))
        i = 2;
    const unsigned j = (i + 1) % 3;
    const unsigned k = (j + 1) % 3;

    // For a rotation this is twice the size of component i. Starting from the largest diagonal
    // element keeps the divisor well away from 0.
    const float root = std::sqrt(m(i, i) - (m(j, j) + m(k, k)) + 1);
    const float c = root == 0 ? 0 : 0.5f / root;
    Vector3 v(0, 0, 0);
    v(i) = root / 2;
    v(j) = (m(i, j) + m(j, i)) * c;
    v(k) = (m(i, k) + m(k, i)) * c;
    // The difference equals -4 v(i) s, so the scalar comes out negated like the vector. Negating
    // both leaves the rotation unchanged.
    return FromParts(-v, (m(k, j) - m(j, k)) * c);
}

} // namespace

Quaternion::Quaternion(float newS, float newX, float newY, float newZ, bool normalise)
    : x(newX), y(newY), z(newZ), s(newS)
{
    if (normalise)
        MakeUnit();
}

void Quaternion::Define(float newS, float newX, float newY, float newZ)
{
    *this = {newS, newX, newY, newZ, false};
}

void Quaternion::Define(float angle, const Vector3& axis)
{
    *this = FromParts(std::sin(angle / 2) * axis, std::cos(angle / 2));
}

// Takes a/2 for the sine and 1 for the cosine. With a unit axis the resulting angle is 2
// atan(a/2): 0.1 becomes about 0.09992.
void Quaternion::DefineSmall(float angle, const Vector3& axis)
{
    *this = FromParts(axis * (angle / 2), 1);
    MakeUnit();
}

void Quaternion::MakeUnit()
{
    const float length = std::sqrt(Dot(*this, *this));
    if (length != 0)
        *this = FromParts(VectorPart(*this) / length, s / length);
}

float Quaternion::Angle() const
{
    // A negative s gives more than π, so q and -q report angles that add up to 2π.
    return 2 * ArcCosine(s);
}

float Quaternion::AngleInDirection(const Vector3& direction) const
{
    return 2 * ArcSine(direction * VectorPart(*this));
}

Quaternion Quaternion::operator*(const Quaternion& p) const
{
    const Vector3 left = VectorPart(*this);
    const Vector3 right = VectorPart(p);
    // The cross product is the one term that depends on the order of the operands.
    return FromParts(s * right + p.s * left + (left ^ right), s * p.s - left * right);
}

Vector3 Quaternion::operator*(const Vector3& v) const
{
    // The conjugate is the inverse only at unit length. A quaternion of length 2 would also scale
    // v by 4.
    return VectorPart(*this * FromParts(v, 0) * !*this);
}

Quaternion& Quaternion::Rotate(float angle, const Vector3& axis)
{
    *this /= Quaternion(angle, axis);
    MakeUnit();
    return *this;
}

void Quaternion::Rotate(const Vector3& turn)
{
    const float angle = turn.Magnitude();
    // A zero turn has no axis, and dividing by its length would give NaN.
    if (angle > 0)
        *this /= Quaternion(angle, turn / angle);
}

void Multiply(Quaternion& r, const Quaternion& a, const Quaternion& b)
{
    r = a * b;
}

void MultiplyNegativeByQuaternion(Quaternion& r, const Quaternion& a, const Quaternion& b)
{
    r = !a * b;
}

void MultiplyByNegative(Quaternion& r, const Quaternion& a, const Quaternion& b)
{
    r = a / b;
}

void Multiply(Vector3& r, const Quaternion& q, const Vector3& v)
{
    r.DefineValues(q * v);
}

void AddQuaternionTimesVector(Vector3& r, const Quaternion& q, const Vector3& v)
{
    r += q * v;
}

void Divide(Vector3& r, const Quaternion& q, const Vector3& v)
{
    r.DefineValues(q / v);
}

void QuaternionToMatrix(Matrix4x4& m, const Quaternion& q)
{
    // The binding follows the order of declaration, with s last, unlike the constructor.
    const auto [x, y, z, s] = q;
    m.InsertRow(0, {x * x - y * y - z * z + s * s, 2 * (x * y + z * s), 2 * (x * z - y * s)});
    m.InsertRow(1, {2 * (x * y - z * s), y * y - x * x - z * z + s * s, 2 * (y * z + x * s)});
    m.InsertRow(2, {2 * (x * z + y * s), 2 * (y * z - x * s), z * z - x * x - y * y + s * s});
}

void FPUQuaternionToMatrix(Matrix4x4& m, const Quaternion& q)
{
    // Conjugating the quaternion transposes the matrix.
    QuaternionToMatrix(m, !q);
}

void MatrixToQuaternion(Quaternion& r, const Matrix4x4& m)
{
    // Towards a half turn the trace and the differences that it divides all sink into rounding noise.
    constexpr float SmallestTrustedTrace = 1e-3f; // about 2 degrees short of a half turn
    constexpr float RoundingNoise = 1e-6f;

    // Near a half turn the diagonal sums to almost -1 and the 1 cancels it, so the sum is kept in
    // double until the end.
    const auto trace = static_cast<float>(static_cast<double>(m(0, 0)) + m(1, 1) + m(2, 2) + 1);
    r = trace > SmallestTrustedTrace ? FromTrace(m, trace) : FromLargestDiagonal(m);
    // FromTrace gives a positive s, so this affects only the other branch. An s within the noise
    // counts as 0 and keeps its sign.
    if (trace > 0 && r.s < -RoundingNoise) // the sign must not jump where the method changes
        r = r * -1;
    r.MakeUnit();
}

void Slerp(Quaternion& r, const Quaternion& a, const Quaternion& b, float t)
{
    constexpr float NearlyAligned = 0.9995f; // beyond this cosine the sine is too small to divide by

    // b and -b are the same rotation; the one with the non-negative cosine lies on the shorter
    // arc.
    const Quaternion target = Dot(a, b) < 0 ? b * -1 : b;
    const float cosine = Dot(a, target);
    if (cosine > NearlyAligned)
    {
        r = a + (target + a * -1) * t;
    }
    else
    {
        const float angle = std::acos(cosine);
        // The angle here lies between about 0.032 and π/2, so the sine is not near 0. At π/2 and t
        // = 0.5 both weights are 0.707.
        r = (a * std::sin((1 - t) * angle) + target * std::sin(t * angle)) * (1 / std::sin(angle));
    }
    r.MakeUnit();
}

} // namespace orvel::math
