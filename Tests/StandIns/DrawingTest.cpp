/*
 * Checks what the device draws by reading the target back: which pixels a primitive covers, where
 * a vertex lands, and how textures, filters, blending and the per-pixel tests make the colour. A
 * typical test sets states, draws through DrawQuad, DrawOnScreen or Paint, and compares text from
 * Coverage or pixels. Tables hold the cases: a loop either builds a new device for each one or
 * sets again what its cases change. Two tests belong together, one where draws are refused for a
 * state they read and one where such values pass because nothing reads them.
 */
#include "Tests/StandIns/Quad.h"
#include "Tests/Support/CapturedOutput.h"

#include <d3dx9.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <limits>

using namespace test;

namespace
{

/// The target as text: '#' where a pixel is red or white, and '/' after each row.
std::string Coverage(const TestDevice& device)
{
    const Image image = device.ReadTarget();
    std::string text;
    // The row separator is added in the loop's step, so it follows the last row too: a 2 by 2
    // target with a red upper row gives "##/../".
    for (int y = 0; y < image.height; ++y, text += '/')
        for (int x = 0; x < image.width; ++x)
            text += image.At(x, y).r > 0.5f ? '#' : '.';
    return text;
}

// A vertex for tests of coverage alone: depth 0 passes the default depth test, and equal texture
// coordinates make a bound texture give one colour throughout.
ScreenVertex At(float x, float y)
{
    return {x, y, 0, 1, 0, 0};
}

// Fills the target with one colour through a 1 by 1 texture, so the colour passes the same states
// as any textured draw and may lie outside 0 to 1. The holder lets the texture go at the end of
// its statement; the binding keeps it usable for the draw.
void Paint(const TestDevice& device, Pixel colour, float depth = 0)
{
    device->SetTexture(0, device.MakeTexture(1, 1, {colour}).get());
    EXPECT_EQ(DrawQuad(device, depth), D3D_OK);
}

// A pixel whose centre lies on an edge belongs to the triangle if that is a top or left edge. The
// first two cases share the diagonal from (0, 0) to (3, 3): it is a left edge of the first, which
// gets pixels (0, 0), (1, 1) and (2, 2), and a right edge of the second, which does not. Thus
// neighbours leave no gap and draw no pixel twice.
TEST(Drawing, PrimitivesFollowTheTopLeftRuleAndAreCulledWhenAnticlockwise)
{
    const struct
    {
        D3DPRIMITIVETYPE type;
        UINT count;
        std::vector<ScreenVertex> vertices;
        // The third case is the first with two vertices swapped, which turns it anticlockwise and
        // has it culled. Every second triangle of a strip winds the other way by nature and must
        // not be culled for that. A line leaves out its last pixel: (0, 0) to (2, 0) covers x = 0
        // and 1.
        const char* covered;
    } cases[] = {
        {D3DPT_TRIANGLELIST, 1, {At(0, 0), At(3, 0), At(3, 3)}, "###./.##./..#./..../"},
        {D3DPT_TRIANGLELIST, 1, {At(0, 3), At(0, 0), At(3, 3)}, "..../#.../##../..../"},
        {D3DPT_TRIANGLELIST, 1, {At(0, 0), At(3, 3), At(3, 0)}, "..../..../..../..../"},
        {D3DPT_TRIANGLEFAN, 2, {At(1, 0), At(4, 0), At(4, 2), At(1, 2)}, ".###/.###/..../..../"},
        {D3DPT_TRIANGLESTRIP, 2, {At(0, 1), At(2, 1), At(0, 4), At(2, 4)}, "..../##../##../##../"},
        {D3DPT_LINESTRIP, 2, {At(0, 1), At(2, 1), At(2, 3)}, "..../###./..#./..../"},
        {D3DPT_LINELIST, 2, {At(0, 0), At(2, 0), At(1, 3), At(4, 3)}, "##../..../..../.###/"},
        {D3DPT_POINTLIST, 2, {At(1, 1), At(3, 2)}, "..../.#../...#/..../"},
    };
    for (const auto& c : cases)
    {
        const TestDevice device(4, 4);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1, 0);
        EXPECT_EQ(DrawOnScreen(device, c.type, c.count, c.vertices), D3D_OK);
        EXPECT_EQ(Coverage(device), c.covered);
    }
}

// Tells the two conventions apart by linear filtering, which gives a whole number just where a
// pixel meets the middle of a texel.
TEST(Drawing, PixelCentresLieOnWholeCoordinates)
{
    const TestDevice device(4, 1);
    device.BindNewTarget(4, 1);
    device->SetTexture(0, device.MakeTexture(4, 1, {{0}, {1}, {2}, {3}}).get());
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);

    DrawQuad(device);
    // The texels 0 to 3 equal their own index, so reading 2 at pixel 2 means that the quad maps
    // texels onto pixels exactly.
    EXPECT_NEAR(device.ReadTarget().At(2, 0).r, 2, 1e-4);
    // Here u runs from 0 at x = 0 to 1 at x = 4. Pixel 2 has its centre at x = 2, so u is 0.5,
    // which is 0.5 * 4 - 0.5 = 1.5 in texels: halfway between texels 1 and 2.
    DrawOnScreen(device, D3DPT_TRIANGLELIST, 1, {{0, 0, 0, 1, 0, 0}, {4, 0, 0, 1, 1, 0}, {0, 4, 0, 1, 0, 0}});
    EXPECT_NEAR(device.ReadTarget().At(2, 0).r, 1.5, 1e-4) << "without the half-pixel shift it falls between texels";
}

