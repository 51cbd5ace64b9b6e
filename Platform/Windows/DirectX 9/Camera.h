#pragma once

#include "Base/Export.h"
#include "Sky/float4.h"

#include <d3dx9.h>

namespace orvel::dx9
{

/// Turns a vector from the models' axes (z up) into the drawing axes (y up), and back. w is kept.
inline sky::float4 SwapYZ(const sky::float4& v)
{
    return {v.x, v.z, v.y, v.w};
}

/// Sets an effect parameter of up to four floats.
ORVEL_API HRESULT SetVector(ID3DXEffect* effect, D3DXHANDLE parameter, const sky::float4& value);

/// A copy of the device's view and projection transforms. Vectors are in the drawing axes, in metres, with w = 0.
/// The matrices that it makes are transposed, for a shader that computes mul(matrix, position).
class ORVEL_API Camera
{
public:
    explicit Camera(IDirect3DDevice9* device);

    /// The origin when the view cannot be inverted.
    const sky::float4& GetPosition() const { return m_position; }
    sky::float4 GetViewDirection() const { return {m_view._13, m_view._23, m_view._33, 0}; }
    sky::float4 GetUpDirection() const { return {m_view._12, m_view._22, m_view._32, 0}; }

    /// Tangents of half the field of view.
    float GetTanHalfFovX() const { return 1 / m_projection._11; }
    float GetTanHalfFovY() const { return 1 / m_projection._22; }

    /// Moves the far plane of this copy and keeps the near one.
    void SetFarPlane(float distance);

    /// From world space to clip space.
    D3DXMATRIX GetViewProjection() const;

    /// To clip space from a space that has its origin at the camera, and the world's axes or those of `rotation`.
    D3DXMATRIX GetCentredViewProjection() const;
    D3DXMATRIX GetCentredViewProjection(const D3DXMATRIX& rotation) const;

private:
    D3DXMATRIX GetCentredView() const;
    D3DXMATRIX Project(const D3DXMATRIX& toView) const;

    D3DXMATRIX m_view;
    D3DXMATRIX m_projection;
    sky::float4 m_position = {0, 0, 0, 0};
};

} // namespace orvel::dx9
