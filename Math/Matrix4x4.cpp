/*
 * Does the arithmetic of 4 × 4 matrices, of their upper-left 3 × 3 block and of their products
 * with vectors. Elementwise work runs over the storage as sixteen consecutive floats, while
 * products are sums from the loop helpers or dot products of Vector3 rows. The length of those
 * sums tells similar functions apart: with three terms the fourth elements drop out, with four
 * they count. The matrix products store each element while later ones still read the operands, so
 * the result must be a separate object.
 */
#include "Math/Matrix4x4.h"

#include "Math/Cholesky.h"
#include "Math/Loops.h"

#include <algorithm>

namespace orvel::math
{

using namespace loops;

namespace
{

constexpr unsigned ElementCount = 16;
// GetValues casts the object to a float pointer, so the rows must lie at its very start with no
// padding between or after them.
static_assert(sizeof(Matrix4x4) == ElementCount * sizeof(float) && std::is_standard_layout_v<Matrix4x4>);

Vector3 Column(const Matrix4x4& m, unsigned j)
{
    return {m(0, j), m(1, j), m(2, j)};
}

} // namespace

Matrix4x4::Matrix4x4(float m00, float m01, float m02, float m03, //
                     float m10, float m11, float m12, float m13, //
                     float m20, float m21, float m22, float m23, //
                     float m30, float m31, float m32, float m33)
{
    const float values[] = {m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33};
    Set(values);
}

Matrix4x4::Matrix4x4(const float* values)
{
    Set(values);
    (*this)(3, 3) = 1;
}

void Matrix4x4::Set(const float* values)
{
    std::copy_n(values, ElementCount, GetValues());
}

void Matrix4x4::Zero()
{
    std::fill_n(GetValues(), ElementCount, 0.0f);
}

void Matrix4x4::Identity()
{
    Zero();
    ForEach(4, [&](unsigned i) { (*this)(i, i) = 1; });
}

void Matrix4x4::InsertColumn(unsigned column, const Vector3& v)
{
    ForEach(3, [&](unsigned i) { (*this)(i, column) = v(i); });
}

// Compares by value: 0 equals -0, and a matrix that holds a NaN differs even from itself.
bool Matrix4x4::operator==(const Matrix4x4& other) const
{
    return std::equal(GetValues(), GetValues() + ElementCount, other.GetValues());
}

void Matrix4x4::operator+=(const Matrix4x4& other)
{
    AddScalarTimesMatrix(1, other);
}

void Matrix4x4::operator-=(const Matrix4x4& other)
{
    AddScalarTimesMatrix(-1, other);
}

Matrix4x4& Matrix4x4::operator*=(float f)
{
    ForEach(ElementCount, [&](unsigned i) { (*this)[i] *= f; });
    return *this;
}

Matrix4x4& Matrix4x4::operator/=(float f)
{
    ForEach(ElementCount, [&](unsigned i) { (*this)[i] /= f; });
    return *this;
}

void Matrix4x4::AddScalarTimesMatrix(float f, const Matrix4x4& other)
{
    ForEach(ElementCount, [&](unsigned i) { (*this)[i] += f * other[i]; });
}

void Matrix4x4::Transpose(Matrix4x4& out) const
{
    ForEach(4, 4, [&](unsigned i, unsigned j) { out(j, i) = (*this)(i, j); });
}

void Matrix4x4::Transpose()
{
    // The copy is the source, because in place (0, 1) would overwrite (1, 0) before that element
    // had been read.
    Matrix4x4(*this).Transpose(*this);
}

void Matrix4x4::Inverse(Matrix4x4& out) const
{
    // From q = p B + t follows p = q Bᵀ - t Bᵀ. The transpose supplies Bᵀ but leaves t in the
    // fourth column, so the loop clears that and writes -t Bᵀ into the fourth row. With t = (5, 0,
    // 0) and second axis (-1, 0, 0), out(3, 1) is 5.
    Transpose(out);
    for (unsigned i = 0; i < 3; ++i)
    {
        out(i, 3) = 0;
        out(3, i) = -(m_rows[3] * m_rows[i]);
    }
    out(3, 3) = 1;
}

bool Matrix4x4::CholeskyFactorization(Matrix4x4& factor) const
{
    return cholesky::Factorize(*this, factor, 3);
}

void Matrix4x4::InverseFromCholeskyFactors(Matrix4x4& out, const Matrix4x4& factor) const
{
    cholesky::Invert(out, factor, 3);
}

bool Matrix4x4::SymmetricInverse3x3(Matrix4x4& out) const
{
    Matrix4x4 factor;
    if (!CholeskyFactorization(factor))
        return false;
    InverseFromCholeskyFactors(out, factor);
    return true;
}

void Multiply4x4(Matrix4x4& r, const Matrix4x4& a, const Matrix4x4& b)
{
    ForEach(4, 4, [&](unsigned i, unsigned j) { r(i, j) = RowTimesColumn(a, i, b, j, 4); });
}

void Multiply4x4ByTranspose(Matrix4x4& r, const Matrix4x4& a, const Matrix4x4& b)
{
    // These dot products have three terms: fourth rows (1, 2, 3, 1) and (4, 5, 6, 1) give r(3, 3)
    // = 32, not 33.
    ForEach(4, 4, [&](unsigned i, unsigned j) { r(i, j) = a.GetRowVector(i) * b.GetRowVector(j); });
}

void MultiplyAndSubtract(Matrix4x4& r, const Matrix4x4& a, const Matrix4x4& b)
{
    ForEach(4, 4, [&](unsigned i, unsigned j) { r(i, j) -= RowTimesColumn(a, i, b, j, 4); });
}

void MultiplyByScalar(Matrix4x4& r, float f, const Matrix4x4& a)
{
    r = a;
    r *= f;
}

void AddFloatTimesMatrix4x4(Matrix4x4& r, float f, const Matrix4x4& a)
{
    r.AddScalarTimesMatrix(f, a);
}

void Multiply3x3(Matrix4x4& r, const Matrix4x4& a, const Matrix4x4& b)
{
    ForEach(3, 3, [&](unsigned i, unsigned j) { r(i, j) = RowTimesColumn(a, i, b, j, 3); });
}

void Multiply3x3ByTranspose(Matrix4x4& r, const Matrix4x4& a, const Matrix4x4& b)
{
    // Row j of b times column i of a is element (j, i) of b a, so r receives the transpose of that
    // product.
    ForEach(3, 3, [&](unsigned i, unsigned j) { r(i, j) = RowTimesColumn(b, j, a, i, 3); });
}

void MultiplyTransposeByMatrix3x3(Matrix4x4& r, const Matrix4x4& a, const Matrix4x4& b)
{
    ForEach(3, 3, [&](unsigned i, unsigned j) { r(i, j) = ColumnTimesColumn(a, i, b, j, 3); });
}

void Precross(Matrix4x4& m, const Vector3& v)
{
    m(0, 1) = -v.z;
    m(0, 2) = v.y;
    m(1, 0) = v.z;
    m(1, 2) = -v.x;
    m(2, 0) = -v.y;
    m(2, 1) = v.x;
}

void AddDoublePrecross(Matrix4x4& m, float f, const Vector3& v)
{
    for (unsigned i = 0; i < 3; ++i)
    {
        // Uses [v] [v] = v vᵀ - |v|² I. The indices i, j, k run cyclically, so each pass handles
        // one diagonal element and one symmetric pair. For v = (1, 2, 3) and f = 1, the pass i = 0
        // takes 13 from (0, 0) and adds 6 to (1, 2) and (2, 1).
        const unsigned j = (i + 1) % 3;
        const unsigned k = (i + 2) % 3;
        m(i, i) -= f * (v(j) * v(j) + v(k) * v(k));
        const float offDiagonal = f * v(j) * v(k);
        m(j, k) += offDiagonal;
        m(k, j) += offDiagonal;
    }
}

void SubtractDoublePrecross(Matrix4x4& m, float f, const Vector3& v)
{
    AddDoublePrecross(m, -f, v);
}

void Multiply3(Vector3& r, const Matrix4x4& m, const Vector3& v)
{
    r.Define(m.GetRowVector(0) * v, m.GetRowVector(1) * v, m.GetRowVector(2) * v);
}

void Multiply4(Vector3& r, const Matrix4x4& m, const Vector3& v)
{
    Multiply3(r, m, v);
    r += Column(m, 3);
}

void TransposeMultiply3(Vector3& r, const Matrix4x4& m, const Vector3& v)
{
    r.Define(Column(m, 0) * v, Column(m, 1) * v, Column(m, 2) * v);
}

void TransposeMultiply4(Vector3& r, const Matrix4x4& m, const Vector3& v)
{
    TransposeMultiply3(r, m, v);
    r += m.GetRowVector(3);
}

void MultiplyAndAdd(Vector3& r, const Matrix4x4& m, const Vector3& v)
{
    // Multiply3 overwrites its result, so the product needs a place of its own to keep the old r
    // for the sum.
    Vector3 product;
    Multiply3(product, m, v);
    r += product;
}

void MultiplyAndSubtract(Vector3& r, const Matrix4x4& m, const Vector3& v)
{
    // Here v.w scales the fourth column, unlike in Multiply4, which adds that column whole.
    ForEach(4, [&](unsigned i) { r(i) -= Dot(m.RowPointer(i), v, 4); });
}

void RowToVector(const Matrix4x4& m, Vector3& v, unsigned row)
{
    v = m.GetRowVector(row);
}

void ColumnToVector(const Matrix4x4& m, Vector3& v, unsigned column)
{
    ForEach(4, [&](unsigned i) { v(i) = m(i, column); });
}

} // namespace orvel::math
