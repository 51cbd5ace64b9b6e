#pragma once

#include "Platform/Windows/DirectX 9/EffectPass.h"

#include <cstddef>
#include <vector>

namespace orvel::dx9
{

/// Joins many triangle strips into one, for one draw call. Its memory is taken once and serves every frame.
template <class Vertex>
class TriangleStrip
{
public:
    /// @param capacity  vertices; what is added beyond is dropped
    explicit TriangleStrip(std::size_t capacity) : m_vertices(capacity) {}

    void Clear() { m_count = 0; }

    /// Adds the strip of the vertices vertexAt(0) to vertexAt(count - 1). Both ends are doubled, so that the triangles
    /// which lead from one strip to the next have no area.
    template <class VertexAt>
    void Append(std::size_t count, VertexAt vertexAt)
    {
        if (count == 0)
            return;

        Add(vertexAt(0));
        for (std::size_t i = 0; i < count; ++i)
            Add(vertexAt(i));
        Add(vertexAt(count - 1));
    }

    /// Draws with the effect's current technique, unless there is no triangle.
    HRESULT Draw(IDirect3DDevice9* device, ID3DXEffect* effect) const
    {
        if (m_count < 3)
            return S_OK;
        return DrawWithEffect(device, effect, D3DPT_TRIANGLESTRIP, static_cast<UINT>(m_count - 2), m_vertices.data());
    }

private:
    void Add(const Vertex& vertex)
    {
        if (m_count < m_vertices.size())
            m_vertices[m_count++] = vertex;
    }

    std::vector<Vertex> m_vertices;
    std::size_t m_count = 0;
};

} // namespace orvel::dx9
