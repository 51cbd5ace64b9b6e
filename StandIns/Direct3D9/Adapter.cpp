/*
 * Answers display mode and format queries for one device, from that device's own display size,
 * faults and formats. Malformed arguments go through Complain and are recorded, whereas a format
 * that is merely unsupported returns D3DERR_NOTAVAILABLE without a complaint.
 */
#include "StandIns/Direct3D9/Adapter.h"

#include "StandIns/Direct3D9/Device.h"

namespace standin
{
namespace
{

constexpr D3DFORMAT DisplayFormat = D3DFMT_X8R8G8B8;
constexpr UINT RefreshRateHz = 60;

} // namespace

HRESULT Adapter::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode)
{
    if (adapter != D3DADAPTER_DEFAULT)
        return GetDevice().Complain("There is one adapter.");
    // This failure records no complaint and leaves `mode` unwritten.
    if (GetDevice().GetFaults().failingDisplayMode)
        return E_FAIL;
    const Extent size = GetDevice().GetDisplaySize();
    *mode = {size.width, size.height, RefreshRateHz, DisplayFormat};
    return D3D_OK;
}

HRESULT Adapter::CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                                   D3DRESOURCETYPE, D3DFORMAT format)
{
    if (adapter != D3DADAPTER_DEFAULT || deviceType != D3DDEVTYPE_HAL || adapterFormat == D3DFMT_UNKNOWN)
        return GetDevice().Complain("The format check names no adapter, device type or display format.");
    return adapterFormat == DisplayFormat && GetDevice().HasFormat(format, usage) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

} // namespace standin
