#pragma once

#include "Platform/Windows/DirectX 9/CreateDX9Effect.h"
#include "Platform/Windows/DirectX 9/DeviceObject.h"
#include "Sky/float4.h"
#include "Tests/Support/TestDevice.h"

#include <algorithm>

namespace test
{

using orvel::dx9::DeviceObject;
using orvel::sky::float4;

/// A device with a floating-point target and a camera, on which the effects come from the library's resources.
class Stage : public TestDevice
{
public:
    explicit Stage(int width = 8, int height = 8)
        : TestDevice(static_cast<UINT>(width), static_cast<UINT>(height)), m_width(width), m_height(height)
    {
        SetResourceModuleName("Brumelo.dll");
        SetLoadFromResources(false);
        Prepare();
    }

    /// Puts the camera above the origin. Angles are in degrees, the heading clockwise from north.
    void Look(float heading, float pitch, float metresUp = 0, float fieldOfView = 60)
    {
        constexpr float Radian = D3DX_PI / 180;
        const float h = heading * Radian, p = pitch * Radian;
        m_ahead = {std::sin(h) * std::cos(p), std::cos(h) * std::cos(p), std::sin(p), 0};
        m_right = {std::cos(h), -std::sin(h), 0, 0};
        m_up = {-std::sin(h) * std::sin(p), -std::cos(h) * std::sin(p), std::cos(p), 0};
        m_pixelAngle = 2 * std::tan(fieldOfView * Radian / 2) / static_cast<float>(m_height);

        D3DXMATRIX turn, move;
        D3DXMatrixRotationYawPitchRoll(&turn, h, -p, 0);
        m_view = *D3DXMatrixTranslation(&move, 0, -metresUp, 0) * *D3DXMatrixTranspose(&turn, &turn);
        D3DXMatrixPerspectiveFovLH(&m_projection, fieldOfView * Radian,
                                   static_cast<float>(m_width) / static_cast<float>(m_height), 1, 3000);
        SetCamera();
    }

    /// Looks along a unit direction in the models' axes.
    void LookAlong(const float4& direction, float metresUp, float fieldOfView)
    {
        constexpr float Degree = 180 / D3DX_PI;
        Look(std::atan2(direction.x, direction.y) * Degree, std::asin(direction.z) * Degree, metresUp, fieldOfView);
    }

    /// The unit direction through a pixel's centre, in the models' axes.
    float4 GetDirection(int x, int y) const
    {
        const float4 ray = m_ahead + m_pixelAngle * (static_cast<float>(x - m_width / 2) * m_right -
                                                     static_cast<float>(y - m_height / 2) * m_up);
        return ray / length(ray);
    }

    void Clear(D3DCOLOR colour, float depth = 1) const
    {
        (*this)->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 0, 0);
        (*this)->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, depth, 0);
    }

    /// Whether the stage's own target is the device's, with a depth buffer.
    bool IsBound() const
    {
        DeviceObject<IDirect3DSurface9> own, bound, depth;
        m_target->GetSurfaceLevel(0, own.Receive());
        (*this)->GetRenderTarget(0, bound.Receive());
        (*this)->GetDepthStencilSurface(depth.Receive());
        return own == bound && depth;
    }

    bool HasAnyTextureBound() const
    {
        DeviceObject<IDirect3DBaseTexture9> texture;
        for (DWORD sampler = 0; sampler < 16 && !texture; ++sampler)
            (*this)->GetTexture(sampler, texture.Receive());
        return texture;
    }

    /// Loses and resets the device as a host would. The camera stays.
    HRESULT Reset()
    {
        Control().Lose();
        m_target.reset();
        const HRESULT result = Control().Reset();
        Prepare();
        return result;
    }

    /// A texture whose texels are `paint(u, v)` of their centres.
    template <class Painter>
    DeviceObject<IDirect3DTexture9> Paint(UINT width, UINT height, Painter paint) const
    {
        std::vector<Pixel> texels;
        for (UINT i = 0; i < width * height; ++i)
            texels.push_back(ToPixel(paint(GetCentre(i, width), GetCentre(i / width, height))));
        DeviceObject<IDirect3DTexture9> texture;
        *texture.Receive() = MakeTexture(width, height, texels).release();
        return texture;
    }

    DeviceObject<IDirect3DTexture9> Paint(const float4& colour) const
    {
        return Paint(1, 1, [&](float, float) { return colour; });
    }

    template <class Painter>
    Held<IDirect3DVolumeTexture9> PaintVolume(UINT side, Painter paint) const
    {
        std::vector<Pixel> texels;
        for (UINT i = 0; i < side * side * side; ++i)
            texels.push_back(
                ToPixel(paint(GetCentre(i, side), GetCentre(i / side, side), GetCentre(i / side / side, side))));
        return MakeVolume(side, side, side, texels);
    }

    static Pixel ToPixel(const float4& v) { return {v.x, v.y, v.z, v.w}; }

private:
    static float GetCentre(UINT index, UINT size)
    {
        return (static_cast<float>(index % size) + 0.5f) / static_cast<float>(size);
    }

    void Prepare()
    {
        m_target = BindNewTarget(static_cast<UINT>(m_width), static_cast<UINT>(m_height));
        Clear(0);
        if (m_pixelAngle > 0)
            SetCamera();
    }

    void SetCamera() const
    {
        (*this)->SetTransform(D3DTS_VIEW, &m_view);
        (*this)->SetTransform(D3DTS_PROJECTION, &m_projection);
    }

    int m_width, m_height;
    Held<IDirect3DTexture9> m_target;
    D3DXMATRIX m_view, m_projection;
    float4 m_ahead, m_right, m_up;
    float m_pixelAngle = 0; ///< radians, at the centre of the picture
};

/// For EXPECT_TRUE.
inline testing::AssertionResult HasColour(const Pixel& actual, const float4& expected, float tolerance)
{
    return IsNear(actual, Stage::ToPixel(expected), tolerance);
}

/// The mean over all pixels of the largest difference in red, green or blue. A NaN in either picture gives NaN.
inline float GetMeanDifference(const Image& a, const Image& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
    {
        const Pixel &p = a.pixels[i], &q = b.pixels.at(i);
        const float red = std::abs(p.r - q.r), green = std::abs(p.g - q.g), blue = std::abs(p.b - q.b);
        sum += std::isnan(red + green + blue) ? NAN : std::max({red, green, blue});
    }
    return static_cast<float>(sum / static_cast<double>(a.pixels.size()));
}

} // namespace test
