#pragma once

#include "Math/ListOfPointers.h"
#include "Math/Matrix4x4.h"
#include "Math/Vector.h"

namespace orvel::math
{

/// A matrix of any size, row by row from a 16-byte boundary. Rows and columns are padded to multiples of four.
///
/// No index or size is checked and no result is resized, unless a comment says so: the caller sees to it that every
/// element named exists. That includes columns beyond `Columns` but within `AlignedWidth`, which a matrix keeps when it
/// is narrowed with ResizeOnly. The result of a product must be another matrix than its operands.
class ORVEL_API Matrix
{
public:
    /// What Pivot returns for a column of zeros.
    static constexpr unsigned NoPivot = ~0u;

    /// Empty, with no memory.
    Matrix() = default;

    /// The elements are undefined.
    Matrix(unsigned rows, unsigned columns) { ChangeSize(rows, columns); }

    /// Sets every element, and the leading 3 × 3 block even where that is padding.
    Matrix(unsigned rows, unsigned columns, float value);

    /// The n × n identity. The other arguments only pick this constructor.
    Matrix(unsigned n, unsigned, unsigned, unsigned) { Unit(n); }

    Matrix(const Matrix& m) { *this = m; }
    ~Matrix();

    /// Resizes.
    Matrix& operator=(const Matrix& m);

    /// Copies m into the top left corner.
    void operator|=(const Matrix& m) { InsertMatrix(m, 0, 0); }

    // Sizing. Memory is replaced only when it is too small. A Resize form does nothing when the size is the same.

    /// Packs the rows tightly and clears the padding. The values are lost.
    void ChangeSize(unsigned rows, unsigned columns);
    void Resize(unsigned rows, unsigned columns);

    /// Keeps memory and stride where they suffice, and then also the values. It clears nothing.
    void ChangeSizeOnly(unsigned rows, unsigned columns);
    void ResizeOnly(unsigned rows, unsigned columns);

    /// The same, but elements within both sizes always keep their values.
    void ChangeSizeRetainingValues(unsigned rows, unsigned columns);
    void ResizeRetainingValues(unsigned rows, unsigned columns);

    /// Takes new memory sooner than narrow the stride, and clears the padding. The values stay while both stay.
    void ResizeRetainingStep(unsigned rows, unsigned columns);

    /// Both leave no elements; only the second gives up the memory.
    void Clear() { Rows = Columns = 0; }
    void ClearMemory();

    /// Clears the padding.
    void ZeroEdges();

    /// Whether the padding holds anything but zeros.
    bool CheckEdges() const;

    // Elements.

    unsigned GetAlignedWidth() const { return AlignedWidth; }
    float* Position(unsigned i, unsigned j) const { return Values + i * AlignedWidth + j; }
    float* FloatPointer(unsigned i, unsigned j) const { return Position(i, j); }
    float* RowPointer(unsigned i) { return Position(i, 0); }
    const float* RowPointer(unsigned i) const { return Position(i, 0); }
    float& operator()(unsigned i, unsigned j) { return *Position(i, j); }
    float operator()(unsigned i, unsigned j) const { return *Position(i, j); }

    // The whole matrix.

    /// Clears the padding as well, and the rows up to their stride.
    void Zero();

    /// Clears the leading n × n block, with n rounded up to a multiple of four.
    void Zero(unsigned n);

    /// The identity. The second form first resizes to n × n, unless n is 0.
    void Unit();
    void Unit(unsigned n);

    /// Over the size of this matrix.
    void operator+=(const Matrix& m);
    void operator-=(const Matrix& m);

    /// Over the size of m.
    void AddScalarTimesMatrix(float f, const Matrix& m);
    void SubtractScalarTimesMatrix(float f, const Matrix& m) { AddScalarTimesMatrix(-f, m); }

    Matrix& operator*=(float f);
    Matrix& operator/=(float f);
    Matrix operator/(float f) const;

    /// All zeros when the size of v is not `Columns`.
    Vector operator*(const Vector& v) const;

    void Transpose(Matrix& out) const { out.InsertTranspose(*this, 0, 0); }

    /// Resizes.
    void Transpose();

    void MakeSymmetricFromUpper();
    void MakeSymmetricFromLower();
    void InvertDiagonal();
    float DiagonalProduct() const;

    /// The sum of the elements' absolute values.
    float CheckSum() const;

    /// Whether any element is a NaN.
    bool CheckNAN() const;

