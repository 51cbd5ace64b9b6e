/*
 * Runs the HDR renderer on a small test device and reads the pixels back. After
 * RestoreDeviceObjects a frame goes from StartRender, which points drawing at the renderer's own
 * buffer, through the drawing itself to FinishRender, which tone maps that buffer onto the target
 * bound before. The tests pin the colours of this path, the render states left behind, and what
 * stays bound or alive when a restore, a frame or the device fails part way.
 */
#include "Platform/Windows/DirectX 9/CreateDX9Effect.h"
#include "Platform/Windows/DirectX 9/OrvelHDRRenderer.h"
#include "StandIns/D3DX/Sources.h"
#include "Tests/Platform/Stage.h"
#include "Tests/Support/CapturedOutput.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <utility>
#include <vector>

using namespace orvel::dx9;
using test::HasColour;

namespace
{

constexpr D3DCOLOR Orange = 0xFFFF8000;
constexpr orvel::sky::float4 MappedOrange(1, 0.73104f, 0, 0); // (128 / 255) ^ (1 / 2.2)

class HDRRenderer : public testing::Test
{
protected:
    /// @return the result of FinishRender
    HRESULT DrawFrame(D3DCOLOR colour)
    {
        // The clear lands in whatever target is bound by now. After a good restore that is the
        // renderer's buffer, so the colour reaches the stage only through FinishRender; after a
        // failed one it is the stage's own target.
        hdr.StartRender();
        hdr.ApplyAtmospherics();
        stage.Clear(colour);
        return hdr.FinishRender();
    }

    // The stage is declared first and so destroyed last, which keeps the device alive while the
    // renderer lets go of its objects. Both have the same size, so one buffer pixel falls on one
    // target pixel.
    test::Stage stage{16, 12};
    OrvelHDRRenderer hdr{16, 12};
    test::CapturedOutput errors{std::cerr};
};

} // namespace

TEST_F(HDRRenderer, ToneMapsTheFrameOntoTheWholeOfTheEarlierTarget)
{
    // The picture's alpha of 0 would fail this test.
    stage->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    stage->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    stage->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    ASSERT_EQ(hdr.RestoreDeviceObjects(stage), S_OK);
    ASSERT_EQ(DrawFrame(Orange), S_OK);

    EXPECT_TRUE(stage.IsBound());
    for (const standin::Pixel& pixel : stage.ReadTarget().pixels)
        ASSERT_TRUE(HasColour(pixel, MappedOrange, 1e-4f));
    for (const auto state : {D3DRS_ZENABLE, D3DRS_ZWRITEENABLE, D3DRS_ALPHATESTENABLE})
        EXPECT_TRUE(stage.GetRenderState(state)) << state;
    // The game had set D3DCMP_LESS, so this pins that the frame leaves a value of its own here and
    // does not put the earlier one back.
    EXPECT_EQ(stage.GetRenderState(D3DRS_ZFUNC), D3DCMP_LESSEQUAL);
}

TEST_F(HDRRenderer, KeepsEveryPixelOfAFramePatternedByThePixel)
{
    // A pass that samples between texels averages neighbouring lines to grey.
    const struct
    {
        const char* pattern;
        bool (*lit)(int x, int y);
    } cases[] = {{"columns", [](int x, int) { return x % 2 == 0; }},
                 {"rows", [](int, int y) { return y % 2 == 0; }},
                 {"squares", [](int x, int y) { return (x + y) % 2 == 0; }}};
    // Tone mapping keeps black and white, as 0 and 1 stay what they are under any positive power,
    // so the picture can be compared with the pattern directly. The alpha is 0 as in MappedOrange.
    const orvel::sky::float4 white(1, 1, 1, 0), black(0, 0, 0, 0);

    ASSERT_EQ(hdr.RestoreDeviceObjects(stage), S_OK);
    for (const auto& c : cases)
    {
        hdr.StartRender();
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const D3DVIEWPORT9 pixel = {static_cast<DWORD>(x), static_cast<DWORD>(y), 1, 1, 0, 1};
                // Clear is limited to the viewport, so a viewport of one pixel paints just that
                // pixel. The loop leaves it at 15, 11, yet FinishRender has to cover the whole
                // target.
                stage->SetViewport(&pixel);
                stage.Clear(c.lit(x, y) ? 0xFFFFFFFF : 0xFF000000);
            }
        ASSERT_EQ(hdr.FinishRender(), S_OK);

        const standin::Image picture = stage.ReadTarget();
        // Half of an 8-bit step is allowed. A sample midway between a lit and a dark column would
        // give a linear 0.5, far outside it.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_TRUE(HasColour(picture.At(x, y), c.lit(x, y) ? white : black, 0.5f / 255))
                    << c.pattern << " at " << x << ", " << y;
    }
}

