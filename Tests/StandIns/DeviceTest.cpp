/*
 * Checks the device's rules for ownership, loss and reset, memory layout, refused calls and
 * injected faults. The fixture gives each test a fresh 4 by 4 device and helpers that create a
 * texture or a depth buffer. The tests call the Direct3D 9 interface and compare its results with
 * the counts of the control interface or with pixels read back. State carries on within a test, so
 * later expectations rest on the bindings and objects that earlier lines left.
 */
#include "Tests/StandIns/Quad.h"

#include <gmock/gmock.h>

#include <functional>

using namespace test;
using standin::ObjectKind;

namespace
{

class Device : public testing::Test
{
protected:
    // Keeps the new texture in the fixture, which lets go of the one before. created starts as
    // null, so texture ends up empty if a refused call leaves it alone.
    HRESULT Create(UINT size, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    {
        IDirect3DTexture9* created = nullptr;
        const HRESULT result = device->CreateTexture(size, size, levels, usage, format, pool, &created, nullptr);
        texture.reset(created);
        return result;
    }

    // 0 levels ask for the full chain, so this 4 by 4 texture has levels 0 to 2, which are 4, 2
    // and 1 texels wide.
    HRESULT CreateManaged(D3DFORMAT format = D3DFMT_A8R8G8B8) { return Create(4, 0, 0, format, D3DPOOL_MANAGED); }

    // The result is an empty holder, which tests as false, when the creation fails.
    Held<IDirect3DSurface9> MakeDepthBuffer(UINT size)
    {
        IDirect3DSurface9* surface = nullptr;
        device->CreateDepthStencilSurface(size, size, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, TRUE, &surface, nullptr);
        return Held<IDirect3DSurface9>(surface);
    }

    TestDevice device{4, 4};
    // Declared after device and so destroyed before it: the texture is released while its device
    // still exists.
    Held<IDirect3DTexture9> texture;
};

TEST_F(Device, ASurfaceHoldsItsTextureAndABindingKeepsItUsable)
{
    texture = device.MakeTexture(1, 1, {{1, 0, 1, 1}});
    IDirect3DSurface9* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    device->SetTexture(0, texture.get());
    // release() gives up the holder without dropping its reference, so Release drops it just once.
    // The 1 that remains is the surface's; the binding adds nothing to the count.
    EXPECT_EQ(texture.release()->Release(), 1u);
    EXPECT_EQ(device.Control().CountLiveObjects(ObjectKind::Texture), 1);
    EXPECT_EQ(surface->Release(), 0u);
    EXPECT_EQ(device.Control().CountLiveObjects(), 0);

    DrawQuad(device);
    EXPECT_TRUE(IsNear(device.ReadTarget().At(3, 3), {1, 0, 1, 1}));
    EXPECT_EQ(device.Control().CountDraws(), 1);
}

TEST_F(Device, AnObjectHoldsItsDevice)
{
    IDirect3DDevice9* other = standin::CreateDevice(2, 2);
    IDirect3DSurface9* backBuffer = nullptr;
    other->GetRenderTarget(0, &backBuffer);
    EXPECT_EQ(device->SetRenderTarget(0, backBuffer), D3DERR_INVALIDCALL);
    // The 1 that remains is the back buffer's, which keeps the device alive for ReadBack. That is
    // why the back buffer is released last.
    EXPECT_EQ(other->Release(), 1u);
    EXPECT_EQ(standin::ReadBack(backBuffer).width, 2);
    backBuffer->Release();
}

TEST_F(Device, AResetFailsWhileAnythingOfTheDefaultPoolIsHeld)
{
    IDirect3DSurface9* surface = nullptr;
    // Each holder returns a reference that held takes over. The comma expressions fill surface
    // first and then return it. In the second one the texture's own holder is gone when the lambda
    // returns, so the surface alone keeps the texture.
    const std::function<IUnknown*()> holders[] = {
        [&] { return device.BindNewTarget(2, 2).release(); },
        [&] { return device.BindNewTarget(2, 2)->GetSurfaceLevel(0, &surface), surface; },
        [&] { return device->GetRenderTarget(0, &surface), surface; },
        [&] { return device->GetDepthStencilSurface(&surface), surface; },
        [&] { return MakeDepthBuffer(2).release(); },
    };
    for (const auto& hold : holders)
    {
        Held<IUnknown> held(hold());
        // A refused reset leaves the device waiting for one until the object is released and a
        // reset succeeds. A target that is merely bound does not stand in the way.
        EXPECT_EQ(device.Control().Reset(), D3DERR_INVALIDCALL);
        EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
        held.reset();
        EXPECT_EQ(device.Control().Reset(), D3D_OK);
        EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    }
}

TEST_F(Device, ALostOneDrawsNothingAndAResetKeepsOnlyManagedTextures)
{
    texture = device.MakeTexture(1, 1, {{1, 1, 0, 1}});
    device->SetTexture(0, texture.get());
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device.BindNewTarget(2, 2);
    device.Control().Lose();
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1, 0), D3D_OK);
    EXPECT_EQ(DrawQuad(device), D3D_OK);
    // On a lost device the clear and the draw report success, but neither reaches the target.
    EXPECT_TRUE(IsNear(device.ReadTarget().At(0, 0), {}));