    /// Writes v vᵀ into the top left corner.
    void OuterProduct(const Vector& v);

    // Blocks. (row, column) is the block's corner in this matrix. A Partial form takes the leading part of m.

    Matrix SubMatrix(unsigned row, unsigned column, unsigned rows, unsigned columns) const;

    void InsertMatrix(const Matrix& m, unsigned row, unsigned column);
    void InsertMatrix(const Matrix4x4& m, unsigned row, unsigned column);
    void InsertTranspose(const Matrix& m, unsigned row, unsigned column);
    void InsertTranspose(const Matrix4x4& m, unsigned row, unsigned column);
    void InsertAddMatrix(const Matrix& m, unsigned row, unsigned column);
    void InsertSubMatrix(const Matrix& m, unsigned row, unsigned column, unsigned fromRow, unsigned fromColumn,
                         unsigned rows, unsigned columns);
    void InsertPartialMatrix(const Matrix& m, unsigned row, unsigned column, unsigned rows, unsigned columns);
    void InsertNegativePartialMatrix(const Matrix& m, unsigned row, unsigned column, unsigned rows, unsigned columns);
    void InsertSubtractPartialMatrix(const Matrix& m, unsigned row, unsigned column, unsigned rows, unsigned columns);

    /// Writes the product a b.
    void InsertMultiply(const Matrix& a, const Matrix& b, unsigned row, unsigned column);

    void SwapRows(unsigned a, unsigned b);

    // Vectors.

    /// Over `Rows` elements.
    void InsertVectorAsColumn(const Vector& v, unsigned column);
    void InsertNegativeVectorAsColumn(const Vector& v, unsigned column);

    /// Writes a × b into the first three rows.
    void InsertCrossProductAsColumn(const Vector& a, const Vector& b, unsigned column);

    /// These add or subtract the row vᵀ m, or its first `count` elements, from (row, column) rightwards.
    void InsertAddVectorTimesMatrix(const Vector& v, const Matrix& m, unsigned row, unsigned column);
    void InsertSubtractVectorTimesMatrix(const Vector& v, const Matrix& m, unsigned row, unsigned column);
    void InsertAddVectorTimesSubMatrix(const Vector& v, const Matrix& m, unsigned row, unsigned column, unsigned count);

    /// The first three rows of each column take, gain or lose v × that column of m.
    void InsertVectorCrossMatrix(const Vector& v, const Matrix& m);
    void InsertAddVectorCrossMatrix(const Vector& v, const Matrix& m);
    void InsertSubtractVectorCrossMatrix(const Vector& v, const Matrix& m);

    // Elimination, for square matrices. All but Pivot and Solve work in DetTemp, so only one thread may use them.

    /// Brings the largest element of column `start`, among the rows from `start` to before `end`, into row `start`.
    /// @return  the row that it came from, 0 if it was there already, or NoPivot
    unsigned Pivot(unsigned start, unsigned end);

    /// Gauss-Jordan. A singular matrix gives all zeros.
    void Inverse(Matrix& out) const;

    /// The x with A x = b. A singular matrix gives all zeros.
    Vector Solve(const Vector& b) const;

    float Det() const { return SubDet(Rows); }

    /// A zero pivot gives an infinity or a NaN.
    float DetNoPivot() const;

    /// The determinant of the leading n × n block.
    float SubDet(unsigned n) const;

    /// The same without pivoting; a zero pivot gives 0. factors(k, l), for l > k, receives the multiple of row k that
    /// was taken from row l.
    float SubDetNoPivot(unsigned n, Matrix& factors) const;
    float GenericSubDetNoPivot(unsigned n, Matrix& factors) const { return SubDetNoPivot(n, factors); }

    // Symmetric matrices, as L Lᵀ. Only the lower triangles of this matrix and of the factor L are touched.
    // A negative pivot means that the matrix is not positive definite, and gives false or 0.

    /// Resizes the factor.
    bool CholeskyFactorization(Matrix& factor) const;

    /// The same where the factor's columns before `start` are known already.
    bool CholeskyFactorizationFromRow(Matrix& factor, unsigned start) const;

    /// The determinant of the leading n × n block of L Lᵀ. This matrix takes no part.
    float DetFromCholeskyFactors(unsigned n, const Matrix& factor) const;

    /// Factors the whole matrix, and gives the determinant of its leading n × n block.
    float SubDetCholesky(unsigned n, Matrix& factor) const;

