#pragma once

#include "StandIns/Direct3D9/Object.h"

#include <optional>
#include <vector>

namespace standin
{

/// Where the floats of a vertex go.
struct VertexLayout
{
    struct Attribute
    {
        UINT location; ///< 0 for the position, 1 + n for texture coordinate n
        UINT offset;   ///< bytes
        UINT floats;
    };

    std::vector<Attribute> attributes;
    UINT bytes = 0;
    bool preTransformed = false;

    /// Empty for elements that Direct3D would refuse, or that this device does not have.
    static std::optional<VertexLayout> From(const D3DVERTEXELEMENT9* elements);
};

class VertexDeclaration final : public Unknown<IDirect3DVertexDeclaration9>
{
public:
    VertexDeclaration(Device& device, VertexLayout layout)
        : Unknown(device, ObjectKind::VertexDeclaration), m_layout(std::move(layout))
    {
    }

    std::shared_ptr<const VertexLayout> ShareLayout() { return Share(&m_layout); }

private:
    VertexLayout m_layout;
};

} // namespace standin