TEST_F(HDRRenderer, CopiesWithoutAShaderWhateverStatesTheGameLeft)
{
    const struct
    {
        const char* left;
        std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> states;
    } cases[] = {{"nothing", {}},
                 {"blending that keeps the target",
                  {{D3DRS_ALPHABLENDENABLE, TRUE}, {D3DRS_SRCBLEND, D3DBLEND_ZERO}, {D3DRS_DESTBLEND, D3DBLEND_ONE}}},
                 {"no colour writes", {{D3DRS_COLORWRITEENABLE, 0}}},
                 {"a stencil test that never passes", {{D3DRS_STENCILENABLE, TRUE}, {D3DRS_STENCILFUNC, D3DCMP_NEVER}}},
                 {"clockwise culling", {{D3DRS_CULLMODE, D3DCULL_CW}}},
                 {"wireframe", {{D3DRS_FILLMODE, D3DFILL_WIREFRAME}}},
                 {"fog", {{D3DRS_FOGENABLE, TRUE}, {D3DRS_FOGTABLEMODE, D3DFOG_LINEAR}}}};
    // A green of 128 / 255 and an alpha of 1 mark the plain copy: tone mapping would give 0.73104
    // and 0.
    const orvel::sky::float4 linearOrange(1, 128 / 255.0f, 0, 1);

    ASSERT_EQ(hdr.RestoreDeviceObjects(stage), S_OK);
    ASSERT_EQ(DrawFrame(Orange), S_OK);
    for (const auto& c : cases)
    {
        // Without this an earlier case's orange would still be there, and a copy that draws
        // nothing would pass.
        stage.Clear(0xFF000000);
        std::vector<DWORD> before;
        for (const auto& [state, value] : c.states)
        {
            before.push_back(stage.GetRenderState(state));
            stage->SetRenderState(state, value);
        }
        EXPECT_EQ(hdr.RenderBufferToCurrentTarget(16, 12, false), S_OK) << c.left;
        const std::vector<standin::Pixel> pixels = stage.ReadTarget().pixels;
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(),
                                [&](const standin::Pixel& pixel) { return HasColour(pixel, linearOrange, 1e-4f); }))
            << c.left;
        for (const auto& [state, value] : c.states)
            EXPECT_EQ(stage.GetRenderState(state), value) << c.left << ": the game's state " << state;
        for (std::size_t i = 0; i < before.size(); ++i)
            stage->SetRenderState(c.states[i].first, before[i]);
    }
}

TEST_F(HDRRenderer, StartsEachFrameFromBlackWithOrWithoutADepthBuffer)
{
    ASSERT_EQ(hdr.RestoreDeviceObjects(stage), S_OK);
    for (int round = 0; round < 2; ++round)
    {
        // Leaves orange in the buffer, so the black read below has to come from StartRender. Round
        // 0 runs with the stage's depth buffer and round 1 without, as it is taken away at the end
        // of the round.
        DrawFrame(Orange);
        hdr.StartRender();
        EXPECT_TRUE(HasColour(stage.ReadTarget().At(3, 3), {0, 0, 0, 1}, 0)) << round;
        hdr.FinishRender();
        stage->SetDepthStencilSurface(nullptr);
    }
}