TEST(Drawing, TransformsAndTheViewportPlaceAVertex)
{
    const TestDevice device(6, 4);
    const D3DVIEWPORT9 viewport{2, 0, 4, 4, 0, 1};
    D3DXMATRIX world, view, projection;
    device->SetViewport(&viewport);
    // D3DXMatrixTranslation returns the pointer to the matrix that it filled, so the result can be
    // passed straight on.
    device->SetTransform(D3DTS_WORLD, D3DXMatrixTranslation(&world, -1, 0, 0));
    // Moves the vertices from z = 0 to z = 2, between the near plane at 1 and the far plane at 10.
    device->SetTransform(D3DTS_VIEW, D3DXMatrixTranslation(&view, 0, 0, 2));
    device->SetTransform(D3DTS_PROJECTION, D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 1, 1, 10));
    // The vertices have no normals and no light is set, so lighting would turn them black and
    // Coverage would not see them.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1, 0);

    // At a distance of 2 a unit is a pixel, and the middle of the viewport is (4, 2).
    const float corners[][3] = {{-9, 1.5f, 0}, {1.5f, 1.5f, 0}, {1.5f, -0.5f, 0}, {-9, -0.5f, 0}};
    // The world matrix takes 1 from x, so the right edge lands at 4 + 0.5 = 4.5 and covers up to
    // pixel 4. The left edge at 4 - 10 = -6 is cut at the viewport's left side, pixel 2. The
    // heights 1.5 and -0.5 land at 0.5 and 2.5, which leaves rows 1 and 2.
    device->SetFVF(D3DFVF_XYZ);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, corners, sizeof corners[0]);
    EXPECT_EQ(Coverage(device), "....../..###./..###./....../");
}

TEST(Drawing, ClearKeepsToTheViewportUntilATargetIsBound)
{
    const TestDevice device(3, 2);
    const D3DVIEWPORT9 viewport{1, 0, 2, 1, 0, 1};
    device->SetViewport(&viewport);
    // The colour is in the order alpha, red, green, blue: 0x33 / 255 = 0.2 is the alpha and 0x66 /
    // 255 = 0.4 the green.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x33FF6600, 1, 0);
    EXPECT_EQ(Coverage(device), ".##/.../");
    EXPECT_TRUE(IsNear(device.ReadTarget().At(1, 0), {1, 0.4f, 0, 0.2f}));

    // Binding a target sets the viewport to the whole of it. With the old viewport the clear would
    // leave out the left column and the lower row.
    device.BindNewTarget(2, 2);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1, 0);
    EXPECT_EQ(Coverage(device), "##/##/");
}

// The destination is 0.8 throughout, and its factor is 1 - 0.25 = 0.75, so it adds 0.6. In floats
// red becomes 3 + 0.6 = 3.6 and blue -1 + 0.6 = -0.4. With separate factors the source alpha is
// multiplied by 0, which leaves 0.6 instead of 0.85.
TEST(Drawing, BlendingIsUnclampedInFloatsAndCanTreatAlphaApart)
{
    const struct
    {
        D3DFORMAT format;
        BOOL separate;
        // In the 8-bit format the source is clamped before the blend: blue is 0 + 0.6 = 0.6,
        // whereas clamping just the sum of -0.4 would give 0.
        Pixel expected;
    } cases[] = {
        {D3DFMT_A32B32G32R32F, FALSE, {3.6f, 0.85f, -0.4f, 0.85f}},
        {D3DFMT_A16B16G16R16F, TRUE, {3.6f, 0.85f, -0.4f, 0.6f}},
        {D3DFMT_A8R8G8B8, TRUE, {1, 0.85f, 0.6f, 0.6f}},
    };
    for (const auto& c : cases)
    {
        const TestDevice device(1, 1);
        device.BindNewTarget(1, 1, c.format);
        // Painted before blending is on, so this sets the destination as it is.
        Paint(device, {0.8f, 0.8f, 0.8f, 0.8f});
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, c.separate);
        device->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ZERO);
        device->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_INVSRCALPHA);
        Paint(device, {3, 0.25f, -1, 0.25f});
        EXPECT_TRUE(IsNear(device.ReadTarget().At(0, 0), c.expected, 0.005f)) << c.format;
    }
}

