/*
 * Draws shapes given directly in screen coordinates. DrawQuad fits a fan of two triangles to the
 * current viewport and hands it to DrawOnScreen, which sets a vertex declaration and leaves it set
 * after the draw.
 */
#pragma once

#include "Tests/Support/TestDevice.h"

#include <array>

namespace test
{

// DrawOnScreen describes this layout by byte offset, with u at 16, so the two must change
// together.
struct ScreenVertex
{
    float x, y, z, rhw, u, v;
};

/// Draws pre-transformed vertices.
inline HRESULT DrawOnScreen(IDirect3DDevice9* device, D3DPRIMITIVETYPE type, UINT primitives,
                            const std::vector<ScreenVertex>& vertices)
{
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
                                          {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    device->CreateVertexDeclaration(elements, &declaration);
    // The holder is a temporary that ends with this statement, so the draw relies on the device
    // keeping the declaration.
    device->SetVertexDeclaration(Held<IDirect3DVertexDeclaration9>(declaration).get());
    return device->DrawPrimitiveUP(type, primitives, vertices.data(), sizeof(ScreenVertex));
}

/// Covers the viewport. The texture coordinates run from `from` at its top left edge to `to` at the opposite one.
inline HRESULT DrawQuad(IDirect3DDevice9* device, float depth = 0, float from = 0, float to = 1)
{
    D3DVIEWPORT9 viewport;
    device->GetViewport(&viewport);
    // Direct3D 9 has pixel centres at whole coordinates. The half pixel moves the edges onto pixel
    // borders: a width of 96 at X 0 spans -0.5 to 95.5.
    const float left = viewport.X - 0.5f, right = left + viewport.Width;
    const float top = viewport.Y - 0.5f, bottom = top + viewport.Height;
    return DrawOnScreen(device, D3DPT_TRIANGLEFAN, 2,
                        {{left, top, depth, 1, from, from},
                         {right, top, depth, 1, to, from},
                         {right, bottom, depth, 1, to, to},
                         {left, bottom, depth, 1, from, to}});
}

} // namespace test