    ASSERT_EQ(device.Control().Reset(), D3D_OK);
    // The reset brings back the initial state: culling is on, the 4 by 4 back buffer is the target
    // again, so pixel (3, 3) exists, and no texture is bound, so the quad is white.
    EXPECT_EQ(device.GetRenderState(D3DRS_CULLMODE), D3DCULL_CCW);
    DrawQuad(device);
    EXPECT_TRUE(IsNear(device.ReadTarget().At(3, 3), {1, 1, 1, 1}));
    EXPECT_TRUE(IsNear(standin::ReadBack(texture.get()).At(0, 0), {1, 1, 0, 1}));
}

TEST_F(Device, LocksGiveTheLayoutOfTheFormat)
{
    IDirect3DVolumeTexture9* volume = nullptr;
    device->CreateVolumeTexture(4, 6, 8, 0, 0, D3DFMT_A16B16G16R16F, D3DPOOL_MANAGED, &volume, nullptr);
    const Held<IDirect3DVolumeTexture9> held(volume);
    // The longest side, 8, halves to 4, 2 and 1, which makes four levels. Level 1 has 2 by 3 by 4
    // texels of 8 bytes.
    EXPECT_EQ(volume->GetLevelCount(), 4u);

    D3DLOCKED_BOX box;
    ASSERT_EQ(volume->LockBox(1, &box, nullptr, 0), D3D_OK);
    EXPECT_EQ(box.RowPitch, 2 * 8);
    EXPECT_EQ(box.SlicePitch, 2 * 3 * 8);
    const WORD halves[] = {0x3C00, 0xC000, 0x3800, 0x4200};
    // Texel (1, 2, 3) starts at 3 * 48 + 2 * 16 + 8 = 184 bytes. The halves are 1, -2, 0.5 and 3.
    std::memcpy(static_cast<char*>(box.pBits) + 3 * box.SlicePitch + 2 * box.RowPitch + 8, halves, sizeof halves);
    volume->UnlockBox(1);
    EXPECT_TRUE(IsNear(standin::ReadBack(volume, 1).At(1, 2, 3), {1, -2, 0.5f, 3}));
}

