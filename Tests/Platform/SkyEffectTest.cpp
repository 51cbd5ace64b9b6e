/*
 * Loads the orvel_sky.fx effect on a small floating-point stage and checks its techniques pixel by
 * pixel against the same formulas written in C++. A test paints its textures, calls Load to create
 * the effect, sets the parameters and then calls Expect, which clears the target, draws one square
 * and compares the picture. The painted textures are linear in u and v, so that bilinear filtering
 * gives back the painter's own value between texel centres.
 */
#include "Platform/Windows/DirectX 9/Camera.h"
#include "Platform/Windows/DirectX 9/CreateDX9Effect.h"
#include "Platform/Windows/DirectX 9/EffectPass.h"
#include "Tests/Platform/Scattering.h"
#include "Tests/Platform/Stage.h"

#include <algorithm>

using namespace orvel::dx9;
using orvel::sky::float4;
using test::HasColour;

namespace
{

constexpr int Size = 20;
constexpr float4 Background(0.2f, 0.4f, 0.6f, 0.8f);

class SkyEffect : public testing::Test
{
protected:
    void Load(const EffectDefines& defines)
    {
        ASSERT_EQ(CreateDX9Effect(stage, *effect.Receive(), "orvel_sky.fx", defines), S_OK);
        D3DXMATRIX identity;
        effect->SetMatrix("worldViewProj", D3DXMatrixIdentity(&identity));
    }

    /// Draws a square from -1 to 1 at z = 0.5 over the whole target, and compares each pixel with `formula(x, y)`.
    template <class Formula>
    void Expect(const char* technique, Formula formula, float depth = 1)
    {
        const D3DVECTOR fan[] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {1, -1, 0.5f}, {-1, -1, 0.5f}};
        // This is ARGB: 0x33 / 255 = 0.2, 0x66 / 255 = 0.4, 0x99 / 255 = 0.6 and 0xCC / 255 = 0.8.
        // It must stay equal to Background, on which the formulas build.
        stage.Clear(0xCC336699, depth);
        stage->SetFVF(D3DFVF_XYZ);
        ASSERT_EQ(effect->SetTechnique(technique), S_OK);
        ASSERT_EQ(DrawWithEffect(stage, effect, D3DPT_TRIANGLEFAN, 2, fan), S_OK);

        const standin::Image picture = stage.ReadTarget();
        for (int row = 0; row < Size; ++row)
            for (int column = 0; column < Size; ++column)
            {
                // Direct3D 9 has its pixel centres at whole screen coordinates, so no half pixel
                // is added: column 0 is x = -1 and column 10 is x = 0.
                const float x = 2.0f * static_cast<float>(column) / Size - 1,
                            y = 1 - 2.0f * static_cast<float>(row) / Size;
                ASSERT_TRUE(HasColour(picture.At(column, row), formula(x, y), 2e-3f))
                    << technique << " at " << x << ", " << y;
            }
    }

    test::Stage stage{Size, Size};
    DeviceObject<ID3DXEffect> effect;
};

} // namespace

TEST_F(SkyEffect, TheSkyBlendsTwoTablesAndScattersTheirLight)
{
    const auto table1 = [](float u, float v) { return float4(8 * u, 4 * v, 2, 3 * u); };
    const auto table2 = [](float u, float v) { return float4(5, 9 * u, 6 * v, 1); };
    const float4 light(0.6f, 0.48f, 0.64f, 0), ratio(3, 1, 0.5f, 0);

    for (const std::string define : {"USE_ALTITUDE_INTERPOLATION", "Z_VERTICAL", "XBOX"})
    {
        SCOPED_TRACE(define);
        const bool byAltitude = define == "USE_ALTITUDE_INTERPOLATION";
        // A table of one row has its texel centre at v = 0.5. With four rows, 0.3 lies between the
        // centres 0.125 and 0.375 and needs a blend of two rows.
        const float altitude = byAltitude ? 0.3f : 0.5f;
        const auto first = stage.Paint(32, byAltitude ? 4 : 1, table1);
        const auto second = stage.Paint(32, byAltitude ? 4 : 1, table2);
        Load({{define, ""}});
        effect->SetTexture("skyTexture1", first);
        effect->SetTexture("skyTexture2", second);
        effect->SetFloat("skyInterp", 0.25f);
        effect->SetFloat("altitudeTexCoord", altitude);
        effect->SetFloat("HazeEccentricity", 0.7f);
        SetVector(effect, "lightDir", light);
        SetVector(effect, "MieRayleighRatio", ratio);

        Expect("orvel_sky",
               [&](float x, float y)
               {
                   const float4 view = float4(x, y, 0.5f, 0) / std::hypot(x, y, 0.5f);
                   // Straight along the vertical axis u is 0, which lies before the first texel
                   // centre at 0.5 / 32. Clamped sampling returns the first texel there, hence the
                   // max below.
                   const float u = 0.5f * (1 - (define == "Z_VERTICAL" ? view.z : view.y));
                   const float4 factor =
                       Blend(table1(std::max(u, 0.5f / 32), altitude), table2(std::max(u, 0.5f / 32), altitude), 0.25f);
                   return test::Inscatter(factor, float4::dot(view, light), 0.7, ratio);
               });
        // The square's own z of 0.5 would pass against a depth of 0.999. That the background stays
        // means that the sky is drawn at the far end of the depth range.
        Expect(
            "orvel_sky", [](float, float) { return Background; }, 0.999f);
    }
}

TEST_F(SkyEffect, TheQuadsAddTheirShapesToTheTarget)
{
    const float4 colour(2, 3, 4, 0), light(0.6f, 0, 0.8f, 0), opaque(0, 0, 0, 1);
    const auto ramp = [](float u, float v) { return float4(u, v, 0.5f, 0.25f + u / 2); };
    const auto image = [&](float u, float v)
    { return ramp(std::clamp(u, 1.0f / 64, 63.0f / 64), std::clamp(v, 1.0f / 64, 63.0f / 64)); };
    const auto texture = stage.Paint(32, 32, ramp);
    Load({});
    effect->SetTexture("flareTexture", texture);
    SetVector(effect, "colour", colour);
    SetVector(effect, "lightDir", light);

    // None of the three heeds the depth buffer.
    Expect(
        "orvel_sun",
        [&](float x, float y)
        { return Background + opaque + colour * std::clamp((0.99f - std::hypot(x, y)) / 0.4f, 0.0f, 1.0f); },
        0);
    Expect(
        "orvel_flare",
        [&](float x, float y) { return Background + opaque + colour * image(0.5f + x / 2, 0.5f + y / 2); }, 0);
    Expect(
        "orvel_planet",
        [&](float x, float y)
        {
            const float4 texel = image(0.5f - x / 2, 0.5f - y / 2);
            // At (0.6, 0) the normal is (0.6, 0, 0.8), the light's own direction, so lit is 1.
            // Outside the unit circle z is held at 0, as the root's argument would be negative.
            const float4 normal(x, y, std::sqrt(std::max(1 - x * x - y * y, 0.0f)), 0);
            const float lit = std::max(float4::dot(normal, light), 0.0f);
            return Background + texel.w * texel * (colour * lit + opaque);
        },
        0);

    // Unlike the three above, this technique obeys the depth test: it adds 1 to red and alpha at
    // depth 1, and nothing at depth 0.
    Expect("orvel_query", [&](float, float) { return Background + float4(1, 0, 0, 1); });
    Expect(
        "orvel_query", [&](float, float) { return Background; }, 0);
}