TEST_F(HDRRenderer, GivesTheTargetBackWhenToneMappingFails)
{
    // An effect file whose tone mapping switches fog on loads, but the device refuses to draw with it.
    const test::TemporaryFolder folder;
    SetShaderPath(folder.GetPath().c_str());
    std::string text = *standin::ReadResource(GetModuleHandleA("Brumelo.dll"), MAKEINTRESOURCEA(107));
    // The inner search finds the technique's heading and the outer one its first shader. If the
    // heading is missing, the outer search starts from npos and gives npos too, which the
    // assertion catches.
    const std::size_t shaders = text.find("VertexShader", text.find("technique orvel_tonemap\n"));
    ASSERT_NE(shaders, std::string::npos);
    std::ofstream(folder.GetPath() / "gamma.fx") << text.insert(shaders, "FogEnable = true;\n");
    ASSERT_EQ(hdr.RestoreDeviceObjects(stage), S_OK);

    EXPECT_TRUE(FAILED(DrawFrame(Orange)));
    EXPECT_THAT(errors.GetText(), testing::HasSubstr("OrvelHDRRenderer.cpp line "));
    EXPECT_TRUE(stage.IsBound());
    hdr.InvalidateDeviceObjects();
    // Direct3D 9 refuses a reset while resources of the default pool are alive, so this shows that
    // the failed frame kept no reference.
    EXPECT_EQ(stage.Reset(), S_OK);
}

TEST_F(HDRRenderer, LetsGoOfTheTargetWhenTheDeviceIsLostInsideAFrame)
{
    ASSERT_EQ(hdr.RestoreDeviceObjects(stage), S_OK);
    hdr.StartRender();
    hdr.InvalidateDeviceObjects();
    ASSERT_EQ(stage.Reset(), S_OK);
    EXPECT_EQ(hdr.FinishRender(), S_OK);

    ASSERT_EQ(hdr.RestoreDeviceObjects(stage), S_OK);
    DrawFrame(Orange);
    EXPECT_TRUE(HasColour(stage.ReadTarget().At(3, 3), MappedOrange, 1e-4f));
}

TEST_F(HDRRenderer, LeavesTheTargetAloneAfterARestoreThatFailed)
{
    std::vector<standin::Faults> cases(5);
    cases[0].refusedFormats = {D3DFMT_A32B32G32R32F};
    cases[1].failingKinds = {standin::ObjectKind::Effect};
    cases[2].failingKinds = {standin::ObjectKind::VertexDeclaration};
    cases[3].failingCreationOf[standin::ObjectKind::Texture] = 2;
    cases[4].failingDisplayMode = true;

    const int objects = stage.Control().CountLiveObjects();
    for (const standin::Faults& faults : cases)
    {
        stage.Faults() = faults;
        EXPECT_TRUE(FAILED(hdr.RestoreDeviceObjects(stage)));
        // With no buffer to draw into, the frame goes straight to the stage and the orange arrives
        // unmapped: 128 / 255 instead of 0.73104.
        EXPECT_EQ(DrawFrame(Orange), S_OK);
        EXPECT_TRUE(HasColour(stage.ReadTarget().At(3, 3), {1, 128 / 255.0f, 0, 1}, 1e-6f));
        hdr.InvalidateDeviceObjects();
        EXPECT_EQ(stage.Control().CountLiveObjects(), objects);
    }
}

TEST_F(HDRRenderer, HasNoSurfaceForANullTexture)
{
    // Redirects the standard error descriptor itself, which also catches text that does not pass
    // through std::cerr, the stream that the fixture captures.
    testing::internal::CaptureStderr();
    EXPECT_EQ(OrvelHDRRenderer::GetRenderTargetSurface(nullptr), nullptr);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("RenderTarget from NULL texture!"));
}