TEST_F(Device, RefusesTexturesAndLocksThatDirect3DRefuses)
{
    // In turn: no size, too large a size, a fourth level where 4 by 4 has three, no format, a
    // render target outside the default pool, and generated levels together with a second explicit
    // one.
    for (const HRESULT result : {
             Create(0, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED),
             Create(8193, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED),
             Create(4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED),
             Create(4, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED),
             Create(4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED),
             Create(4, 2, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED),
         })
        EXPECT_EQ(result, D3DERR_INVALIDCALL);

    D3DLOCKED_RECT locked;
    EXPECT_EQ(device.BindNewTarget(2, 2)->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    CreateManaged();
    EXPECT_EQ(texture->LockRect(3, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
}

TEST_F(Device, RefusesBindingsAndDrawsThatDirect3DRefuses)
{
    const float vertices[9] = {};
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 12), D3DERR_INVALIDCALL);
    EXPECT_THAT(device.Control().GetComplaints(), testing::ElementsAre(testing::HasSubstr("declaration")));
    device->SetFVF(D3DFVF_XYZ);
    // A stride of 8 bytes is less than the 12 that a position of three floats takes.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 8), D3DERR_INVALIDCALL);
    // 1u - 2 wraps to 4294967295 triangles. The strip would need two vertices more than that,
    // which wraps again to 1, so a check of the vertex count alone could take the call for a tiny
    // one.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 1u - 2, vertices, 12), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(7), 1, vertices, 12), D3DERR_INVALIDCALL);

    IDirect3DSurface9* surface = nullptr;
    CreateManaged();
    texture->GetSurfaceLevel(0, &surface);
    EXPECT_EQ(device->SetRenderTarget(0, surface), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetDepthStencilSurface(surface), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    surface->Release();

    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    device->SetTexture(0, texture.get());
    EXPECT_EQ(DrawQuad(device), D3DERR_INVALIDCALL);
    // The texture is also the current render target, and a draw may not read what it writes.
    device->SetTexture(0, device.BindNewTarget(2, 2).get());
    EXPECT_EQ(DrawQuad(device), D3DERR_INVALIDCALL);
    EXPECT_EQ(device.Control().CountDraws(), 0);
}

TEST_F(Device, ADepthBufferMustBeThereToBeClearedAndLargeEnoughToBeTested)
{
    const auto clear = [&](DWORD flags) { return device->Clear(0, nullptr, D3DCLEAR_TARGET | flags, ~0u, 0.5f, 0); };
    IDirect3DSurface9* bound = nullptr;
    device->SetDepthStencilSurface(nullptr);
    EXPECT_EQ(device->GetDepthStencilSurface(&bound), D3DERR_NOTFOUND);
    EXPECT_EQ(clear(D3DCLEAR_ZBUFFER), D3DERR_INVALIDCALL);

    const auto small = MakeDepthBuffer(2);
    device->SetDepthStencilSurface(small.get());
    EXPECT_EQ(clear(D3DCLEAR_STENCIL), D3DERR_INVALIDCALL);
    EXPECT_EQ(DrawQuad(device), D3DERR_INVALIDCALL);
    // The refused clears asked for a white target as well, so a red of 0 shows that a refusal
    // leaves all of the call undone.
    EXPECT_EQ(device.ReadTarget().At(0, 0).r, 0);

    // Without the depth test the 2 by 2 depth buffer no longer has to cover the 4 by 4 target.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    EXPECT_EQ(DrawQuad(device), D3D_OK);
    EXPECT_EQ(device.ReadTarget().At(3, 3).r, 1);
    EXPECT_EQ(clear(D3DCLEAR_ZBUFFER), D3D_OK);
    EXPECT_NEAR(standin::ReadBack(small.get()).At(1, 1).r, 0.5f, 1e-4f);
}

TEST_F(Device, FaultsStrikeWhereTheyAreAimed)
{
    device.Faults().failingCreation = 2;
    device.Faults().failingCreationOf[ObjectKind::Texture] = 3;
    EXPECT_TRUE(MakeDepthBuffer(2));
    // The depth buffer was creation 1, so the first texture is creation 2 and fails. It still
    // counts as a texture, which makes the third call here the third texture. The braces fix the
    // order of the calls from left to right.
    EXPECT_THAT((std::vector{CreateManaged(), CreateManaged(), CreateManaged(), CreateManaged()}),
                testing::ElementsAre(E_OUTOFMEMORY, D3D_OK, E_OUTOFMEMORY, D3D_OK));

    D3DLOCKED_RECT locked;
    // Unlike the numbered faults, these stay in force for as long as they are set.
    device.Faults().failingKinds = {ObjectKind::Surface};
    device.Faults().failingLocks = true;
    EXPECT_FALSE(MakeDepthBuffer(2));
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), E_FAIL);

    IDirect3D9* adapter = nullptr;
    D3DDISPLAYMODE mode;
    device->GetDirect3D(&adapter);
    const Held<IDirect3D9> held(adapter);
    adapter->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
    const auto check = [&](D3DFORMAT format)
    { return adapter->CheckDeviceFormat(0, D3DDEVTYPE_HAL, mode.Format, D3DUSAGE_DYNAMIC, D3DRTYPE_TEXTURE, format); };
    device.Faults().refusedFormats = {D3DFMT_A16B16G16R16F};
    EXPECT_EQ(check(D3DFMT_A32B32G32R32F), D3D_OK);
    EXPECT_EQ(check(D3DFMT_A16B16G16R16F), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(CreateManaged(D3DFMT_A16B16G16R16F), D3DERR_INVALIDCALL);
}

} // namespace
