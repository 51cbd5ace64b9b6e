/*
 * Builds, multiplies, transposes and inverts 4 x 4 matrices for row vectors: the vector stands on
 * the left, so translation fills the last row and the left factor of a product acts first. The
 * matrix functions compute a whole result in a temporary and hand it to Store, so `out` may also
 * be an input. Nothing is kept between calls.
 */
#include <d3dx9math.h>

#include <array>
#include <cmath>

namespace
{

using Row = std::array<float, 4>;

D3DXMATRIX FromRows(const std::array<Row, 4>& rows)
{
    D3DXMATRIX matrix;
    for (UINT r = 0; r < 4; ++r)
        for (UINT c = 0; c < 4; ++c)
            matrix(r, c) = rows[r][c];
    return matrix;
}

// Returning `out` lets a call be nested in another as its argument.
D3DXMATRIX* Store(D3DXMATRIX* out, const D3DXMATRIX& value)
{
    *out = value;
    return out;
}

/// Turns axis `from` towards axis `to`.
D3DXMATRIX Rotation(UINT from, UINT to, float angle)
{
    D3DXMATRIX matrix;
    D3DXMatrixIdentity(&matrix);
    matrix(from, from) = matrix(to, to) = std::cos(angle);
    // Row `from` is where that axis lands: at 90 degrees it becomes `to`, while `to` becomes minus
    // `from`.
    matrix(from, to) = std::sin(angle);
    matrix(to, from) = -std::sin(angle);
    return matrix;
}

double Cofactor(const D3DXMATRIX& matrix, UINT row, UINT column)
{
    // Going round the other rows and columns cyclically keeps the sign of a 3 x 3 minor.
    const auto at = [&](UINT r, UINT c) -> double { return matrix((row + 1 + r) % 4, (column + 1 + c % 3) % 4); };
    // The doubles returned by `at` keep these products from being rounded to float. For row 1 the
    // rows taken are 2, 3, 0, an even permutation of 0, 2, 3, so only the parity of row + column
    // decides the sign.
    double minor = 0;
    for (UINT c = 0; c < 3; ++c)
        minor += at(0, c) * (at(1, c + 1) * at(2, c + 2) - at(1, c + 2) * at(2, c + 1));
    return (row + column) % 2 ? -minor : minor;
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

/// A zero vector stays zero, as in D3DX.
D3DXVECTOR3 Normalised(const D3DXVECTOR3& v)
{
    const float length = std::sqrt(Dot(v, v));
    return length > 0 ? D3DXVECTOR3(v.x / length, v.y / length, v.z / length) : v;
}

} // namespace

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& right) const
{
    D3DXMATRIX product;
    for (UINT r = 0; r < 4; ++r)
        for (UINT c = 0; c < 4; ++c)
            product(r, c) =
                m[r][0] * right(0, c) + m[r][1] * right(1, c) + m[r][2] * right(2, c) + m[r][3] * right(3, c);
    return product;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out)
{
    return D3DXMatrixTranslation(out, 0, 0, 0);
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* left, const D3DXMATRIX* right)
{
    return Store(out, *left * *right);
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* matrix)
{
    D3DXMATRIX transposed;
    for (UINT r = 0; r < 4; ++r)
        for (UINT c = 0; c < 4; ++c)
            transposed(r, c) = matrix->m[c][r];
    return Store(out, transposed);
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z)
{
    return Store(out, FromRows({{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}}));
}

D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll)
{
    constexpr UINT X = 0, Y = 1, Z = 2;
    // Roll about Z acts first, then pitch about X, then yaw about Y; another order gives another
    // rotation.
    return Store(out, Rotation(X, Y, roll) * Rotation(Y, Z, pitch) * Rotation(Z, X, yaw));
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float nearZ, float farZ)
{
    const float y = 1 / std::tan(fovY / 2);
    // Depth runs from 0 at nearZ to 1 at farZ after division by w, which is the view-space z. With
    // 1 and 101, z is 1.01: a point at 101 gets (101 * 1.01 - 1.01) / 101 = 1.
    const float z = farZ / (farZ - nearZ);
    return Store(out, FromRows({{{y / aspect, 0, 0, 0}, {0, y, 0, 0}, {0, 0, z, 1}, {0, 0, -nearZ * z, 0}}}));
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up)
{
    const D3DXVECTOR3 z = Normalised(*at - *eye);
    // If `up` is parallel to the view direction, the cross product is zero, and x and y both stay
    // zero.
    const D3DXVECTOR3 x = Normalised(Cross(*up, z));
    const D3DXVECTOR3 y = Cross(z, x);
    // The axes form the columns, and the last row moves the eye to the origin.
    return Store(out, FromRows({{{x.x, y.x, z.x, 0},
                                 {x.y, y.y, z.y, 0},
                                 {x.z, y.z, z.z, 0},
                                 {-Dot(x, *eye), -Dot(y, *eye), -Dot(z, *eye), 1}}}));
}

D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* vector, const D3DXMATRIX* matrix)
{
    const auto component = [v = *vector, &m = *matrix](UINT c)
    { return v.x * m(0, c) + v.y * m(1, c) + v.z * m(2, c) + v.w * m(3, c); };
    *out = {component(0), component(1), component(2), component(3)};
    return out;
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* matrix)
{
    double det = 0;
    for (UINT c = 0; c < 4; ++c)
        det += matrix->m[0][c] * Cofactor(*matrix, 0, c);
    // Written before the test below, so the caller gets the determinant even when there is no
    // inverse.
    if (determinant)
        *determinant = static_cast<float>(det);
    // Testing the reciprocal refuses zero, NaN and a determinant so small that 1 / det overflows;
    // `out` is then left untouched.
    if (!std::isfinite(1 / det))
        return nullptr;

    D3DXMATRIX inverse;
    // The inverse is the transposed cofactors over the determinant, hence Cofactor takes c before
    // r.
    for (UINT r = 0; r < 4; ++r)
        for (UINT c = 0; c < 4; ++c)
            inverse(r, c) = static_cast<float>(Cofactor(*matrix, c, r) / det);
    return Store(out, inverse);
}
