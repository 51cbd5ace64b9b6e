/*
 * Sends single points through D3DX matrices and compares all four coordinates with fixed values.
 * Vectors are rows, so in a product the left matrix acts first. The inverse is checked by undoing
 * a known matrix, from either side.
 */
#include <d3dx9.h>
#include <gmock/gmock.h>

#include <cmath>

namespace
{

constexpr float QuarterTurn = D3DX_PI / 2;

void ExpectMaps(const D3DXMATRIX& matrix, D3DXVECTOR4 point, const std::vector<float>& expected)
{
    D3DXVec4Transform(&point, &point, &matrix);
    EXPECT_THAT((std::vector{point.x, point.y, point.z, point.w}),
                testing::Pointwise(testing::FloatNear(1e-5f), expected));
}

TEST(D3DXMatrix, RollsThenPitchesThenYawsThenMoves)
{
    D3DXMATRIX turn, move;
    ExpectMaps(*D3DXMatrixRotationYawPitchRoll(&turn, QuarterTurn, 0, 0), {0, 0, 1, 0}, {1, 0, 0, 0});
    ExpectMaps(*D3DXMatrixRotationYawPitchRoll(&turn, 0, QuarterTurn, 0), {0, 0, 1, 0}, {0, -1, 0, 0});
    ExpectMaps(*D3DXMatrixRotationYawPitchRoll(&turn, 0, 0, QuarterTurn), {1, 0, 0, 0}, {0, 1, 0, 0});

    // (1, 2, 3) rolls to (-2, 1, 3), pitches to (-2, -3, 1) and yaws to (1, -3, 2).
    D3DXMatrixRotationYawPitchRoll(&turn, QuarterTurn, QuarterTurn, QuarterTurn);
    // The product overwrites its own left operand. The move comes last: (1, -3, 2) plus (10, 20,
    // 30) is (11, 17, 32).
    ExpectMaps(*D3DXMatrixMultiply(&turn, &turn, D3DXMatrixTranslation(&move, 10, 20, 30)), {1, 2, 3, 1},
               {11, 17, 32, 1});
}

TEST(D3DXMatrix, TheCameraIsLeftHandedWithDepthFromZeroToOne)
{
    const D3DXVECTOR3 eye(1, 2, 3), east(5, 2, 3), up(0, 2, 0);
    D3DXMATRIX view, projection;
    // Looking along +x puts right at -z, so the offset (5, 2, -1) from the eye becomes (1, 2, 5).
    ExpectMaps(*D3DXMatrixLookAtLH(&view, &eye, &east, &up), {6, 4, 2, 1}, {1, 2, 5, 1});

    // The scales are 1 for x and 2 for y. Depth is 1.25 * z - 2.5 before the division by w: 0 at z
    // 2, and 10 at z 10, where w is 10 too.
    D3DXMatrixPerspectiveFovLH(&projection, 2 * std::atan(0.5f), 2, 2, 10);
    ExpectMaps(projection, {2, 1, 2, 1}, {2, 2, 0, 2});
    ExpectMaps(projection, {-10, 0, 10, 1}, {-10, 0, 10, 10});
}

TEST(D3DXMatrix, TheInverseUndoesAMatrixUnlessItIsSingular)
{
    // Expanding along the first row gives 2 * 5 - 1 * 15 + 0 - 1 * 1.
    const D3DXMATRIX matrix(D3DMATRIX{{{2, 1, 0, 1, 3, 1, 0, 0, 0, 2, 1, 0, 1, 0, 0, 5}}});
    D3DXMATRIX inverse = matrix;
    float determinant = 0;
    ASSERT_EQ(D3DXMatrixInverse(&inverse, &determinant, &inverse), &inverse);
    EXPECT_FLOAT_EQ(determinant, -6);
    ExpectMaps(matrix * inverse, {1, -2, 3, 7}, {1, -2, 3, 7});

    const D3DXMATRIX singular(D3DMATRIX{});
    // The failed call must leave the output alone, as the next check still uses the earlier
    // inverse.
    EXPECT_EQ(D3DXMatrixInverse(&inverse, nullptr, &singular), nullptr);
    ExpectMaps(inverse * matrix, {4, 3, 2, 1}, {4, 3, 2, 1});
}

} // namespace
