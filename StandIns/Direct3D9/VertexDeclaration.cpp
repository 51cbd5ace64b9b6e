/*
 * Turns a list of Direct3D vertex elements into shader locations, float counts and a vertex size,
 * or refuses the whole list at the first element that does not fit.
 */
#include "StandIns/Direct3D9/VertexDeclaration.h"

#include "StandIns/Direct3D9/Shader.h"

#include <algorithm>

namespace standin
{
namespace
{

constexpr WORD EndStream = 0xFF;

std::optional<UINT> FindLocation(const D3DVERTEXELEMENT9& element)
{
    if (element.Usage == D3DDECLUSAGE_TEXCOORD && element.UsageIndex < TexCoordCount)
        return 1 + element.UsageIndex;
    if ((element.Usage == D3DDECLUSAGE_POSITION || element.Usage == D3DDECLUSAGE_POSITIONT) && element.UsageIndex == 0)
        return 0;
    return std::nullopt;
}

} // namespace

std::optional<VertexLayout> VertexLayout::From(const D3DVERTEXELEMENT9* elements)
{
    VertexLayout layout;
    // POSITION and POSITIONT share location 0, so a vertex that names both is refused as a
    // duplicate.
    std::set<UINT> taken;
    for (const D3DVERTEXELEMENT9* element = elements; element->Stream != EndStream; ++element)
    {
        const std::optional<UINT> location = FindLocation(*element);
        if (!location || !taken.insert(*location).second || element->Stream != 0 ||
            element->Type > D3DDECLTYPE_FLOAT4 || element->Offset % sizeof(float) != 0)
            return std::nullopt;

        // FLOAT1 to FLOAT4 are consecutive, so FLOAT3 gives 3 floats. At offset 0 they end at byte
        // 12, and a FLOAT2 at offset 12 raises the size to 20.
        const UINT floats = element->Type - D3DDECLTYPE_FLOAT1 + 1;
        layout.attributes.push_back({*location, element->Offset, floats});
        layout.bytes = std::max<UINT>(layout.bytes, element->Offset + floats * sizeof(float));
        layout.preTransformed |= element->Usage == D3DDECLUSAGE_POSITIONT;
    }
    return layout;
}

} // namespace standin
