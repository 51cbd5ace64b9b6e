/*
 * Maps Direct3D formats to OpenGL's through a fixed table, searched from the top. D3DFMT_X8R8G8B8
 * is stored without alpha, so it samples as opaque whatever its fourth byte holds.
 */
#include "StandIns/Direct3D9/TexelFormat.h"

#include <epoxy/gl.h>

namespace standin
{
namespace
{

// Nothing draws with the stencil test, so no stencil bits are stored.
constexpr TexelFormat Formats[] = {
    {D3DFMT_A8R8G8B8, 4, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE},
    {D3DFMT_X8R8G8B8, 4, GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE},
    {D3DFMT_A16B16G16R16F, 8, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
    {D3DFMT_A32B32G32R32F, 16, GL_RGBA32F, GL_RGBA, GL_FLOAT},
    {D3DFMT_D24S8, 4, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT},
    {D3DFMT_D16, 2, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT},
};

} // namespace

bool TexelFormat::IsDepth() const
{
    return glChannels == GL_DEPTH_COMPONENT;
}

// The result points into the static table, so it stays valid and needs no release.
const TexelFormat* TexelFormat::Find(D3DFORMAT format)
{
    for (const TexelFormat& known : Formats)
        if (known.format == format)
            return &known;
    return nullptr;
}

} // namespace standin
