/*
 * Holds texels twice: as bytes that callers edit and as an OpenGL texture made on first use.
 * Edit() marks a level, and the next use as target or source uploads the marked levels. One flag,
 * m_mipsAreStale, records that the texture has changed, and UseAsSource() then regenerates mips if
 * the texture asks for them. Names must be fetched again for each use, or edits and stale mips go
 * unnoticed.
 */
#include "StandIns/Direct3D9/TexelStore.h"

#include "StandIns/Direct3D9/Context.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <utility>

namespace standin
{

// No side falls below 1: 8 by 2 at level 2 is 2 by 1.
Extent Extent::AtLevel(UINT level) const
{
    return {std::max(width >> level, 1u), std::max(height >> level, 1u), std::max(depth >> level, 1u)};
}

UINT Extent::CountLevels() const
{
    UINT levels = 0;
    // Halving rounds down: a longest side of 6 goes 6, 3, 1 and counts three levels.
    for (UINT side = std::max({width, height, depth}); side > 0; side /= 2)
        ++levels;
    return levels;
}

TexelStore::TexelStore(const TexelFormat& format, Extent extent, UINT levels, bool isVolume, bool generatesMips)
    : m_format(format), m_extent(extent), m_isVolume(isVolume), m_generatesMips(generatesMips), m_levels(levels)
{
}

TexelStore::~TexelStore()
{
    if (!m_texture)
        return;
    UseContext();
    glDeleteTextures(1, &m_texture);
    // The slice may never have been made; OpenGL ignores the name 0.
    glDeleteTextures(1, &m_slice);
}

void* TexelStore::Edit(UINT level)
{
    const Extent size = GetExtent(level);
    // The size of a level is fixed, so a later edit keeps its earlier bytes and their address.
    m_levels[level].bytes.resize(std::size_t{m_format.bytes} * size.width * size.height * size.depth);
    m_levels[level].edited = true;
    return m_levels[level].bytes.data();
}

unsigned TexelStore::UseAsTarget()
{
    Upload();
    // Set after the upload and ahead of the caller's writes, which this class cannot see.
    m_mipsAreStale = true;
    return m_texture;
}

unsigned TexelStore::UseAsSource(bool asVolume)
{
    Upload();
    // Must follow Upload(), which may set the flag. The flag is cleared even where no mips are
    // generated.
    if (std::exchange(m_mipsAreStale, false) && m_generatesMips)
        glGenerateTextureMipmap(m_texture);
    return asVolume && !m_isVolume ? CopyToSlice() : m_texture;
}

Image TexelStore::Read(UINT level)
{
    const Extent size = GetExtent(level);
    const std::size_t count = std::size_t{size.width} * size.height * size.depth;
    Image image{static_cast<int>(size.width), static_cast<int>(size.height), static_cast<int>(size.depth),
                std::vector<Pixel>(count)};

    // Passing the texture's own kind avoids the slice copy.
    const GLuint texture = UseAsSource(m_isVolume);
    if (m_format.IsDepth())
    {
        std::vector<float> depths(count);
        glGetTextureImage(texture, level, GL_DEPTH_COMPONENT, GL_FLOAT, count * sizeof(float), depths.data());
        // Depth fills only the first component given to each pixel.
        std::transform(depths.begin(), depths.end(), image.pixels.begin(), [](float depth) { return Pixel{depth}; });
    }
    else
        glGetTextureImage(texture, level, GL_RGBA, GL_FLOAT, count * sizeof(Pixel), image.pixels.data());
    return image;
}

unsigned TexelStore::CreateTexture(bool isVolume) const
{
    GLuint texture = 0;
    glCreateTextures(isVolume ? GL_TEXTURE_3D : GL_TEXTURE_2D, 1, &texture);
    if (isVolume)
        glTextureStorage3D(texture, m_levels.size(), m_format.glStorage, m_extent.width, m_extent.height,
                           m_extent.depth);
    else
        glTextureStorage2D(texture, m_levels.size(), m_format.glStorage, m_extent.width, m_extent.height);
    return texture;
}

void TexelStore::Upload()
{
    UseContext();
    if (!m_texture)
        m_texture = CreateTexture(m_isVolume); // llvmpipe fills it with zeros

    for (UINT level = 0; level < m_levels.size(); ++level)
    {
        // Clears the mark while testing it, so each edit is uploaded once.
        if (!std::exchange(m_levels[level].edited, false))
            continue;
        const Extent size = GetExtent(level);
        const void* bytes = m_levels[level].bytes.data();
        if (m_isVolume)
            glTextureSubImage3D(m_texture, level, 0, 0, 0, size.width, size.height, size.depth, m_format.glChannels,
                                m_format.glType, bytes);
        else
            glTextureSubImage2D(m_texture, level, 0, 0, size.width, size.height, m_format.glChannels, m_format.glType,
                                bytes);
        m_mipsAreStale = true;
    }
}

unsigned TexelStore::CopyToSlice()
{
    if (!m_slice)
        m_slice = CreateTexture(true);
    // Copied on every use, since the flat texture may have changed since the last one.
    for (UINT level = 0; level < m_levels.size(); ++level)
        glCopyImageSubData(m_texture, GL_TEXTURE_2D, level, 0, 0, 0, m_slice, GL_TEXTURE_3D, level, 0, 0, 0,
                           GetExtent(level).width, GetExtent(level).height, 1);
    return m_slice;
}

} // namespace standin
