/*
 * Copies the device's view and projection once, at construction, and builds shader matrices from
 * that copy, so later changes on the device go unseen. SetFarPlane alters only the copy and must
 * come before the matrices are fetched.
 */
#include "Platform/Windows/DirectX 9/Camera.h"

namespace orvel::dx9
{

HRESULT SetVector(ID3DXEffect* effect, D3DXHANDLE parameter, const sky::float4& value)
{
    const D3DXVECTOR4 vector(value.x, value.y, value.z, value.w);
    return effect->SetVector(parameter, &vector);
}

Camera::Camera(IDirect3DDevice9* device)
{
    D3DXMatrixIdentity(&m_view);
    D3DXMatrixIdentity(&m_projection);
    device->GetTransform(D3DTS_VIEW, &m_view);
    device->GetTransform(D3DTS_PROJECTION, &m_projection);

    D3DXMATRIX pose;
    // The last row of the inverse view is the camera's place in the world.
    if (D3DXMatrixInverse(&pose, nullptr, &m_view))
        m_position = {pose._41, pose._42, pose._43, 0};
}

void Camera::SetFarPlane(float distance)
{
    // Read before _33 changes. With _33 = 1.25 and _43 = -1.25 the near plane is 1; a distance of
    // 11 then gives 1.1 and -1.1, whose ratio is still 1.
    const float nearPlane = -m_projection._43 / m_projection._33;
    m_projection._33 = distance / (distance - nearPlane);
    m_projection._43 = -nearPlane * distance / (distance - nearPlane);
}

D3DXMATRIX Camera::GetViewProjection() const
{
    return Project(m_view);
}

D3DXMATRIX Camera::GetCentredViewProjection() const
{
    return Project(GetCentredView());
}

D3DXMATRIX Camera::GetCentredViewProjection(const D3DXMATRIX& rotation) const
{
    const D3DXMATRIX view = GetCentredView();
    D3DXMATRIX toView;
    // Vectors are rows here, so the leftmost matrix, the rotation, applies first.
    D3DXMatrixMultiply(&toView, &rotation, &view);
    return Project(toView);
}

// A move to the camera and the view's own move cancel. Leaving both out keeps the sun steady far from the origin.
D3DXMATRIX Camera::GetCentredView() const
{
    D3DXMATRIX view = m_view;
    view._41 = view._42 = view._43 = 0;
    return view;
}

D3DXMATRIX Camera::Project(const D3DXMATRIX& toView) const
{
    D3DXMATRIX toClip, transposed;
    D3DXMatrixMultiply(&toClip, &toView, &m_projection);
    D3DXMatrixTranspose(&transposed, &toClip);
    return transposed;
}

} // namespace orvel::dx9