TEST(Drawing, EveryBlendFactorWeighsAsDirect3DSays)
{
    // Source (0.5, 0.25, 1, 0.25) over destination (0.2, 0.4, 0.6, 0.8), with the blend factor colour (1, 64, 0, 128)
    // / 255. The source alpha saturated is min(0.25, 1 - 0.8) for colour and 1 for alpha.
    const struct
    {
        // Where one factor is ZERO, the result is the other colour times its factor: DESTCOLOR
        // gives a red of 0.5 * 0.2 = 0.1. BOTHSRCALPHA weighs the source by 0.25 and the
        // destination by 0.75, so red is 0.125 + 0.15 = 0.275 although the destination's state
        // says ZERO.
        DWORD source, destination;
        Pixel expected;
    } cases[] = {
        {D3DBLEND_ZERO, D3DBLEND_ZERO, {0, 0, 0, 0}},
        {D3DBLEND_ONE, D3DBLEND_ZERO, {0.5f, 0.25f, 1, 0.25f}},
        {D3DBLEND_SRCCOLOR, D3DBLEND_ZERO, {0.25f, 0.0625f, 1, 0.0625f}},
        {D3DBLEND_INVSRCCOLOR, D3DBLEND_ZERO, {0.25f, 0.1875f, 0, 0.1875f}},
        {D3DBLEND_SRCALPHA, D3DBLEND_ZERO, {0.125f, 0.0625f, 0.25f, 0.0625f}},
        {D3DBLEND_INVSRCALPHA, D3DBLEND_ZERO, {0.375f, 0.1875f, 0.75f, 0.1875f}},
        {D3DBLEND_DESTALPHA, D3DBLEND_ZERO, {0.4f, 0.2f, 0.8f, 0.2f}},
        {D3DBLEND_INVDESTALPHA, D3DBLEND_ZERO, {0.1f, 0.05f, 0.2f, 0.05f}},
        {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, {0.1f, 0.1f, 0.6f, 0.2f}},
        {D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO, {0.4f, 0.15f, 0.4f, 0.05f}},
        {D3DBLEND_SRCALPHASAT, D3DBLEND_ZERO, {0.1f, 0.05f, 0.2f, 0.25f}},
        {D3DBLEND_BLENDFACTOR, D3DBLEND_ZERO, {0.5f, 0.0627f, 0, 0.1255f}},
        {D3DBLEND_INVBLENDFACTOR, D3DBLEND_ZERO, {0, 0.1873f, 1, 0.1245f}},
        {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, {0.1f, 0.3f, 0, 0.6f}},
        {D3DBLEND_ZERO, D3DBLEND_SRCALPHASAT, {0.04f, 0.08f, 0.12f, 0.8f}},
        {D3DBLEND_ZERO, D3DBLEND_BLENDFACTOR, {0.2f, 0.1004f, 0, 0.4016f}},
        {D3DBLEND_ZERO, D3DBLEND_INVBLENDFACTOR, {0, 0.2996f, 0.6f, 0.3984f}},
        // These two set the destination's factor too, whatever its state holds.
        {D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, {0.275f, 0.3625f, 0.7f, 0.6625f}},
        {D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ONE, {0.425f, 0.2875f, 0.9f, 0.3875f}},
    };
    const TestDevice device(1, 1);
    device.BindNewTarget(1, 1);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_BLENDFACTOR, 0x80FF4000);
    for (const auto& c : cases)
    {
        // Puts the destination back to (0.2, 0.4, 0.6, 0.8), since the case before has blended
        // into it.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xCC336699, 1, 0);
        device->SetRenderState(D3DRS_SRCBLEND, c.source);
        device->SetRenderState(D3DRS_DESTBLEND, c.destination);
        Paint(device, {0.5f, 0.25f, 1, 0.25f});
        EXPECT_TRUE(IsNear(device.ReadTarget().At(0, 0), c.expected, 0.002f)) << c.source << ", " << c.destination;
    }
}

TEST(Drawing, DepthTestAlphaTestAndWriteMaskKeepPixelsOut)
{
    // The device's own depth buffer is 8 by 8 and stays bound when the 2 by 2 target replaces the
    // back buffer.
    const TestDevice device(8, 8);
    device.BindNewTarget(2, 2); // a larger depth buffer serves
    const auto red = [&] { return device.ReadTarget().At(1, 1).r; };
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1, 0);

    // The values of red number the paints, so the one that is read back names the last paint that
    // got through. Depth 1 equals the cleared depth and passes because the default comparison is
    // less or equal.
    Paint(device, {1}, 1);
    EXPECT_EQ(red(), 1) << "the far plane passes";
    Paint(device, {2}, 0.5f);
    // 0.6 lies behind the 0.5 that the paint before it wrote, so this one is kept out.
    Paint(device, {3}, 0.6f);
    EXPECT_EQ(red(), 2);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    Paint(device, {4}, 0.1f);
    // 0.4 passes because the buffer still holds 0.5. Had the paint at 0.1 been written to it, this
    // one would fail.
    Paint(device, {5}, 0.4f);
    EXPECT_EQ(red(), 5);

    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    // An alpha of 0 is not greater than the default reference of 0, so the pixel is dropped
    // although its depth passes.
    Paint(device, {6, 0, 0, 0});
    EXPECT_EQ(red(), 5);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_GREEN);
    Paint(device, {7, 7, 7, 1});
    // The mask lets just green through. Red 5 and the alpha of 0 are left from the paint of {5},
    // whose other channels are 0.
    EXPECT_TRUE(IsNear(device.ReadTarget().At(1, 1), {5, 7, 0, 0}));
}