    /// Extends a factor of n - 1 rows by one row, and gives the new determinant. A zero pivot gives 0 as well.
    /// @param det  the determinant of the leading block of n - 1 rows
    float SubDetIncrementCholesky(float det, unsigned n, Matrix& factor) const;

    /// The inverse of L Lᵀ. This matrix gives only the size.
    void InverseFromCholeskyFactors(Matrix& out, const Matrix& factor) const;

    /// Factors and inverts; on failure `out` stays as it was. The second form keeps the factor in DetTemp.
    bool SymmetricInverseNoPivot(Matrix& out, Matrix& factor) const;
    bool SymmetricInverseNoPivot(Matrix& out) const;

    float* Values = nullptr;   ///< element (0, 0)
    unsigned Capacity = 0;     ///< floats allocated: the padded size at the time, and eight for the alignment
    unsigned AlignedWidth = 0; ///< the stride: floats from one row to the next, a multiple of four
    unsigned Rows = 0;
    unsigned Columns = 0;
    float* Memory = nullptr; ///< the allocation, owned

private:
    bool HasSize(unsigned rows, unsigned columns) const { return rows == Rows && columns == Columns; }

    /// Whether the present memory and stride serve for the size.
    bool Fits(unsigned rows, unsigned columns) const;

    /// Takes the tightest stride for the size, and new memory if the present is too small for that.
    void Repack(unsigned rows, unsigned columns);

