#pragma once

#include "StandIns/Host/Owned.h"
#include "StandIns/Host/PlugIn.h"

#include <optional>

namespace test
{

/// Does for Brumelo.dll what the Tarnwick runtime does, on a real device: it makes the device and a display of
/// 960 x 720, hands over its modules, takes the plug-in through its life and runs its commands. The camera stands
/// 2 m up, facing north. There is one at a time. Whatever fails throws std::runtime_error with the reason.
class WindowsHost
{
public:
    /// @param preserveFpu  keep the x87 precision, which Direct3D otherwise lowers to single
    explicit WindowsHost(bool preserveFpu);
    WindowsHost(const WindowsHost&) = delete;
    WindowsHost& operator=(const WindowsHost&) = delete;
    ~WindowsHost();

    /// Runs a statement of the host ("host make IMAGE, WIDTH, HEIGHT", "host lose", "host reset") or a command. Gives
    /// what a command returns. Fails, too, when D3DX refused an effect for a reason other than Wine's compiler.
    std::optional<std::string> RunLine(std::string_view line);

    /// Stops and unloads the plug-in. Fails unless the device is then held as often as before the plug-in came.
    void Finish();

private:
    /// The block that a plug-in is handed. The rest of it is the runtime's own business.
    struct CoreData
    {
        char other[0x40] = {};
        HMODULE imageModule = nullptr;
    };

    std::optional<std::string> RunStatement(std::string_view line);
    void LoseDevice();
    /// Render-target images go. Fails while the plug-in holds objects that it must release when the device is lost.
    void ResetDevice();
    void Notify(const char* entryPoint) const;
    void BindDepthBuffer();
    void ApplyCamera();
    ULONG CountDeviceReferences() const;

    HWND m_window;
    D3DPRESENT_PARAMETERS m_presentation;
    standin::Owned<IDirect3DDevice9> m_device;
    CoreData m_coreData;
    ULONG m_ownReferences = 0;
    std::optional<standin::PlugIn> m_plugIn;
};

} // namespace test
