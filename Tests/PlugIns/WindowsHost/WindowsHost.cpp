#include "Tests/PlugIns/WindowsHost/WindowsHost.h"

#include "StandIns/Host/Arguments.h"
#include "Tests/PlugIns/WindowsHost/Imports.h"
#include "Tests/PlugIns/WindowsHost/Modules.h"
#include "Tests/PlugIns/WindowsHost/StandInEffect.h"

#include <d3dx9.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

namespace test
{
namespace
{

// Pixels and metres, as brumelo-host has them on Linux, so that both give the same answers.
constexpr int ScreenWidth = 640, ScreenHeight = 480;
constexpr int DisplayWidth = 960, DisplayHeight = 720;
constexpr float CameraHeight = 2;
constexpr float FieldOfView = D3DX_PI / 3;
constexpr float NearPlane = 1, FarPlane = 200000;

decltype(&D3DXCreateEffectFromResourceA) createEffect = nullptr; // the real D3DX's
std::string effectFault; // the first effect that D3DX refused for a reason other than its compiler

std::string Describe(HRESULT result)
{
    char text[sizeof "error 0x12345678"];
    std::snprintf(text, sizeof text, "error 0x%08lX", static_cast<unsigned long>(result));
    return text;
}

void WINAPI WriteDebugText(LPCSTR text)
{
    std::fputs(text, stderr);
}

int WINAPI WriteMessageBox(HWND, LPCSTR text, LPCSTR caption, UINT)
{
    std::fprintf(stderr, "Message box \"%s\": %s\n", caption, text);
    return IDOK;
}

/// The text of an effect that the module carries, or nothing.
std::string ReadEffect(HMODULE module, LPCSTR resource)
{
    const HRSRC found = FindResourceA(module, resource, RT_RCDATA);
    const void* bytes = found ? LockResource(LoadResource(module, found)) : nullptr;
    const std::string text = bytes ? std::string(static_cast<const char*>(bytes), SizeofResource(module, found)) : "";
    return text.find("technique") == std::string::npos ? "" : text;
}

/// Wine's D3DX compiles none of Brumelo's effects: its compiler gives up with E_NOTIMPL or E_FAIL. A stand-in that
/// holds the effect's text then lets the renderers make and use every other object. Any other failure is Brumelo's
/// own, such as an effect that it does not carry: the plug-in gets it, and the run fails.
HRESULT WINAPI CreateEffectOrStandIn(IDirect3DDevice9* device, HMODULE module, LPCSTR resource,
                                     const D3DXMACRO* defines, ID3DXInclude* include, DWORD flags,
                                     ID3DXEffectPool* pool, ID3DXEffect** effect, ID3DXBuffer** errors)
{
    const HRESULT result = createEffect(device, module, resource, defines, include, flags, pool, effect, errors);
    if (SUCCEEDED(result))
        return result;

    const auto number = static_cast<unsigned>(reinterpret_cast<UINT_PTR>(resource));
    const std::string text = ReadEffect(module, resource);
    const bool refusedByCompiler = result == E_NOTIMPL || result == E_FAIL;
    if (text.empty() || !refusedByCompiler)
    {
        const std::string fault = "D3DX cannot build effect " + std::to_string(number) + " (" + Describe(result) +
                                  (text.empty() ? "), and Brumelo.dll carries no such effect"
                                                : "), which is not how its compiler refuses one");
        std::fprintf(stderr, "%s\n", fault.c_str());
        if (effectFault.empty())
            effectFault = fault;
        return result;
    }

    std::fprintf(stderr, "Wine's D3DX cannot compile effect %u (%s); a stand-in takes its place\n", number,
                 Describe(result).c_str());
    if (errors && *errors)
        std::exchange(*errors, nullptr)->Release();
    *effect = static_cast<ID3DXEffect*>(MakeStandInEffect(device, text));
    return D3D_OK;
}

/// Fails for the first effect that D3DX refused for a reason of Brumelo's own.
void CheckEffects()
{
    if (!effectFault.empty())
        throw std::runtime_error(std::exchange(effectFault, ""));
}

HWND MakeWindow()
{
    // Never shown: the device draws into images, and the back buffer is never presented.
    const HWND window = CreateWindowExA(0, "STATIC", "Brumelo", WS_OVERLAPPEDWINDOW, 0, 0, ScreenWidth, ScreenHeight,
                                        nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!window)
        throw std::runtime_error("cannot make a window");
    return window;
}

D3DPRESENT_PARAMETERS DescribeScreen(HWND window)
{
    D3DPRESENT_PARAMETERS presentation = {};
    presentation.BackBufferWidth = ScreenWidth;
    presentation.BackBufferHeight = ScreenHeight;
    presentation.BackBufferFormat = D3DFMT_UNKNOWN;
    presentation.BackBufferCount = 1;
    presentation.SwapEffect = D3DSWAPEFFECT_DISCARD;
    presentation.hDeviceWindow = window;
    presentation.Windowed = TRUE;
    return presentation;
}

standin::Owned<IDirect3DDevice9> MakeDevice(D3DPRESENT_PARAMETERS& presentation, bool preserveFpu)
{
    const standin::Owned<IDirect3D9> direct3D(Direct3DCreate9(D3D_SDK_VERSION));
    if (!direct3D)
        throw std::runtime_error("cannot start Direct3D 9");

    const DWORD behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING | (preserveFpu ? D3DCREATE_FPU_PRESERVE : 0);
    IDirect3DDevice9* device = nullptr;
    const HRESULT result = direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, presentation.hDeviceWindow,
                                                  behaviour, &presentation, &device);
    if (FAILED(result))
        throw std::runtime_error("cannot make a device: " + Describe(result));
    return standin::Owned<IDirect3DDevice9>(device);
}

} // namespace

