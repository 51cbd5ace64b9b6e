// TWKSetupDebug.dll: the part of the Tarnwick runtime that owns the device and knows the display.

#include "Tests/PlugIns/WindowsHost/Modules.h"

namespace
{

IDirect3DDevice9* device = nullptr;
int displayWidth = 0, displayHeight = 0;

} // namespace

extern "C"
{
    void SetUpDisplay(IDirect3DDevice9* hostDevice, int width, int height)
    {
        device = hostDevice;
        displayWidth = width;
        displayHeight = height;
    }

    IDirect3DDevice9* GetDirect3DDevice()
    {
        return device;
    }

    int GetDisplayWidth()
    {
        return displayWidth;
    }

    int GetDisplayHeight()
    {
        return displayHeight;
    }
} // extern "C"
