#include "Tests/StandIns/Quad.h"
#include "Tests/Support/CapturedOutput.h"

#include <d3dx9.h>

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
    for (int y = 0; y < image.height; ++y, text += '/')
        for (int x = 0; x < image.width; ++x)
            text += image.At(x, y).r > 0.5f ? '#' : '.';
    return text;
}

ScreenVertex At(float x, float y)
{
    return {x, y, 0, 1, 0, 0};
}

void Paint(const TestDevice& device, Pixel colour, float depth = 0)
{
    device->SetTexture(0, device.MakeTexture(1, 1, {colour}).get());
    EXPECT_EQ(DrawQuad(device, depth), D3D_OK);
}

TEST(Drawing, PrimitivesFollowTheTopLeftRuleAndAreCulledWhenAnticlockwise)
{
    const struct
    {
        D3DPRIMITIVETYPE type;
        UINT count;
        std::vector<ScreenVertex> vertices;
        const char* covered;
    } cases[] = {
        {D3DPT_TRIANGLELIST, 1, {At(0, 0), At(3, 0), At(3, 3)}, "###./.##./..#./..../"},
        {D3DPT_TRIANGLELIST, 1, {At(0, 3), At(0, 0), At(3, 3)}, "..../#.../##../..../"},
        {D3DPT_TRIANGLELIST, 1, {At(0, 0), At(3, 3), At(3, 0)}, "..../..../..../..../"},
        {D3DPT_TRIANGLEFAN, 2, {At(1, 0), At(4, 0), At(4, 2), At(1, 2)}, ".###/.###/..../..../"},
        {D3DPT_TRIANGLESTRIP, 2, {At(0, 1), At(2, 1), At(0, 4), At(2, 4)}, "..../##../##../##../"},
        {D3DPT_LINESTRIP, 2, {At(0, 1), At(2, 1), At(2, 3)}, "..../###./..#./..../"},
    };
    for (const auto& c : cases)
    {
        const TestDevice device(4, 4);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1, 0);
        EXPECT_EQ(DrawOnScreen(device, c.type, c.count, c.vertices), D3D_OK);
        EXPECT_EQ(Coverage(device), c.covered);
    }
}

TEST(Drawing, PixelCentresLieOnWholeCoordinates)
{
    const TestDevice device(4, 1);
    device.BindNewTarget(4, 1);
    device->SetTexture(0, device.MakeTexture(4, 1, {{0}, {1}, {2}, {3}}).get());
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);

    DrawQuad(device);
    EXPECT_NEAR(device.ReadTarget().At(2, 0).r, 2, 1e-4);
    DrawOnScreen(device, D3DPT_TRIANGLELIST, 1, {{0, 0, 0, 1, 0, 0}, {4, 0, 0, 1, 1, 0}, {0, 4, 0, 1, 0, 0}});
    EXPECT_NEAR(device.ReadTarget().At(2, 0).r, 1.5, 1e-4) << "without the half-pixel shift it falls between texels";
}

TEST(Drawing, TransformsAndTheViewportPlaceAVertex)
{
    const TestDevice device(6, 4);
    const D3DVIEWPORT9 viewport{2, 0, 4, 4, 0, 1};
    D3DXMATRIX world, view, projection;
    device->SetViewport(&viewport);
    device->SetTransform(D3DTS_WORLD, D3DXMatrixTranslation(&world, -1, 0, 0));
    device->SetTransform(D3DTS_VIEW, D3DXMatrixTranslation(&view, 0, 0, 2));
    device->SetTransform(D3DTS_PROJECTION, D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 1, 1, 10));
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1, 0);

    // At a distance of 2 a unit is a pixel, and the middle of the viewport is (4, 2).
    const float corners[][3] = {{-9, 1.5f, 0}, {1.5f, 1.5f, 0}, {1.5f, -0.5f, 0}, {-9, -0.5f, 0}};
    device->SetFVF(D3DFVF_XYZ);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, corners, sizeof corners[0]);
    EXPECT_EQ(Coverage(device), "....../..###./..###./....../");
}