WindowsHost::WindowsHost(bool preserveFpu)
    : m_window(MakeWindow()), m_presentation(DescribeScreen(m_window)),
      m_device(MakeDevice(m_presentation, preserveFpu))
{
    BindDepthBuffer();
    ApplyCamera();
    SetUpDisplay(m_device.get(), DisplayWidth, DisplayHeight);
    UseDevice(m_device.get());
    m_ownReferences = CountDeviceReferences();

    m_plugIn.emplace();
    const HMODULE plugIn = GetModuleHandleA("Brumelo.dll");
    ReplaceImport(plugIn, "kernel32.dll", "OutputDebugStringA", AsImport(WriteDebugText));
    ReplaceImport(plugIn, "user32.dll", "MessageBoxA", AsImport(WriteMessageBox));
    createEffect = reinterpret_cast<decltype(createEffect)>(reinterpret_cast<void (*)()>(
        ReplaceImport(plugIn, "d3dx9_35.dll", "D3DXCreateEffectFromResourceA", AsImport(CreateEffectOrStandIn))));

    m_coreData.imageModule = GetModuleHandleA("TWKImageDebug.dll");
    Notify("?Constructor@@YAXXZ");
    m_plugIn->GetExport<void(void*)>("?ReceiveCoreDataPtr@@YAXPAX@Z")(&m_coreData);
}

WindowsHost::~WindowsHost()
{
    if (m_plugIn)
        Notify("?Destructor@@YAXXZ");
    m_plugIn.reset();
    DropImages(false);
    m_device.reset();
    DestroyWindow(m_window);
}

std::optional<std::string> WindowsHost::RunLine(std::string_view line)
{
    const std::optional<std::string> result = RunStatement(line);
    CheckEffects();
    return result;
}

std::optional<std::string> WindowsHost::RunStatement(std::string_view line)
{
    line = standin::Trim(standin::WithoutComment(line));
    if (line.empty())
        return std::nullopt;

    const struct
    {
        const char* text;
        const char* types;
        void (*run)(WindowsHost& host, const standin::Arguments& given);
    } statements[] = {
        {"host make", "LLL",
         [](WindowsHost&, const standin::Arguments& given)
         {
             if (!MakeRenderTarget(given.GetInteger(0), given.GetInteger(1), given.GetInteger(2), D3DFMT_A8R8G8B8))
                 throw std::runtime_error("the device makes no such image");
         }},
        {"host lose", "", [](WindowsHost& host, const standin::Arguments&) { host.LoseDevice(); }},
        {"host reset", "", [](WindowsHost& host, const standin::Arguments&) { host.ResetDevice(); }},
    };
    for (const auto& statement : statements)
    {
        if (const auto rest = standin::After(statement.text, line))
        {
            statement.run(*this, standin::Arguments(*rest, statement.types));
            return std::nullopt;
        }
    }
    return m_plugIn->RunLine(line);
}

void WindowsHost::Finish()
{
    Notify("?PreDestructor@@YAXXZ");
    Notify("?Destructor@@YAXXZ");
    m_plugIn.reset();
    DropImages(false);
    CheckEffects();

    const ULONG references = CountDeviceReferences();
    if (references != m_ownReferences)
        throw std::runtime_error("the device is held " + std::to_string(references) + " times, not " +
                                 std::to_string(m_ownReferences) + " as before the plug-in came");
    std::fprintf(stderr, "The device is held %lu times, as before the plug-in came\n", references);
}

void WindowsHost::LoseDevice()
{
    Notify("?D3DDeviceLost@@YAXXZ");
}

void WindowsHost::ResetDevice()
{
    DropImages(true);
    const HRESULT result = m_device->Reset(&m_presentation);
    if (FAILED(result))
        throw std::runtime_error("the device cannot be reset (" + Describe(result) +
                                 "): the plug-in still holds objects in the default pool");

    BindDepthBuffer();
    ApplyCamera();
    Notify("?D3DDeviceNotReset@@YAXXZ");
}

void WindowsHost::Notify(const char* entryPoint) const
{
    m_plugIn->GetExport<void()>(entryPoint)();
}

void WindowsHost::BindDepthBuffer()
{
    // Plug-ins draw their own display-sized buffers with it, so it is never smaller than the display.
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(m_device->CreateDepthStencilSurface(std::max(DisplayWidth, ScreenWidth),
                                                   std::max(DisplayHeight, ScreenHeight), D3DFMT_D24S8,
                                                   D3DMULTISAMPLE_NONE, 0, FALSE, &surface, nullptr)))
        throw std::runtime_error("cannot make a depth buffer");
    m_device->SetDepthStencilSurface(surface);
    surface->Release();
}

void WindowsHost::ApplyCamera()
{
    D3DXMATRIX view, projection;
    D3DXMatrixTranslation(&view, 0, -CameraHeight, 0);
    D3DXMatrixPerspectiveFovLH(&projection, FieldOfView, static_cast<float>(DisplayWidth) / DisplayHeight, NearPlane,
                               FarPlane);
    m_device->SetTransform(D3DTS_VIEW, &view);
    m_device->SetTransform(D3DTS_PROJECTION, &projection);
}

ULONG WindowsHost::CountDeviceReferences() const
{
    m_device->AddRef();
    return m_device->Release();
}

} // namespace test
