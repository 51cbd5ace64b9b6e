#pragma once

#include "Base/Export.h"
#include "Platform/Windows/DirectX 9/DeviceObject.h"

#include <d3d9.h>

namespace orvel::dx9
{

/// An image that a renderer loads for itself, unless its user lends it another.
/// The lender may delete a texture between two frames, so unbind it from effect and device after each draw.
class ORVEL_API ImageTexture
{
public:
    using Loader = HRESULT (*)(IDirect3DDevice9* device, IDirect3DTexture9*& texture, const char* fileName);

    /// Reads the file from the working directory, with no word and no fallback.
    static HRESULT LoadFile(IDirect3DDevice9* device, IDirect3DTexture9*& texture, const char* fileName);

    /// @param fileName  must outlive this object
    explicit ImageTexture(const char* fileName, Loader load = LoadFile) : m_fileName(fileName), m_load(load) {}

    /// Loads the own image, unless one is borrowed.
    HRESULT Restore(IDirect3DDevice9* device);

    /// Releases the own image. A borrowed one stays.
    void Invalidate();

    /// Uses `texture` in place of the own image, and never releases it. Null ends the loan: the own image is back.
    void Borrow(IDirect3DTexture9* texture);

    /// Drops a borrowed texture but keeps the loan open: there is no image until the next Borrow.
    void ForgetBorrowed() { m_borrowed = nullptr; }

    /// Null when there is no image.
    IDirect3DTexture9* Get() const { return m_onLoan ? m_borrowed : m_own.Get(); }

private:
    HRESULT LoadOwn();

    const char* m_fileName;
    Loader m_load;
    IDirect3DDevice9* m_device = nullptr; ///< null unless restored
    DeviceObject<IDirect3DTexture9> m_own;
    IDirect3DTexture9* m_borrowed = nullptr;
    bool m_onLoan = false;
};

} // namespace orvel::dx9