TEST(Drawing, ClearKeepsToTheViewportUntilATargetIsBound)
{
    const TestDevice device(3, 2);
    const D3DVIEWPORT9 viewport{1, 0, 2, 1, 0, 1};
    device->SetViewport(&viewport);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x33FF6600, 1, 0);
    EXPECT_EQ(Coverage(device), ".##/.../");
    EXPECT_TRUE(IsNear(device.ReadTarget().At(1, 0), {1, 0.4f, 0, 0.2f}));

    device.BindNewTarget(2, 2);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1, 0);
    EXPECT_EQ(Coverage(device), "##/##/");
}

TEST(Drawing, BlendingIsUnclampedInFloatsAndCanTreatAlphaApart)
{
    const struct
    {
        D3DFORMAT format;
        BOOL separate;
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

TEST(Drawing, DepthTestAlphaTestAndWriteMaskKeepPixelsOut)
{
    const TestDevice device(8, 8);
    device.BindNewTarget(2, 2); // a larger depth buffer serves
    const auto red = [&] { return device.ReadTarget().At(1, 1).r; };
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1, 0);

    Paint(device, {1}, 1);
    EXPECT_EQ(red(), 1) << "the far plane passes";
    Paint(device, {2}, 0.5f);
    Paint(device, {3}, 0.6f);
    EXPECT_EQ(red(), 2);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    Paint(device, {4}, 0.1f);
    Paint(device, {5}, 0.4f);
    EXPECT_EQ(red(), 5);

    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    Paint(device, {6, 0, 0, 0});
    EXPECT_EQ(red(), 5);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_GREEN);
    Paint(device, {7, 7, 7, 1});
    EXPECT_TRUE(IsNear(device.ReadTarget().At(1, 1), {5, 7, 0, 0}));
}

TEST(Drawing, AStateThatCannotBeShownRefusesTheDrawAndSaysWhich)
{
    const auto render = [](D3DRENDERSTATETYPE state, DWORD value, DWORD initial)
    { return [=](IDirect3DDevice9* device, bool away) { device->SetRenderState(state, away ? value : initial); }; };
    const auto stage = [](DWORD unit, D3DTEXTURESTAGESTATETYPE state, DWORD value, DWORD initial)
    {
        return [=](IDirect3DDevice9* device, bool away)
        { device->SetTextureStageState(unit, state, away ? value : initial); };
    };
    const struct
    {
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
    };
    for (const auto& c : cases)
    {
        const TestDevice device(2, 2);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
        c.set(device, true);
        device->SetTexture(0, device.MakeTexture(1, 1, {{1, 1, 1, 1}}).get());
        const CapturedOutput errors(std::cerr);
        EXPECT_EQ(DrawQuad(device), D3DERR_INVALIDCALL) << c.name;
        const std::string text = errors.GetText();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_NE(text.find(c.name), std::string::npos) << text;
        EXPECT_EQ(device.ReadTarget().At(1, 1).r, 0) << c.name;

        c.set(device, false);
        EXPECT_EQ(DrawQuad(device), D3D_OK) << c.name;
        EXPECT_EQ(device.ReadTarget().At(1, 1).r, 1) << c.name;
    }
}

