/*
 * Turns the cloud's grid into texels and hands them to the render callback. InitCallback sizes the
 * textures, then generates, lights and packs all three whole, while UpdateCloudTexture packs
 * texture 2 piece by piece as the interpolation grows. Both end in SendBlock, which packs into one
 * buffer kept between calls.
 */
#include "Clouds/CloudKeyframer.h"
#include "Clouds/TextureGenerator.h"

#include <algorithm>

namespace orvel::clouds
{

namespace
{

/// Where in a step the packing of texture 2 begins, and the share of the step that it takes.
constexpr float PackingStart = 0.5f;
constexpr float PackingShare = 0.45f;

constexpr unsigned MaxBytesPerTexel = 4;

/// The masks of red, green, blue and alpha.
constexpr unsigned Direct3DMasks[] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
constexpr unsigned OpenGLMasks[] = {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF};

} // namespace

void CloudKeyframer::SetBits(unsigned density, unsigned light, unsigned secondary, unsigned ambient,
                             unsigned bytesPerTexel, bool highBytes)
{
    // SendBlock's buffer has room for 4 bytes a texel, so 8 becomes 4; 0 becomes 1.
    m_packing = {{density, light, secondary, ambient}, std::clamp(bytesPerTexel, 1u, MaxBytesPerTexel), highBytes};
}

void CloudKeyframer::SetBits(GridVariable first, GridVariable second, GridVariable third, GridVariable fourth)
{
    const unsigned* mask = OpenGL ? OpenGLMasks : Direct3DMasks;
    // Without OpenGL, the order Density, SecondaryLight, DirectLight, AmbientLight gives the masks
    // that m_packing starts with. A value outside the enum still uses up its channel, and one that
    // is not named keeps its old mask.
    for (const GridVariable variable : {first, second, third, fourth})
    {
        if (variable >= Density && variable <= AmbientLight)
            m_packing.masks[variable] = *mask;
        ++mask;
    }
}

const CloudKeyframer::Packing& CloudKeyframer::GetPacking() const
{
    static constexpr Packing SixteenBits{{0xF000, 0x0F00, 0x00F0, 0x000F}, 2, false};
    return Use16Bit ? SixteenBits : m_packing;
}

void CloudKeyframer::ApplyBits()
{
    const auto& [masks, bytesPerTexel, highBytes] = GetPacking();
    TextureGenerator::SetBits(masks[Density], masks[DirectLight], masks[SecondaryLight], masks[AmbientLight],
                              bytesPerTexel, highBytes);
}

CloudKeyframer::TextureSize CloudKeyframer::GetTextureSize() const
{
    return {m_cloud->GetGridWidth(), m_cloud->GetGridLength(), Make2DTextures ? 1 : m_cloud->GetGridHeight()};
}

unsigned CloudKeyframer::GetNumTexels() const
{
    const auto [width, length, height] = GetTextureSize();
    return width * length * height;
}

void CloudKeyframer::InitCallback()
{
    if (!m_callback)
        return;

    // SendBlock compares this size with the grid's, so it must be set before the first
    // InitTexture.
    m_callbackSize = GetTextureSize();
    m_callback->SetCloudTextureSize(m_callbackSize[0], m_callbackSize[1], m_callbackSize[2]);
    for (int texture = 0; texture < 3; ++texture)
        InitTexture(texture);
}

void CloudKeyframer::InitTexture(int texture)
{
    // Humidity and time must be set before Generate, and MoveToState must find the light's
    // direction before ReLight uses it.
    m_cloud->SetHumidity(UserKeyframes ? GetKeyframe(m_keyframeIndex + texture).humidity : Cloudiness);
    MoveToState(texture);
    m_cloud->Generate();
    m_cloud->ReLight(m_directionToLight);
    SendBlock(texture, 0, GetNumTexels());
}

void CloudKeyframer::UpdateCloudTexture()
{
    // An interpolation of 0.725 gives a progress of 0.5, so half the texels are due. The negated
    // test also stops a progress that is not a number.
    const float progress = (m_interpolation - PackingStart) / PackingShare;
    if (m_textureComplete || !(progress > 0))
        return;

    const unsigned total = GetNumTexels();
    const unsigned due = progress < 1 ? static_cast<unsigned>(static_cast<float>(total) * progress) : total;
    // If time has run back, less is due than done, and the unsigned difference would wrap. After a
    // failed block the count stays, so the next call tries again.
    if (due < m_texelsDone || !SendBlock(2, m_texelsDone, due - m_texelsDone))
        return;

    m_textureComplete = due >= total;
    m_texelsDone = m_textureComplete ? 0 : due;
}

// False if the cloud is not ready to be packed: the buffer then still holds an old state.
bool CloudKeyframer::SendBlock(int texture, unsigned first, unsigned count)
{
    // Sized for the widest texel, so that the packing may change at any time.
    m_texels.resize(std::max(m_texels.size(), std::size_t{GetNumTexels()} * MaxBytesPerTexel));

    // The generator's bits are static, so another user may have changed them since the last block.
    ApplyBits();
    unsigned char* const texels = m_texels.data();
    const bool packed = Make2DTextures
                            ? TextureGenerator::Partial2DCloudTextureFill(m_cloud, first, count, texels)
                            : TextureGenerator::PartialCloudTextureFill(m_cloud, first, count, texels, false, 0, true);

    // A block for a grid of another size would not fit the callback's textures.
    if (packed && m_callback && m_callbackSize == GetTextureSize())
        m_callback->FillCloudTextureBlock(texture, first, count, texels + first * GetPacking().bytesPerTexel);
    return packed;
}

} // namespace orvel::clouds
