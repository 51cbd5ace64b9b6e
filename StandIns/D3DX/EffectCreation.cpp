/*
 * Creates effects from memory, a file or a resource. The three entry points differ in how they get
 * the text and in the isolation they ask for, then share Create, which checks the device, compiles
 * the text and hands out an Effect. Failures in reading or compiling come back as E_FAIL, with the
 * reason in a TextBuffer if the caller asked for one.
 */
#include "StandIns/D3DX/CompileError.h"
#include "StandIns/D3DX/Effect.h"
#include "StandIns/D3DX/EffectCompiler.h"
#include "StandIns/D3DX/Sources.h"
#include "StandIns/Direct3D9/Device.h"
#include "StandIns/Direct3D9/DeviceTime.h"

using namespace standin;

namespace
{

class TextBuffer final : public Unknown<ID3DXBuffer>
{
public:
    // Copies the text, since the message it comes from is gone once Create returns.
    TextBuffer(Device& device, std::string_view text)
        : Unknown(device, ObjectKind::Buffer), m_text(text.begin(), text.end())
    {
    }

    void* GetBufferPointer() override { return m_text.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(m_text.size()); }

private:
    std::vector<char> m_text;
};

/// `refusal` says why a source that is there could not be read. `file` is where it came from; empty for memory or a
/// resource.
HRESULT Create(IDirect3DDevice9* owner, const std::optional<std::string>& source, const std::string& refusal,
               const D3DXMACRO* defines, const std::string& file, Isolation isolation, ID3DXEffect** effect,
               ID3DXBuffer** errors)
{
    *effect = nullptr;
    // Both results are cleared before the first return, so a failure leaves no stale pointer. The
    // error buffer is optional, the effect pointer is not.
    if (errors)
        *errors = nullptr;
    if (!owner)
        return D3DERR_INVALIDCALL;
    // No source and no reason means that there was nothing to read, which has its own code and no
    // text. With a reason, the case goes on to the error buffer.
    if (!source && refusal.empty())
        return D3DXERR_INVALIDDATA;

    Device& device = Device::From(owner);
    const auto fail = [&](const std::string& message)
    {
        if (errors)
            HandOut(std::make_shared<TextBuffer>(device, message).get(), errors);
        return E_FAIL;
    };
    // Nothing that reading or compiling throws, out of memory among it, reaches the caller.
    try
    {
        if (!source)
            throw CompileError("ERROR: the file " + refusal);
        const D3DCAPS9& caps = device.GetCaps();
        // Checked before compiling, so a device that is too weak costs no compilation.
        if (caps.VertexShaderVersion < D3DVS_VERSION(2, 0) || caps.PixelShaderVersion < D3DPS_VERSION(2, 0))
            throw CompileError("ERROR: the device is below shader model 2");
        // CompileEffect keeps the description for the life of the process, which meets Effect's
        // demand that it outlive the effect. If the device then refuses the creation, the compiled
        // result is still there for the next attempt.
        const EffectDesc& desc = CompileEffect(*source, defines, file, isolation);
        const HRESULT result = device.AdmitCreation(ObjectKind::Effect);
        return FAILED(result) ? result : HandOut(std::make_shared<Effect>(device, desc).get(), effect);
    }
    catch (const CompileError& error)
    {
        return fail(error.what());
    }
    catch (const std::exception& error)
    {
        // Must follow the CompileError handler, as that type is a std::exception too and would get
        // the wrong prefix here.
        return fail(std::string("ERROR: the compiler failed: ") + error.what());
    }
}

} // namespace

HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* source, UINT sourceSize, const D3DXMACRO* defines,
                         ID3DXInclude*, DWORD, ID3DXEffectPool*, ID3DXEffect** effect, ID3DXBuffer** errors)
{
    const DeviceTime time;
    return Create(device, std::string(static_cast<const char*>(source), sourceSize), "", defines, "", Isolation::None(),
                  effect, errors);
}

HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* device, LPCSTR file, const D3DXMACRO* defines, ID3DXInclude*, DWORD,
                                  ID3DXEffectPool*, ID3DXEffect** effect, ID3DXBuffer** errors)
{
    const DeviceTime time;
    std::string refusal;
    const Isolation isolation = Isolation::ChildProcess(); // the time limit covers reading too
    const std::optional<std::string> source = ReadFile(file, MaxEffectBytes, refusal);
    // The file name makes CompileEffect preprocess the text on each call and look the result up by
    // that output, so a changed include is noticed.
    return Create(device, source, refusal, defines, file ? file : "", isolation, effect, errors);
}

HRESULT D3DXCreateEffectFromResourceA(IDirect3DDevice9* device, HMODULE module, LPCSTR resource,
                                      const D3DXMACRO* defines, ID3DXInclude*, DWORD, ID3DXEffectPool*,
                                      ID3DXEffect** effect, ID3DXBuffer** errors)
{
    const DeviceTime time;
    // With the empty refusal, an absent source ends as D3DXERR_INVALIDDATA.
    return Create(device, ReadResource(module, resource), "", defines, "", Isolation::None(), effect, errors);
}