TEST(Drawing, TheFixedFunctionSelectsOrModulatesTheTextureAndTheDiffuseColour)
{
    // Pre-transformed vertices without a colour are white.
    const Pixel texel = {0.2f, 0.4f, 0.6f, 0.8f};
    const struct
    {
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
        std::fill_n(static_cast<D3DCOLOR*>(locked.pBits), 16 >> (2 * level), 0xFF000000u | 0xFFu << (8 * (2 - level)));
        texture->UnlockRect(level);
    }
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);

    const struct
    {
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
    device->SetScissorRect(&rect);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1, 0);
    EXPECT_EQ(Coverage(device), "###/###/");
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
    EXPECT_EQ(Coverage(device), "#../###/");
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    Paint(device, {1, 1, 1, 1});
    EXPECT_EQ(Coverage(device), ".##/.../");

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
    device.BindNewTarget(2, 2);
    RECT whole = {};
    device->GetScissorRect(&whole);
    EXPECT_EQ(std::vector<LONG>({whole.left, whole.top, whole.right, whole.bottom}), std::vector<LONG>({0, 0, 2, 2}));
    Paint(device, {1, 1, 1, 1});
    EXPECT_EQ(Coverage(device), "##/##/");

    const RECT upsideDown = {2, 0, 1, 1};
    EXPECT_EQ(device->SetScissorRect(&upsideDown), D3DERR_INVALIDCALL);
}

TEST(Drawing, AddressModesContinueATexture)
{
    const struct
    {
        D3DTEXTUREADDRESS mode;
        std::vector<float> row; // u from -1 to 2
    } cases[] = {
        {D3DTADDRESS_WRAP, {2, 3, 2, 3, 2, 3}},
        {D3DTADDRESS_MIRROR, {3, 2, 2, 3, 3, 2}},
        {D3DTADDRESS_CLAMP, {2, 2, 2, 3, 3, 3}},
        {D3DTADDRESS_BORDER, {0, 0, 2, 3, 0, 0}},
    };
    const TestDevice device(6, 1);
    device.BindNewTarget(6, 1);
    device->SetTexture(0, device.MakeTexture(2, 1, {{2}, {3}}).get());
    for (const auto& c : cases)
    {
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, c.mode);
        DrawQuad(device, 0, -1, 2);
        std::vector<float> row;
        for (const Pixel& pixel : device.ReadTarget().pixels)
            row.push_back(pixel.r);
        EXPECT_EQ(row, c.row) << c.mode;
    }
}

TEST(Drawing, GeneratedLevelsFollowEveryLockAndNeedAMipFilter)
{
    const TestDevice device(1, 1);
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(2, 2, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    const Held<IDirect3DTexture9> held(texture);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    device->SetTexture(0, texture);

    const auto shrink = [&](D3DCOLOR firstTexel)
    {
        D3DLOCKED_RECT locked;
        texture->LockRect(0, &locked, nullptr, 0);
        *static_cast<D3DCOLOR*>(locked.pBits) = firstTexel;
        texture->UnlockRect(0);
        DrawQuad(device, 0, -0.25f, 0.75f);
        return device.ReadTarget().At(0, 0);
    };
    EXPECT_TRUE(IsNear(shrink(0xFFCC0000), {0.8f, 0, 0, 1}, 0.005f));
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    EXPECT_TRUE(IsNear(shrink(0xFF0000CC), {0, 0, 0.2f, 0.25f}, 0.005f));
}

TEST(Drawing, WildVerticesDoNoHarm)
{
    constexpr float Infinity = std::numeric_limits<float>::infinity();
    const float values[] = {std::nanf(""), Infinity, -Infinity, 3e38f, -3e38f, 1e20f, 1e-40f, 0, 1, 5};
    std::vector<ScreenVertex> vertices;
    for (const float a : values)
        for (const float b : values)
            vertices.insert(vertices.end(),
                            {{a, b, 0.5f, 1, a, b}, {2, 1, a, b, 0, 0}, {1, 2, 0.5f, 1, b, a}, At(b, 3)});

    const TestDevice device(4, 4);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetTexture(0, device.MakeTexture(2, 1, {{}, {}}).get());
    for (const D3DPRIMITIVETYPE type : {D3DPT_TRIANGLESTRIP, D3DPT_LINESTRIP})
        EXPECT_EQ(DrawOnScreen(device, type, vertices.size() - 2, vertices), D3D_OK);
    Paint(device, {1});
    EXPECT_EQ(Coverage(device), "####/####/####/####/");
}

} // namespace
