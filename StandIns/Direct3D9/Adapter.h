#pragma once

#include "StandIns/Direct3D9/Object.h"

namespace standin
{

/// The IDirect3D9 of one device, which answers for that device alone.
class Adapter final : public Unknown<IDirect3D9>
{
public:
    explicit Adapter(Device& device) : Unknown(device, ObjectKind::Adapter) {}

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT format) override;
};

} // namespace standin