TEST(Drawing, AStateThatCannotBeShownRefusesTheDrawAndSaysWhich)
{
    // These helpers return a setter that puts the state on the tested value when away is true and
    // back on its initial one when it is false. They capture by value because the setter outlives
    // the helper's parameters.
    const auto render = [](D3DRENDERSTATETYPE state, DWORD value, DWORD initial)
    { return [=](IDirect3DDevice9* device, bool away) { device->SetRenderState(state, away ? value : initial); }; };
    const auto stage = [](DWORD unit, D3DTEXTURESTAGESTATETYPE state, DWORD value, DWORD initial)
    {
        return [=](IDirect3DDevice9* device, bool away)
        { device->SetTextureStageState(unit, state, away ? value : initial); };
    };
    const auto sampler = [](D3DSAMPLERSTATETYPE state, DWORD value, DWORD initial)
    { return [=](IDirect3DDevice9* device, bool away) { device->SetSamplerState(0, state, away ? value : initial); }; };
    // A state that is read only while another is on.
    const auto under =
        [](std::vector<D3DRENDERSTATETYPE> switches, D3DRENDERSTATETYPE state, DWORD value, DWORD initial)
    {
        // The switches go on in both directions. Were they off after the way back, the second draw
        // would succeed without reading the state at all.
        return [=](IDirect3DDevice9* device, bool away)
        {
            for (const D3DRENDERSTATETYPE on : switches)
                device->SetRenderState(on, TRUE);
            device->SetRenderState(state, away ? value : initial);
        };
    };
    // Both switches are needed for the alpha factors and the alpha operation; the colour states
    // need just the first.
    const std::vector blending = {D3DRS_ALPHABLENDENABLE, D3DRS_SEPARATEALPHABLENDENABLE};
    const struct
    {
        // Text that the complaint must contain. Where it ends in a comma after the value, the
        // reason that follows is left open.
        const char* name;
        std::function<void(IDirect3DDevice9*, bool away)> set;
    } cases[] = {
        {"D3DRS_FOGENABLE", render(D3DRS_FOGENABLE, TRUE, FALSE)},
        {"D3DRS_CLIPPLANEENABLE", render(D3DRS_CLIPPLANEENABLE, 1, 0)},
        {"D3DRS_FILLMODE", render(D3DRS_FILLMODE, 2, D3DFILL_SOLID)}, // wireframe
        {"D3DRS_SHADEMODE", render(D3DRS_SHADEMODE, D3DSHADE_FLAT, D3DSHADE_GOURAUD)},
        {"D3DRS_WRAP0", render(D3DRS_WRAP0, 1, 0)},
        {"D3DRS_SRGBWRITEENABLE", render(D3DRS_SRGBWRITEENABLE, TRUE, FALSE)},
        {"D3DRS_STENCILENABLE", render(D3DRS_STENCILENABLE, TRUE, FALSE)},
        {"D3DRS_DEPTHBIAS", render(D3DRS_DEPTHBIAS, 0x3F000000, 0)}, // 0.5
        {"D3DRS_SLOPESCALEDEPTHBIAS", render(D3DRS_SLOPESCALEDEPTHBIAS, 0x3F800000, 0)},
        {"D3DSAMP_SRGBTEXTURE of sampler 0",
         [](IDirect3DDevice9* device, bool away) { device->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, away); }},
        {"D3DTSS_COLOROP of stage 0 is 7", stage(0, D3DTSS_COLOROP, 7, D3DTOP_MODULATE)}, // add the arguments
        {"D3DTSS_COLORARG1 of stage 0", stage(0, D3DTSS_COLORARG1, 3, D3DTA_TEXTURE)},    // the texture factor
        {"D3DTSS_TEXCOORDINDEX of stage 0", stage(0, D3DTSS_TEXCOORDINDEX, 1, 0)},
        {"D3DTSS_TEXTURETRANSFORMFLAGS of stage 0", stage(0, D3DTSS_TEXTURETRANSFORMFLAGS, 2, 0)},
        {"D3DTSS_RESULTARG of stage 0", stage(0, D3DTSS_RESULTARG, 5, D3DTA_CURRENT)}, // the temporary register
        {"D3DTSS_COLOROP of stage 1", stage(1, D3DTSS_COLOROP, D3DTOP_MODULATE, D3DTOP_DISABLE)},
        // Values that a draw reads, which Direct3D defines but OpenGL cannot show, or which Direct3D does not define.
        {"D3DRS_SRCBLEND is 16, which the device cannot draw with.",
         under(blending, D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR2, D3DBLEND_ONE)},
        {"D3DRS_DESTBLENDALPHA is 17, which the device cannot draw with.",
         under(blending, D3DRS_DESTBLENDALPHA, D3DBLEND_INVSRCCOLOR2, D3DBLEND_ZERO)},
        {"D3DRS_DESTBLEND is 12, which Direct3D 9 does not define for it.",
         under(blending, D3DRS_DESTBLEND, D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO)},
        {"D3DRS_SRCBLENDALPHA is 0, which Direct3D 9 does not define for it.",
         under(blending, D3DRS_SRCBLENDALPHA, 0, D3DBLEND_ONE)},
        {"D3DRS_DESTBLEND is 18,", under(blending, D3DRS_DESTBLEND, 18, D3DBLEND_ZERO)},
        {"D3DRS_BLENDOP is 6,", under(blending, D3DRS_BLENDOP, 6, D3DBLENDOP_ADD)},
        {"D3DRS_BLENDOPALPHA is 0,", under(blending, D3DRS_BLENDOPALPHA, 0, D3DBLENDOP_ADD)},
        {"D3DRS_ZENABLE is 2, which the device cannot draw with.", render(D3DRS_ZENABLE, D3DZB_USEW, D3DZB_TRUE)},
        {"D3DRS_ZFUNC is 0, which Direct3D 9 does not define for it.", render(D3DRS_ZFUNC, 0, D3DCMP_LESSEQUAL)},
        {"D3DRS_ALPHAFUNC is 9,", under({D3DRS_ALPHATESTENABLE}, D3DRS_ALPHAFUNC, 9, D3DCMP_ALWAYS)},
        {"D3DRS_CULLMODE is 4,", render(D3DRS_CULLMODE, 4, D3DCULL_CCW)},
        {"D3DSAMP_ADDRESSU of sampler 0 is 6, which Direct3D 9 does not define for it.",
         sampler(D3DSAMP_ADDRESSU, 6, D3DTADDRESS_WRAP)},
        {"D3DSAMP_ADDRESSV of sampler 0 is 0,", sampler(D3DSAMP_ADDRESSV, 0, D3DTADDRESS_WRAP)},
        {"D3DSAMP_MAGFILTER of sampler 0 is 0, which Direct3D 9 does not define for it.", // for mip levels alone
         sampler(D3DSAMP_MAGFILTER, D3DTEXF_NONE, D3DTEXF_POINT)},
        {"D3DSAMP_MINFILTER of sampler 0 is 4,", sampler(D3DSAMP_MINFILTER, 4, D3DTEXF_POINT)},
        {"D3DSAMP_MAGFILTER of sampler 0 is 6, which the device cannot draw with.",
         sampler(D3DSAMP_MAGFILTER, D3DTEXF_PYRAMIDALQUAD, D3DTEXF_POINT)},
        {"D3DSAMP_MINFILTER of sampler 0 is 7,", sampler(D3DSAMP_MINFILTER, D3DTEXF_GAUSSIANQUAD, D3DTEXF_POINT)},
        {"D3DSAMP_MAGFILTER of sampler 0 is 8,", sampler(D3DSAMP_MAGFILTER, D3DTEXF_CONVOLUTIONMONO, D3DTEXF_POINT)},
        {"D3DSAMP_MAXANISOTROPY of sampler 0 is 0, which Direct3D 9 does not define for it.",
         [](IDirect3DDevice9* device, bool away)
         {
             // The maximum anisotropy is read only with an anisotropic filter, so the filter is
             // set in both directions and the value alone decides between refusal and success.
             device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
             device->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, away ? 0 : 1);
         }},
    };
    for (const auto& c : cases)
    {
        const TestDevice device(2, 2);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
        c.set(device, true);
        device->SetTexture(0, device.MakeTexture(1, 1, {{1, 1, 1, 1}}).get());
        // Capturing starts after the state is set, so the line that is found comes from the draw
        // and not from the call that set the state.
        const CapturedOutput errors(std::cerr);
        EXPECT_EQ(DrawQuad(device), D3DERR_INVALIDCALL) << c.name;
        const std::string text = errors.GetText();
        // One line break means one complaint: a refused draw names a single state and does not
        // repeat itself.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_NE(text.find(c.name), std::string::npos) << text;
        // The white texture would have made red 1, so 0 shows that the refused draw left the
        // cleared target alone.
        EXPECT_EQ(device.ReadTarget().At(1, 1).r, 0) << c.name;

        // Setting the one state back must be enough for the same device to draw, so the refusal
        // has no lasting effect and nothing else in the setup caused it.
        c.set(device, false);
        EXPECT_EQ(DrawQuad(device), D3D_OK) << c.name;
        EXPECT_EQ(device.ReadTarget().At(1, 1).r, 1) << c.name;
    }
}