    void Reallocate(unsigned rows, unsigned columns);
};

/// The scratch matrix that the solvers share. It holds the working state of the last call.
extern ORVEL_API Matrix DetTemp;

/// Exchanges the memory, not the values.
ORVEL_API void swap(Matrix& a, Matrix& b);

ORVEL_API Matrix operator*(float f, const Matrix& m);
ORVEL_API Matrix operator*(const Matrix& m, float f);
ORVEL_API void MultiplyByScalar(Matrix& r, float f, const Matrix& a);

// Products. The operands give the sizes, and the first one the length of the sums, unless a comment says otherwise.

ORVEL_API Matrix operator*(const Matrix& a, const Matrix& b);

/// r = a b, for as many columns as r has.
ORVEL_API void Multiply(Matrix& r, const Matrix& a, const Matrix& b);

/// r = a b, for the leading rows × inner block of a and inner × columns block of b.
ORVEL_API void Multiply(Matrix& r, const Matrix& a, const Matrix& b, unsigned rows, unsigned inner, unsigned columns);

/// r += a b, r -= a b and r = -a b
ORVEL_API void MultiplyAndAdd(Matrix& r, const Matrix& a, const Matrix& b);
ORVEL_API void MultiplyAndSubtract(Matrix& r, const Matrix& a, const Matrix& b);
ORVEL_API void MultiplyNegative(Matrix& r, const Matrix& a, const Matrix& b);

/// r = a bᵀ
ORVEL_API void MultiplyMatrixByTranspose(Matrix& r, const Matrix& a, const Matrix& b);

/// r = aᵀ b and r -= aᵀ b
ORVEL_API void MultiplyTransposeByMatrix(Matrix& r, const Matrix& a, const Matrix& b);
ORVEL_API void SubtractTransposeTimesMatrix(Matrix& r, const Matrix& a, const Matrix& b);

/// r = d bᵀ, where only the diagonal of d is read.
ORVEL_API void MultiplyDiagonalByTranspose(Matrix& r, const Matrix& d, const Matrix& b);

// Products with a block of a wide matrix: b is read from column `offset` on, and r is written from there on.

/// Columns of r = a b
ORVEL_API void Multiply(Matrix& r, const Matrix& a, const Matrix& b, unsigned offset);

/// Rows of r = a bᵀ
ORVEL_API void MultiplyByTranspose(Matrix& r, const Matrix& a, const Matrix& b, unsigned offset);

/// Columns of r = b aᵀ
ORVEL_API void TransposeMultiplyByTranspose(Matrix& r, const Matrix& a, const Matrix& b, unsigned offset);

/// Rows of r = d bᵀ
ORVEL_API void MultiplyDiagonalByTranspose(Matrix& r, const Matrix& d, const Matrix& b, unsigned offset);

// Dot products of rows, over the columns of a. A form without b takes both rows from a.

using RowList = ListOfPointers<unsigned*>;

ORVEL_API float MultiplyRows(const Matrix& a, unsigned first, unsigned second);
ORVEL_API float MultiplyRows(const Matrix& a, unsigned aRow, const Matrix& b, unsigned bRow);

/// r(i, j) = listed row i of a · listed row j of b
ORVEL_API void MultiplyByTranspose(Matrix& r, const Matrix& a, const RowList& first, const RowList& second);
ORVEL_API void MultiplyByTranspose(Matrix& r, const Matrix& a, const RowList& aRows, const Matrix& b,
                                   const RowList& bRows);

/// r(j, i) = listed row i of a · listed row j of b, for i <= j. The list ends at a null pointer, not at its count.
ORVEL_API void MultiplyByTranspose(Matrix& r, const Matrix& a, const RowList& rows);
ORVEL_API void MultiplyByTranspose(Matrix& r, const Matrix& a, const Matrix& b, const RowList& rows);

// Rows and columns. Row or column `to` of m is written from row or column `from` of the source.

/// Over the size of m.
ORVEL_API void AddRow(Matrix& m, unsigned to, const Matrix& source, unsigned from);
ORVEL_API void AddRowMultiple(Matrix& m, unsigned to, float f, const Matrix& source, unsigned from);
ORVEL_API void AddColumnMultiple(Matrix& m, unsigned to, float f, const Matrix& source, unsigned from);

/// Over the size of the source.
ORVEL_API void CopyRow(Matrix& m, unsigned to, const Matrix& source, unsigned from);
ORVEL_API void CopyColumn(Matrix& m, unsigned to, const Matrix& source, unsigned from);

/// Writes `m.Columns` elements from column `offset` on, so the storage must be that much wider than m.
ORVEL_API void CopyRow(Matrix& m, unsigned to, unsigned offset, const Matrix& source, unsigned from);

/// These all copy `m.Rows` elements; with an offset the storage must be that much taller than m.
ORVEL_API void CopyRowToColumn(Matrix& m, unsigned to, const Matrix& source, unsigned from);
ORVEL_API void CopyRowToColumn(Matrix& m, unsigned to, unsigned offset, const Matrix& source, unsigned from);
ORVEL_API void CopyRowToColumn(Matrix& m, unsigned index);
ORVEL_API void CopyColumnToRow(Matrix& m, unsigned to, const Matrix& source, unsigned from);

/// Copies a whole row of a symmetric matrix of which the source holds the lower triangle.
ORVEL_API void CopyLTRow(Matrix& m, unsigned to, const Matrix& source, unsigned from);

/// In such a lower triangle, the last row and column, `from`, take the place of row and column `to`.
ORVEL_API void CopyLTRowColumn(Matrix& m, unsigned to, unsigned from);

/// Clears the row's padding as well.
ORVEL_API void ZeroRow(Matrix& m, unsigned row);

/// These resize. The new row or column is a copy of the one that moved on.
ORVEL_API void RemoveRow(Matrix& m, unsigned row);
ORVEL_API void RemoveColumn(Matrix& m, unsigned column);
ORVEL_API void InsertRow(Matrix& m, unsigned row);
ORVEL_API void InsertColumn(Matrix& m, unsigned column);

// A Vector3 as three elements.

ORVEL_API void InsertVectorAsRow(Matrix& m, const Vector3& v, unsigned row);
ORVEL_API void InsertNegativeVectorAsRow(Matrix& m, const Vector3& v, unsigned row);
ORVEL_API void InsertVectorAsColumn(Matrix& m, const Vector3& v, unsigned column);
ORVEL_API void InsertNegativeVectorAsColumn(Matrix& m, const Vector3& v, unsigned column);

// A Vector3 as up to four elements, the last being w. The size of m says how many.

ORVEL_API void AddVectorToRow(Matrix& m, unsigned row, const Vector3& v);
ORVEL_API void AddRow(Vector3& v, const Matrix& m, unsigned row);
ORVEL_API void RowToVector(const Matrix& m, Vector3& v, unsigned row);
ORVEL_API float MatrixRowTimesVector(const Matrix& m, unsigned row, const Vector3& v);

/// r = m v and r = mᵀ v, where r is not v.
ORVEL_API void Multiply(Vector3& r, const Matrix& m, const Vector3& v);
ORVEL_API void TransposeMultiply(Vector3& r, const Matrix& m, const Vector3& v);

} // namespace orvel::math
