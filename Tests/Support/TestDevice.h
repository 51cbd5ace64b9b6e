#pragma once

#include "StandIns/Direct3D9/DeviceControl.h"

#include <d3d9.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace test
{

using standin::Image;
using standin::Pixel;

struct Releaser
{
    void operator()(IUnknown* object) const { object->Release(); }
};

/// One reference to a device object.
template <class Interface>
using Held = std::unique_ptr<Interface, Releaser>;

/// A device that fails the test when one of its objects outlives it. Declare it before whatever uses it.
class TestDevice
{
public:
    explicit TestDevice(UINT width = 64, UINT height = 64) : m_device(standin::CreateDevice(width, height)) {}

    ~TestDevice()
    {
        EXPECT_EQ(Control().CountLiveObjects(), 0) << "device objects were not released";
        EXPECT_EQ(m_device.release()->Release(), 0u) << "the device is still referenced";
    }

    operator IDirect3DDevice9*() const { return m_device.get(); }
    IDirect3DDevice9* operator->() const { return m_device.get(); }
    standin::DeviceControl& Control() const { return standin::Control(m_device.get()); }
    standin::Faults& Faults() const { return Control().GetFaults(); }

    void SetShaderModel(DWORD major, DWORD minor = 0) const
    {
        Control().GetCaps().VertexShaderVersion = D3DVS_VERSION(major, minor);
        Control().GetCaps().PixelShaderVersion = D3DPS_VERSION(major, minor);
    }

    DWORD GetRenderState(D3DRENDERSTATETYPE type) const
    {
        DWORD value = 0;
        EXPECT_EQ(m_device->GetRenderState(type, &value), D3D_OK);
        return value;
    }

    /// A 32-bit float texture of one level. The texels go row by row from the top.
    Held<IDirect3DTexture9> MakeTexture(UINT width, UINT height, const std::vector<Pixel>& texels) const
    {
        IDirect3DTexture9* texture = nullptr;
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texels.size(), width * height);
        m_device->CreateTexture(width, height, 1, 0, D3DFMT_A32B32G32R32F, D3DPOOL_MANAGED, &texture, nullptr);
        texture->LockRect(0, &locked, nullptr, 0);
        std::memcpy(locked.pBits, texels.data(), texels.size() * sizeof(Pixel));
        texture->UnlockRect(0);
        return Held<IDirect3DTexture9>(texture);
    }

    Held<IDirect3DVolumeTexture9> MakeVolume(UINT width, UINT height, UINT depth,
                                             const std::vector<Pixel>& texels) const
    {
        IDirect3DVolumeTexture9* volume = nullptr;
        D3DLOCKED_BOX locked{};
        EXPECT_EQ(texels.size(), width * height * depth);
        m_device->CreateVolumeTexture(width, height, depth, 1, 0, D3DFMT_A32B32G32R32F, D3DPOOL_MANAGED, &volume,
                                      nullptr);
        volume->LockBox(0, &locked, nullptr, 0);
        std::memcpy(locked.pBits, texels.data(), texels.size() * sizeof(Pixel));
        volume->UnlockBox(0);
        return Held<IDirect3DVolumeTexture9>(volume);
    }

    /// Makes a new texture, full of zeros, the render target. The device keeps it while it is bound.
    Held<IDirect3DTexture9> BindNewTarget(UINT width, UINT height, D3DFORMAT format = D3DFMT_A32B32G32R32F) const
    {
        IDirect3DTexture9* texture = nullptr;
        IDirect3DSurface9* surface = nullptr;
        m_device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture, nullptr);
        texture->GetSurfaceLevel(0, &surface);
        m_device->SetRenderTarget(0, Held<IDirect3DSurface9>(surface).get());
        return Held<IDirect3DTexture9>(texture);
    }

    /// What the bound render target holds. Image::WritePng saves it to be looked at.
    Image ReadTarget() const
    {
        IDirect3DSurface9* surface = nullptr;
        m_device->GetRenderTarget(0, &surface);
        return standin::ReadBack(Held<IDirect3DSurface9>(surface).get());
    }

private:
    Held<IDirect3DDevice9> m_device;
};

/// For EXPECT_TRUE. A NaN is near nothing.
inline testing::AssertionResult IsNear(const Pixel& actual, const Pixel& expected, float tolerance = 1e-4f)
{
    const auto near = [&](float Pixel::*channel) { return std::abs(actual.*channel - expected.*channel) <= tolerance; };
    const auto print = [](const Pixel& p) { return testing::PrintToString(std::vector{p.r, p.g, p.b, p.a}); };
    return testing::AssertionResult(near(&Pixel::r) && near(&Pixel::g) && near(&Pixel::b) && near(&Pixel::a))
           << print(actual) << " against " << print(expected);
}

} // namespace test