TEST(Drawing, ValuesOfStatesThatADrawDoesNotReadDoNotStopIt)
{
    using States = std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>>;
    // Takes a list, since some cases need a switch and several values set together, in the order
    // given.
    const auto render = [](States states)
    {
        return [=](IDirect3DDevice9* device)
        {
            for (const auto& [state, value] : states)
                device->SetRenderState(state, value);
        };
    };
    const auto sampler = [](D3DSAMPLERSTATETYPE state, DWORD value)
    { return [=](IDirect3DDevice9* device) { device->SetSamplerState(0, state, value); }; };
    const struct
    {
        const char* name;
        std::function<void(IDirect3DDevice9*)> leave;
        // Cases that leave this out are drawn as a quad; the culling case alone names another
        // type, because lines are not culled.
        D3DPRIMITIVETYPE type = D3DPT_TRIANGLEFAN;
    } cases[] = {
        {"culling of lines", render({{D3DRS_CULLMODE, 0}}), D3DPT_LINESTRIP},
        {"blending off", render({{D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR2},
                                 {D3DRS_DESTBLEND, 0},
                                 {D3DRS_BLENDOP, 0},
                                 {D3DRS_SEPARATEALPHABLENDENABLE, TRUE},
                                 {D3DRS_SRCBLENDALPHA, 99},
                                 {D3DRS_DESTBLENDALPHA, D3DBLEND_BOTHSRCALPHA},
                                 {D3DRS_BLENDOPALPHA, 9}})},
        {"separate alpha blending off", render({{D3DRS_ALPHABLENDENABLE, TRUE},
                                                {D3DRS_SRCBLENDALPHA, 0},
                                                {D3DRS_DESTBLENDALPHA, D3DBLEND_INVSRCCOLOR2},
                                                {D3DRS_BLENDOPALPHA, 0}})},
        {"a source factor that sets both",
         render({{D3DRS_ALPHABLENDENABLE, TRUE}, {D3DRS_SRCBLEND, D3DBLEND_BOTHSRCALPHA}, {D3DRS_DESTBLEND, 0}})},
        {"the maximum, which takes no factors", render({{D3DRS_ALPHABLENDENABLE, TRUE},
                                                        {D3DRS_BLENDOP, D3DBLENDOP_MAX},
                                                        {D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR2},
                                                        {D3DRS_DESTBLEND, 0}})},
        {"the depth test off", render({{D3DRS_ZENABLE, D3DZB_FALSE}, {D3DRS_ZFUNC, 0}})},
        {"no depth buffer",
         [](IDirect3DDevice9* device)
         {
             // Takes the depth buffer away while D3DRS_ZENABLE asks for a depth test. With nothing
             // to test against, neither the kind of test nor the comparison is read.
             device->SetDepthStencilSurface(nullptr);
             device->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);
             device->SetRenderState(D3DRS_ZFUNC, 9);
         }},
        {"the alpha test off", render({{D3DRS_ALPHAFUNC, 0}})},
        {"W addressing of a flat texture", sampler(D3DSAMP_ADDRESSW, D3DTADDRESS_MIRRORONCE + 1)},
        {"the mip filter of a texture of one level", sampler(D3DSAMP_MIPFILTER, D3DTEXF_GAUSSIANQUAD)},
        {"anisotropy without an anisotropic filter", sampler(D3DSAMP_MAXANISOTROPY, 0)},
    };
    // An alpha of 1 makes the texel come through the blending cases unchanged: BOTHSRCALPHA weighs
    // it by 1 and the destination by 0, and the maximum with a cleared target of 0 is the texel
    // itself.
    const Pixel texel = {0.2f, 0.4f, 0.6f, 1};
    for (const auto& c : cases)
    {
        const TestDevice device(2, 2);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
        c.leave(device);
        device->SetTexture(0, device.MakeTexture(1, 1, {texel}).get());
        // The line from (0, 1) to (2, 1) covers pixels 0 and 1 of row 1, so pixel (1, 1), which is
        // checked below, is hit by the line as well as by the quad.
        const HRESULT drawn =
            c.type == D3DPT_LINESTRIP ? DrawOnScreen(device, c.type, 1, {At(0, 1), At(2, 1)}) : DrawQuad(device);
        EXPECT_EQ(drawn, D3D_OK) << c.name;
        EXPECT_TRUE(IsNear(device.ReadTarget().At(1, 1), texel, 0.003f)) << c.name;
    }
}

