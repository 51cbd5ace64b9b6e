#pragma once

#include "StandIns/Host/Images.h"
#include "StandIns/Host/PlugIn.h"
#include "StandIns/Win32/Module.h"

namespace standin
{

/// Stands in for the Tarnwick runtime: it owns the device and the images, and takes the plug-in through its life.
/// There is one at a time. Whatever fails throws std::runtime_error with the reason.
class Host
{
public:
    /// The vertical field of view is 60 degrees.
    struct Camera
    {
        float x = 0, y = 2, z = 0; ///< metres east, up and north
        float heading = 0;         ///< degrees clockwise from north
        float pitch = 0;           ///< degrees above the horizon, -90 to 90
    };

    /// Loads and starts the plug-in.
    Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    ~Host();

    /// In pixels, 960 x 720 by default. It is settled once the plug-in has asked for it.
    void SetDisplaySize(int width, int height);
    void SetCamera(const Camera& camera);

    void LoseDevice();

    /// Render-target images go. Fails while the plug-in holds objects that it must release when the device is lost.
    void ResetDevice();

    const PlugIn& GetPlugIn() const { return m_plugIn; }
    IDirect3DDevice9* GetDevice() const { return m_device.get(); }
    Images& GetImages() { return m_images; }

private:
    /// The block that a plug-in is handed. The rest of it is the runtime's own business.
    struct CoreData
    {
        char other[0x40] = {};
        HMODULE imageModule = nullptr;
    };

    static Module::Exports GetImageFunctions();
    static Module::Exports GetSetupFunctions();
    int Settle(int size);
    void Notify(const char* entryPoint) const;
    void BindDepthBuffer();
    void ApplyCamera();

    Owned<IDirect3DDevice9> m_device;
    Images m_images;
    Module m_imageModule;
    Module m_setupModule;
    CoreData m_coreData;
    PlugIn m_plugIn;

    int m_width = 960;
    int m_height = 720;
    bool m_sizeIsSettled = false;
    Camera m_camera;
};

/// The plug-in reads its textures from the working directory. Unless they are there, this moves to the running
/// program's own folder, where a game has them.
void MoveToTextures();

} // namespace standin
