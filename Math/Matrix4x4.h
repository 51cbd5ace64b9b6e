#pragma once

#include "Math/Vector3.h"

namespace orvel::math
{

/// Sixteen floats, row by row. A point p, taken as a row, maps to p M: the first three rows of a pose are its axes
/// and the fourth is its position. "The block" is the upper-left 3 × 3 part.
/// No index is checked, and a result must be another object than the operands.
class ORVEL_API Matrix4x4
{
public:
    /// Leaves the elements undefined.
    Matrix4x4() = default;

    Matrix4x4(float m00, float m01, float m02, float m03, //
              float m10, float m11, float m12, float m13, //
              float m20, float m21, float m22, float m23, //
              float m30, float m31, float m32, float m33);

    /// Takes sixteen values, but element (3, 3) becomes 1.
    explicit Matrix4x4(const float* values);

    /// Takes sixteen values as they are.
    void Set(const float* values);

    void Zero();
    void Identity();
    void Unit() { Identity(); }

    float& operator()(unsigned row, unsigned column) { return RowPointer(row)[column]; }
    float operator()(unsigned row, unsigned column) const { return RowPointer(row)[column]; }
    float& operator[](int i) { return GetValues()[i]; }
    float operator[](int i) const { return GetValues()[i]; }
    float& operator[](unsigned i) { return GetValues()[i]; }
    float operator[](unsigned i) const { return GetValues()[i]; }
    float* RowPointer(unsigned row) { return GetValues() + 4 * row; }
    const float* RowPointer(unsigned row) const { return GetValues() + 4 * row; }
    float* GetValues() { return reinterpret_cast<float*>(this); }
    const float* GetValues() const { return reinterpret_cast<const float*>(this); }
    operator const float*() const { return GetValues(); }

    /// The row itself, not a copy; w is its fourth element.
    const Vector3& GetRowVector(unsigned row) const { return m_rows[row]; }

    /// These write three elements and leave the fourth.
    void InsertRow(unsigned row, const Vector3& v) { m_rows[row].Define(v.x, v.y, v.z); }
    void InsertColumn(unsigned column, const Vector3& v);

    bool operator==(const Matrix4x4& other) const;
    bool operator!=(const Matrix4x4& other) const { return !(*this == other); }

    void operator+=(const Matrix4x4& other);
    void operator-=(const Matrix4x4& other);
    Matrix4x4& operator*=(float f);
    Matrix4x4& operator/=(float f);
    void AddScalarTimesMatrix(float f, const Matrix4x4& other);

    void Transpose(Matrix4x4& out) const;
    void Transpose();

    /// The inverse of a rigid pose: the block must be a rotation, with no scale.
    void Inverse(Matrix4x4& out) const;

    /// Factors the symmetric block as L Lᵀ and writes the lower triangle of L. False at a negative pivot.
    bool CholeskyFactorization(Matrix4x4& factor) const;

    /// Writes the inverse of L Lᵀ into the block of `out`. This matrix takes no part.
    void InverseFromCholeskyFactors(Matrix4x4& out, const Matrix4x4& factor) const;

    /// Both steps in one. When the factorisation fails the result is false and `out` stays as it was.
    bool SymmetricInverse3x3(Matrix4x4& out) const;

private:
    Vector3 m_rows[4];
};

// Whole matrices.

/// r = a b
ORVEL_API void Multiply4x4(Matrix4x4& r, const Matrix4x4& a, const Matrix4x4& b);

/// r = a bᵀ, where the fourth columns of a and b count as 0.
ORVEL_API void Multiply4x4ByTranspose(Matrix4x4& r, const Matrix4x4& a, const Matrix4x4& b);

/// r -= a b
ORVEL_API void MultiplyAndSubtract(Matrix4x4& r, const Matrix4x4& a, const Matrix4x4& b);

/// r = f a
ORVEL_API void MultiplyByScalar(Matrix4x4& r, float f, const Matrix4x4& a);

/// r += f a
ORVEL_API void AddFloatTimesMatrix4x4(Matrix4x4& r, float f, const Matrix4x4& a);

// Blocks. The fourth row and column of the result stay.

/// r = a b
ORVEL_API void Multiply3x3(Matrix4x4& r, const Matrix4x4& a, const Matrix4x4& b);

/// r = aᵀ bᵀ: both are transposed.
ORVEL_API void Multiply3x3ByTranspose(Matrix4x4& r, const Matrix4x4& a, const Matrix4x4& b);

/// r = aᵀ b
ORVEL_API void MultiplyTransposeByMatrix3x3(Matrix4x4& r, const Matrix4x4& a, const Matrix4x4& b);

/// Writes the matrix [v] for which [v] u = v × u. The diagonal, which is 0 in it, is not written.
ORVEL_API void Precross(Matrix4x4& m, const Vector3& v);

/// m ±= f [v] [v]
ORVEL_API void AddDoublePrecross(Matrix4x4& m, float f, const Vector3& v);
ORVEL_API void SubtractDoublePrecross(Matrix4x4& m, float f, const Vector3& v);

// Vectors, with B the block of m. The w of r stays unless the comment names it.

/// r = B v: a direction from the world into a pose's frame.
ORVEL_API void Multiply3(Vector3& r, const Matrix4x4& m, const Vector3& v);

/// r = B v + the fourth column
ORVEL_API void Multiply4(Vector3& r, const Matrix4x4& m, const Vector3& v);

/// r = v B: a direction from a pose's frame into the world.
ORVEL_API void TransposeMultiply3(Vector3& r, const Matrix4x4& m, const Vector3& v);

/// r = v B + the fourth row: a point from a pose's frame into the world.
ORVEL_API void TransposeMultiply4(Vector3& r, const Matrix4x4& m, const Vector3& v);

/// r += B v
ORVEL_API void MultiplyAndAdd(Vector3& r, const Matrix4x4& m, const Vector3& v);

/// r -= m v over all four rows and columns, with the w of both vectors.
ORVEL_API void MultiplyAndSubtract(Vector3& r, const Matrix4x4& m, const Vector3& v);

/// These write w too.
ORVEL_API void RowToVector(const Matrix4x4& m, Vector3& v, unsigned row);
ORVEL_API void ColumnToVector(const Matrix4x4& m, Vector3& v, unsigned column);

} // namespace orvel::math