TEST(Drawing, TheFixedFunctionSelectsOrModulatesTheTextureAndTheDiffuseColour)
{
    // Pre-transformed vertices without a colour are white.
    const Pixel texel = {0.2f, 0.4f, 0.6f, 0.8f};
    const struct
    {
        // In stage 0 the current colour is the diffuse one, here white, so modulating by it leaves
        // the texel. Modulating the texture by itself squares it: 0.2 * 0.2 = 0.04, 0.4 * 0.4 =
        // 0.16 and 0.6 * 0.6 = 0.36. Colour and alpha have operations of their own, so the third
        // case takes white from the diffuse colour and 0.8 from the texture.
        DWORD colourOperation, colourArgument2, alphaOperation;
        Pixel expected;
    } cases[] = {
        {D3DTOP_MODULATE, D3DTA_CURRENT, D3DTOP_SELECTARG1, texel},
        {D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTOP_SELECTARG1, texel},
        {D3DTOP_SELECTARG2, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, {1, 1, 1, 0.8f}},
        {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTOP_MODULATE, {0.04f, 0.16f, 0.36f, 0.8f}},
        {D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTOP_SELECTARG2, {0.2f, 0.4f, 0.6f, 1}},
        {D3DTOP_DISABLE, D3DTA_CURRENT, D3DTOP_DISABLE, {1, 1, 1, 1}},
    };
    // One device serves all cases, since each sets all three states that vary. The other arguments
    // keep their defaults: the texture first and, for alpha, the current colour second.
    const TestDevice device(1, 1);
    device->SetTexture(0, device.MakeTexture(1, 1, {texel}).get());
    for (const auto& c : cases)
    {
        device->SetTextureStageState(0, D3DTSS_COLOROP, c.colourOperation);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, c.colourArgument2);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOperation);
        EXPECT_EQ(DrawQuad(device), D3D_OK);
        EXPECT_TRUE(IsNear(device.ReadTarget().At(0, 0), c.expected, 0.003f))
            << c.colourOperation << ", " << c.alphaOperation;
    }
}

TEST(Drawing, TheMostDetailedLevelAndTheBiasChooseTheLevelThatIsRead)
{
    // Level 0 is red, level 1 green and level 2 blue; the quad shows level 0 at its own size.
    const TestDevice device(4, 4);
    device.BindNewTarget(4, 4);
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(4, 4, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    const Held<IDirect3DTexture9> held(texture);
    for (UINT level = 0; level < 3; ++level)
    {
        D3DLOCKED_RECT locked;
        texture->LockRect(level, &locked, nullptr, 0);
        // The levels hold 16, 4 and 1 texels, which is 16 shifted right by 0, 2 and 4. The shift
        // of 0xFF by 16, 8 or 0 bits gives opaque red, green or blue. Filling them in one run
        // counts on rows without padding.
        std::fill_n(static_cast<D3DCOLOR*>(locked.pBits), 16 >> (2 * level), 0xFF000000u | 0xFFu << (8 * (2 - level)));
        texture->UnlockRect(level);
    }
    device->SetTexture(0, texture);
    // Without a mip filter the bias could not move the draw to another level.
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);

    const struct
    {
        // The bias is a float whose bits are passed in a DWORD. A bias of 2 takes the quad from
        // level 0 to level 2. A most detailed level of 5 lies past the last one, and the draw then
        // reads level 2, the smallest there is.
        DWORD mostDetailed, bias;
        Pixel expected;
    } cases[] = {
        {0, 0, {1, 0, 0, 1}}, {1, 0, {0, 1, 0, 1}}, {0, 0x40000000 /* 2.0f */, {0, 0, 1, 1}}, {5, 0, {0, 0, 1, 1}}};
    for (const auto& c : cases)
    {
        device->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, c.mostDetailed);
        device->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, c.bias);
        EXPECT_EQ(DrawQuad(device), D3D_OK);
        EXPECT_TRUE(IsNear(device.ReadTarget().At(1, 2), c.expected)) << c.mostDetailed << ", " << c.bias;
    }
}

TEST(Drawing, TheScissorTestCropsDrawsAndClearsUntilATargetIsBound)
{
    const TestDevice device(3, 2);
    const RECT rect = {1, 0, 3, 1};
    // Setting the rectangle does not switch the test on, so the clear that follows still reaches
    // all six pixels.
    device->SetScissorRect(&rect);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1, 0);
    EXPECT_EQ(Coverage(device), "###/###/");
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    // Right and bottom are exclusive: the rectangle from (1, 0) to (3, 1) holds pixels 1 and 2 of
    // the upper row, and these alone are cleared.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
    EXPECT_EQ(Coverage(device), "#../###/");
    // The test has to be off for a moment so that the clear wipes the whole target; the paint then
    // shows its crop on a clean background.
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    Paint(device, {1, 1, 1, 1});
    EXPECT_EQ(Coverage(device), ".##/.../");

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
    // Binding the target sets the rectangle to all of it but leaves the scissor test on, so the
    // paint below covers four pixels with the test still in force.
    device.BindNewTarget(2, 2);
    RECT whole = {};
    device->GetScissorRect(&whole);
    EXPECT_EQ(std::vector<LONG>({whole.left, whole.top, whole.right, whole.bottom}), std::vector<LONG>({0, 0, 2, 2}));
    Paint(device, {1, 1, 1, 1});
    EXPECT_EQ(Coverage(device), "##/##/");

    // Left is 2 and right is 1, so the rectangle has a negative width and is refused.
    const RECT upsideDown = {2, 0, 1, 1};
    EXPECT_EQ(device->SetScissorRect(&upsideDown), D3DERR_INVALIDCALL);
}

