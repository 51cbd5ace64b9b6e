#include "StandIns/Host/Host.h"

#include "StandIns/Direct3D9/DeviceControl.h"

#include <d3dx9.h>

#include <algorithm>
#include <cmath>

namespace standin
{
namespace
{

// Pixels. The back buffer is never shown, so it need not follow the display. The depth buffer does, but it is never
// smaller than this: plug-ins draw their own buffers with it, and no real display is smaller.
constexpr int ScreenWidth = 640, ScreenHeight = 480;
constexpr int MaxDisplaySize = 8192;

constexpr double RadiansPerDegree = 3.14159265358979323846 / 180;
// 60 degrees from top to bottom. The horizontal angle follows from the aspect ratio.
constexpr float FieldOfView = D3DX_PI / 3;
constexpr float NearPlane = 1, FarPlane = 200000; // metres

Host* theHost = nullptr; // the host functions take no context

Owned<IDirect3DDevice9> MakeDevice()
{
    Owned<IDirect3DDevice9> device(CreateDevice(ScreenWidth, ScreenHeight));
    if (!device)
        throw std::runtime_error("cannot make a device");
    return device;
}

// The inverse of the camera's placement. Vectors are rows, so the matrix on the left applies
// first: the world is moved to put the camera at the origin, then turned. A rotation's transpose
// is its inverse. The pitch is negated because D3DX tips the forward axis down for positive
// angles, so that a positive camera pitch looks up.
D3DXMATRIX MakeView(const Host::Camera& camera)
{
    const auto radians = [](float degrees) { return static_cast<float>(degrees * RadiansPerDegree); };
    D3DXMATRIX move, turn, view;
    D3DXMatrixTranslation(&move, -camera.x, -camera.y, -camera.z);
    D3DXMatrixRotationYawPitchRoll(&turn, radians(camera.heading), radians(-camera.pitch), 0);
    return *D3DXMatrixMultiply(&view, &move, D3DXMatrixTranspose(&turn, &turn));
}

} // namespace

Host::Host()
    : m_device(MakeDevice()), m_images(m_device.get()), m_imageModule("TWKImageDebug.dll", GetImageFunctions()),
      m_setupModule("TWKSetupDebug.dll", GetSetupFunctions())
{
    // Set before the first call into the plug-in, which may call back into the functions of either
    // module at once.
    theHost = this;
    BindDepthBuffer();
    ApplyCamera();

    m_coreData.imageModule = m_imageModule.GetHandle();
    Notify("?Constructor@@YAXXZ");
    m_plugIn.GetExport<void(void*)>("?ReceiveCoreDataPtr@@YAXPAX@Z")(&m_coreData);
}

Host::~Host()
{
    // The plug-in is told while theHost and the device are still there, so that it can use both to
    // clean up.
    Notify("?PreDestructor@@YAXXZ");
    Notify("?Destructor@@YAXXZ");
    theHost = nullptr;
}

void Host::SetDisplaySize(int width, int height)
{
    if (std::min(width, height) < 1 || std::max(width, height) > MaxDisplaySize)
        throw std::runtime_error("the display's sides run from 1 to " + std::to_string(MaxDisplaySize));
    // Both checks come before any change, so a refused size leaves the old one in force.
    if (m_sizeIsSettled)
        throw std::runtime_error("the display cannot change once the plug-in is using it");

    m_width = width;
    m_height = height;
    BindDepthBuffer();
    ApplyCamera();
}

void Host::SetCamera(const Camera& camera)
{
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(std::abs(camera.pitch) <= 90))
        throw std::runtime_error("the pitch runs from -90 to 90");
    m_camera = camera;
    ApplyCamera();
}

void Host::LoseDevice()
{
    // The device is lost before the plug-in hears of it, so a plug-in that asks during the call
    // finds it lost.
    Control(GetDevice()).Lose();
    Notify("?D3DDeviceLost@@YAXXZ");
}

void Host::ResetDevice()
{
    // Render targets live in the default pool, so the host's own must go first or the reset would
    // fail whatever the plug-in has released.
    m_images.DropRenderTargets();
    if (FAILED(Control(GetDevice()).Reset()))
        throw std::runtime_error("the device cannot be reset: the plug-in still holds objects in the default pool");

    // The depth buffer and transforms are set again before the plug-in is told, so it finds them
    // in place when it rebuilds its objects.
    BindDepthBuffer();
    ApplyCamera();
    Notify("?D3DDeviceNotReset@@YAXXZ");
}

Module::Exports Host::GetImageFunctions()
{
    // The keys are the decorated names that the plug-in imports. The plus turns each lambda into a
    // plain function pointer, which works only without captures.
    return {
        {"?GetExist@@YA_NH@Z", Procedure(+[](int image) { return theHost->m_images.Find(image) != nullptr; })},
        {"?GetPointer@@YAPAUIDirect3DTexture9@@H@Z",
         Procedure(+[](int image) { return theHost->m_images.Find(image); })},
        {"?MakeRenderTarget@@YAPAUIDirect3DTexture9@@HHHW4_D3DFORMAT@@@Z",
         Procedure(+[](int image, int width, int height, D3DFORMAT format)
                   { return theHost->m_images.MakeRenderTarget(image, width, height, format); })},
    };
}

Module::Exports Host::GetSetupFunctions()
{
    return {
        {"?GetDirect3DDevice@@YAPAUIDirect3DDevice9@@XZ", Procedure(+[] { return theHost->GetDevice(); })},
        {"?GetDisplayWidth@@YAHXZ", Procedure(+[] { return theHost->Settle(theHost->m_width); })},
        {"?GetDisplayHeight@@YAHXZ", Procedure(+[] { return theHost->Settle(theHost->m_height); })},
    };
}

// Reading either side fixes both, since a plug-in may size its buffers by the answer.
// SetDisplaySize throws from then on.
int Host::Settle(int size)
{
    m_sizeIsSettled = true;
    return size;
}

void Host::Notify(const char* entryPoint) const
{
    m_plugIn.GetExport<void()>(entryPoint)();
}

void Host::BindDepthBuffer()
{
    IDirect3DSurface9* surface = nullptr;
    // Each side is raised by itself: a display of 800 by 300 gets a buffer of 800 by 480.
    if (FAILED(m_device->CreateDepthStencilSurface(std::max(m_width, ScreenWidth), std::max(m_height, ScreenHeight),
                                                   D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, &surface, nullptr)))
        throw std::runtime_error("cannot make a depth buffer");
    m_device->SetDepthStencilSurface(surface);
    // The device holds its own reference while the surface is bound. Keeping this one would leak a
    // buffer at each rebind.
    surface->Release();
}

void Host::ApplyCamera()
{
    const D3DXMATRIX view = MakeView(m_camera);
    D3DXMATRIX projection;
    // Follows the display and not the back buffer, so this has to run again whenever the display
    // size changes.
    const float aspect = static_cast<float>(m_width) / static_cast<float>(m_height);
    D3DXMatrixPerspectiveFovLH(&projection, FieldOfView, aspect, NearPlane, FarPlane);
    m_device->SetTransform(D3DTS_VIEW, &view);
    m_device->SetTransform(D3DTS_PROJECTION, &projection);
}

// Stays in the current directory if it holds all three files, and otherwise moves to that of the
// executable, without checking that they are there. Relative paths used later resolve against the
// new directory.
void MoveToTextures()
{
    namespace fs = std::filesystem;
    if (!fs::exists("Cirrus.jpg") || !fs::exists("Rain.jpg") || !fs::exists("SunFlare.dds"))
        fs::current_path(fs::read_symlink("/proc/self/exe").parent_path());
}

} // namespace standin
