// The textures that mirror the fade table.

#include "Platform/Windows/DirectX 9/CreateDX9Effect.h"
#include "Platform/Windows/DirectX 9/OrvelSkyRenderer.h"
#include "Sky/TextureGenerator.h"

#include <algorithm>

using namespace orvel::dx9;
using orvel::sky::TextureGenerator::ToFloat16;

// Prefers 16-bit floats, at 8 bytes a texel, to 32-bit ones, at 16. If neither will do, the format
// stays unknown and the size methods create no textures.
HRESULT OrvelSkyRenderer::ChooseTextureFormat()
{
    if (SUCCEEDED(CanUse16BitFloatTextures(m_device)))
    {
        m_textureFormat = D3DFMT_A16B16G16R16F;
        return S_OK;
    }

    const HRESULT result = CanUseTextureFormat(m_device, D3DFMT_A32B32G32R32F);
    if (SUCCEEDED(result))
        m_textureFormat = D3DFMT_A32B32G32R32F;
    return result;
}

// Unlike SetFadeTextureSize, this rebuilds the textures even when the size is the same, so their
// contents are lost with each call.
void OrvelSkyRenderer::SetSkyTextureSize(int size)
{
    m_skySize = size;
    for (Keyframe& keyframe : m_keyframes)
        keyframe.sky = {};
    if (m_textureFormat == D3DFMT_UNKNOWN || size < 1)
        return;

    // The first row is what a sky shows that is drawn before its first update.
    const std::vector<float4> black(static_cast<std::size_t>(size), float4(0, 0, 0, 0));
    // One row for each altitude. m_altitudes is 0 until SetFadeTextureSize has run, which gives a
    // single row, so with several altitudes that call has to come first.
    const auto rows = static_cast<UINT>(std::max(m_altitudes, 1));
    for (Keyframe& keyframe : m_keyframes)
    {
        if (FAILED(keyframe.sky.CreateFlat(m_device, static_cast<UINT>(size), rows, m_textureFormat)))
            return;
        WriteTexels(keyframe.sky, 0, size, black.data());
    }
}

void OrvelSkyRenderer::SetFadeTextureSize(int width, int height, int altitudes)
{
    // An unchanged size keeps the textures and what is in them.
    if (m_textureFormat == D3DFMT_UNKNOWN ||
        (width == m_fadeWidth && height == m_fadeHeight && altitudes == m_altitudes))
        return;

    m_fadeWidth = width;
    m_fadeHeight = height;
    m_altitudes = altitudes;
    for (Keyframe& keyframe : m_keyframes)
    {
        keyframe.loss = CreateFadeTexture();
        keyframe.inscatter = CreateFadeTexture();
    }
}

TableTexture OrvelSkyRenderer::CreateFadeTexture() const
{
    const auto width = static_cast<UINT>(m_fadeWidth);
    const auto height = static_cast<UINT>(m_fadeHeight);
    TableTexture texture;
    if (m_altitudes < 2)
        texture.CreateFlat(m_device, width, height, m_textureFormat);
    else
        texture.CreateVolume(m_device, width, height, static_cast<UINT>(m_altitudes), m_textureFormat);
    return texture;
}

void OrvelSkyRenderer::FillSkyTextureBlock(int altitude, int buffer, int first, int count, const float4* sky)
{
    // Rows follow each other in the count: with a size of 128, altitude 2 and first 10 give texel
    // 266.
    WriteTexels(m_keyframes[static_cast<std::size_t>(buffer)].sky, altitude * m_skySize + first, count, sky);
}

void OrvelSkyRenderer::FillFadeTexturesBlock(int altitude, int buffer, int first, int count, const float4* loss,
                                             const float4* inscatter)
{
    const auto fill = [&](const TableTexture& texture, const float4* texels)
    {
        // A layer of 32 by 128 holds 4096 texels, so altitude 2 and first 5 give texel 8197. A
        // flat texture has one layer, and the altitude is ignored.
        const int layerStart = texture.IsVolume() ? altitude * m_fadeWidth * m_fadeHeight : 0;
        WriteTexels(texture, layerStart + first, count, texels);
    };
    const Keyframe& keyframe = m_keyframes[static_cast<std::size_t>(buffer)];
    fill(keyframe.loss, loss);
    fill(keyframe.inscatter, inscatter);
}

void OrvelSkyRenderer::WriteTexels(const TableTexture& texture, int first, int count, const float4* texels)
{
    const auto start = static_cast<std::size_t>(first);
    // A negative count becomes 0; the cast alone would turn it into a huge length.
    const auto length = static_cast<std::size_t>(std::max(count, 0));
    if (m_textureFormat == D3DFMT_A32B32G32R32F)
    {
        // A float4 already has the layout of this format, so the block goes in unconverted. The
        // lock is a temporary that ends with the statement.
        texture.Lock().Write(start, length, texels, sizeof(float4));
        return;
    }

    // The vector is a member so that its memory serves again for the next block.
    m_halves.resize(length);
    std::transform(texels, texels + length, m_halves.begin(),
                   [](const float4& texel) -> HalfTexel {
                       return {ToFloat16(texel.x), ToFloat16(texel.y), ToFloat16(texel.z), ToFloat16(texel.w)};
                   });
    texture.Lock().Write(start, length, m_halves.data(), sizeof(HalfTexel));
}

void OrvelSkyRenderer::CycleTexturesForward()
{
    // Keyframes 0, 1, 2 become 1, 2, 0: the one just filled joins the blend as its second, and the
    // oldest moves to the end to be overwritten. Pointers from GetFadeTextures are out of order
    // after this.
    std::rotate(m_keyframes.begin(), m_keyframes.begin() + 1, m_keyframes.end());
}

void OrvelSkyRenderer::GetFadeTextures(IDirect3DBaseTexture9** loss1, IDirect3DBaseTexture9** loss2,
                                       IDirect3DBaseTexture9** inscatter1, IDirect3DBaseTexture9** inscatter2) const
{
    *loss1 = m_keyframes[0].loss.Get();
    *loss2 = m_keyframes[1].loss.Get();
    *inscatter1 = m_keyframes[0].inscatter.Get();
    *inscatter2 = m_keyframes[1].inscatter.Get();
}