TEST(Drawing, AddressModesContinueATextureAlongUAndAVolumeAlongW)
{
    const struct
    {
        D3DTEXTUREADDRESS mode;
        // Six pixels over a range of 3 step by half a texture, which is one texel of the two.
        // MIRROR turns each neighbouring copy around: 3 2, 2 3, 3 2. MIRRORONCE does so just
        // between -1 and 0 and repeats the last texel from 1 on. BORDER gives the default border
        // colour, 0.
        std::vector<float> row; // from -1 to 2
    } cases[] = {
        {D3DTADDRESS_WRAP, {2, 3, 2, 3, 2, 3}},       {D3DTADDRESS_MIRROR, {3, 2, 2, 3, 3, 2}},
        {D3DTADDRESS_CLAMP, {2, 2, 2, 3, 3, 3}},      {D3DTADDRESS_BORDER, {0, 0, 2, 3, 0, 0}},
        {D3DTADDRESS_MIRRORONCE, {3, 2, 2, 3, 3, 3}},
    };
    const TestDevice device(6, 1);
    device.BindNewTarget(6, 1);
    const auto flat = device.MakeTexture(2, 1, {{2}, {3}});
    const auto volume = device.MakeVolume(1, 1, 2, {{2}, {3}});
    // The pixel shader puts the quad's horizontal texture coordinate into w and holds u and v at
    // 0.5, so the same quad walks through the two slices of the volume.
    constexpr char AlongW[] = R"(
sampler3D volume : register(s0);
float4 AlongW(float2 place : TEXCOORD0) : COLOR { return tex3D(volume, float3(0.5, 0.5, place.x)); }
technique alongW { pass { PixelShader = compile ps_2_0 AlongW(); } }
)";
    ID3DXEffect* effect = nullptr;
    // The length leaves out the terminating zero of the array, as the compiler is given the text
    // alone.
    ASSERT_EQ(D3DXCreateEffect(device, AlongW, sizeof AlongW - 1, nullptr, nullptr, 0, nullptr, &effect, nullptr),
              D3D_OK);
    const Held<ID3DXEffect> heldEffect(effect);

    // Draws with the states of the moment and returns the reds of the only row. Depth 0 is
    // followed by the range of u, from -1 to 2.
    const auto row = [&]
    {
        DrawQuad(device, 0, -1, 2);
        std::vector<float> red;
        for (const Pixel& pixel : device.ReadTarget().pixels)
            red.push_back(pixel.r);
        return red;
    };
    for (const auto& c : cases)
    {
        device->SetTexture(0, flat.get());
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, c.mode);
        EXPECT_EQ(row(), c.row) << c.mode << " along u";

        // Puts u back to wrapping, so that w alone carries the mode in the second half. The w mode
        // stays set for the next case, where the flat texture does not read it.
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSW, c.mode);
        device->SetTexture(0, volume.get());
        UINT passes = 0;
        // The pixel shader applies between BeginPass and EndPass, so the draw in row() has to
        // happen there. Ending the pass and the effect lets the next flat texture go through the
        // fixed function again.
        effect->Begin(&passes, 0);
        effect->BeginPass(0);
        EXPECT_EQ(row(), c.row) << c.mode << " along w";
        effect->EndPass();
        effect->End();
    }
}

TEST(Drawing, FiltersMagnifyMinifyAndBlendMipLevels)
{
    // Magnified: two texels 2 and 3 over four pixels. Minified: rows of 0 to 3 over two pixels, from a quarter texel
    // on. Mip levels: (2, 3) and 5 on one pixel, with a bias of -0.25 to the level 1 that fits. Anisotropic filtering
    // up to the default maximum anisotropy of 1 is linear.
    const struct
    {
        D3DSAMPLERSTATETYPE state;
        DWORD value;
        std::vector<float> row; ///< empty where the draw is refused
    } cases[] = {
        {D3DSAMP_MAGFILTER, D3DTEXF_POINT, {2, 2, 3, 3}},
        {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR, {2, 2.25f, 2.75f, 3}},
        {D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC, {2, 2.25f, 2.75f, 3}},
        {D3DSAMP_MINFILTER, D3DTEXF_POINT, {1, 3}},
        {D3DSAMP_MINFILTER, D3DTEXF_LINEAR, {0.75f, 2.75f}},
        {D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC, {0.75f, 2.75f}},
        {D3DSAMP_MIPFILTER, D3DTEXF_NONE, {2.5f}},
        {D3DSAMP_MIPFILTER, D3DTEXF_POINT, {5}},
        {D3DSAMP_MIPFILTER, D3DTEXF_LINEAR, {4.375f}},
        {D3DSAMP_MIPFILTER, D3DTEXF_ANISOTROPIC, {}}, // no filter between levels
    };
    for (const auto& c : cases)
    {
        // The width of the target decides which filter is used: 2 texels on 4 pixels are
        // magnified, 4 on 2 are minified, and 2 on 1 ask for level 1.
        const UINT width = c.state == D3DSAMP_MAGFILTER ? 4 : c.state == D3DSAMP_MINFILTER ? 2 : 1;
        const TestDevice device(width, width);
        // The 4 by 4 texture gets a target of 2 by 2, so that it shrinks by half in both
        // directions.
        device.BindNewTarget(width, width == 2 ? 2 : 1);
        IDirect3DTexture9* texture = nullptr;
        float from = 0;
        // release() hands the reference to the plain pointer, so that held can own the texture
        // below whichever branch made it.
        if (c.state == D3DSAMP_MAGFILTER)
            texture = device.MakeTexture(2, 1, {{2}, {3}}).release();
        if (c.state == D3DSAMP_MINFILTER)
        {
            const std::vector<Pixel> row = {{0}, {1}, {2}, {3}};
            std::vector<Pixel> texels;
            // Four equal rows, so the result depends on u alone.
            for (int y = 0; y < 4; ++y)
                texels.insert(texels.end(), row.begin(), row.end());
            texture = device.MakeTexture(4, 4, texels).release();
            // 0.0625 is a quarter of a texel. Pixel 0 then samples at u = 0.0625 + 0.25 = 0.3125,
            // which is 1.25 texels: point filtering takes texel 1, and linear filtering gives 1.25
            // - 0.5 = 0.75. Without the shift the sample would lie on the border between two
            // texels, where point filtering could go either way.
            from = 0.0625f;
        }
        if (c.state == D3DSAMP_MIPFILTER)
        {
            device->CreateTexture(2, 1, 2, 0, D3DFMT_A32B32G32R32F, D3DPOOL_MANAGED, &texture, nullptr);
            // The format has four floats for each texel, the layout of Pixel, so the texels can be
            // copied as they are.
            for (const auto& [level, texels] : {std::pair{0u, std::vector<Pixel>{{2}, {3}}}, {1u, {{5}}}})
            {
                D3DLOCKED_RECT locked;
                texture->LockRect(level, &locked, nullptr, 0);
                std::copy(texels.begin(), texels.end(), static_cast<Pixel*>(locked.pBits));
                texture->UnlockRect(level);
            }
            // Within a level the mip cases filter linearly, so level 0 gives the mean of 2 and 3.
            // The level is 1 - 0.25 = 0.75, and blending the two levels gives 0.25 * 2.5 + 0.75 *
            // 5 = 4.375; the point filter takes the nearer level 1.
            device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
            device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
            device->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, 0xBE800000); // -0.25f
        }
        const Held<IDirect3DTexture9> held(texture);
        device->SetTexture(0, texture);
        // With wrapping, the linear filter would mix the opposite edge into the outer pixels: the
        // first magnified one would be 2.25 instead of 2.
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        device->SetSamplerState(0, c.state, c.value);

        // Takes in the complaint of the refused case, which would otherwise land in the output of
        // the test run.
        const CapturedOutput errors(std::cerr);
        EXPECT_EQ(DrawQuad(device, 0, from, from + 1), c.row.empty() ? D3DERR_INVALIDCALL : D3D_OK);
        const Image image = device.ReadTarget();
        std::vector<float> row;
        // A refused draw leaves row empty, which matches the empty expectation.
        for (int x = 0; x < image.width && !c.row.empty(); ++x)
            row.push_back(image.At(x, 0).r);
        EXPECT_THAT(row, testing::Pointwise(testing::FloatNear(1e-3f), c.row)) << c.state << " " << c.value;
    }
}

