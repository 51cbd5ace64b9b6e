#pragma once

#include <d3d9types.h>

namespace standin
{

/// A Direct3D format, and how OpenGL stores and uploads it.
struct TexelFormat
{
    D3DFORMAT format;
    UINT bytes;
    unsigned glStorage, glChannels, glType;

    bool IsDepth() const;

    /// Null for a format that the device does not have.
    static const TexelFormat* Find(D3DFORMAT format);
};

} // namespace standin