TEST(Drawing, GeneratedLevelsFollowEveryLockAndNeedAMipFilter)
{
    const TestDevice device(1, 1);
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(2, 2, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    const Held<IDirect3DTexture9> held(texture);
    // The generated levels are not counted: the texture reports the one level that can be locked.
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    device->SetTexture(0, texture);

    // Writes the first of the four texels, draws the texture at half its size and returns the
    // pixel. The range from -0.25 to 0.75 puts the sample at u = 0.25, the middle of that first
    // texel.
    const auto shrink = [&](D3DCOLOR firstTexel)
    {
        D3DLOCKED_RECT locked;
        texture->LockRect(0, &locked, nullptr, 0);
        *static_cast<D3DCOLOR*>(locked.pBits) = firstTexel;
        texture->UnlockRect(0);
        DrawQuad(device, 0, -0.25f, 0.75f);
        return device.ReadTarget().At(0, 0);
    };
    // Without a mip filter level 0 is read, so the texel comes back as written: 0xCC / 255 = 0.8.
    EXPECT_TRUE(IsNear(shrink(0xFFCC0000), {0.8f, 0, 0, 1}, 0.005f));
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    // Now level 1 is read, the mean of one blue texel and three that are 0: 0.8 / 4 = 0.2 and an
    // alpha of 1 / 4 = 0.25. No red is left, so the level was made anew after the second lock.
    EXPECT_TRUE(IsNear(shrink(0xFF0000CC), {0, 0, 0.2f, 0.25f}, 0.005f));
}

TEST(Drawing, WildVerticesDoNoHarm)
{
    constexpr float Infinity = std::numeric_limits<float>::infinity();
    // Not a number, the infinities, values near the largest float, one that overflows when
    // squared, one below the smallest normal float, and ordinary ones to mix with them.
    const float values[] = {std::nanf(""), Infinity, -Infinity, 3e38f, -3e38f, 1e20f, 1e-40f, 0, 1, 5};
    std::vector<ScreenVertex> vertices;
    // The 100 pairs give four vertices each, which put the values into position, depth with w, and
    // texture coordinates. Ordinary vertices in between make primitives that are wild in part.
    for (const float a : values)
        for (const float b : values)
            vertices.insert(vertices.end(),
                            {{a, b, 0.5f, 1, a, b}, {2, 1, a, b, 0, 0}, {1, 2, 0.5f, 1, b, a}, At(b, 3)});

    const TestDevice device(4, 4);
    // Without culling and the depth test no triangle is dropped for its winding or its depth, so
    // as many as possible reach the rasteriser.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetTexture(0, device.MakeTexture(2, 1, {{}, {}}).get());
    // A strip of 400 vertices holds 398 triangles; the same count keeps the line strip within its
    // 399 lines.
    for (const D3DPRIMITIVETYPE type : {D3DPT_TRIANGLESTRIP, D3DPT_LINESTRIP})
        EXPECT_EQ(DrawOnScreen(device, type, vertices.size() - 2, vertices), D3D_OK);
    // The wild draws may leave anything in the target. What counts is that the device still fills
    // all 16 pixels afterwards.
    Paint(device, {1});
    EXPECT_EQ(Coverage(device), "####/####/####/####/");
}

} // namespace
