#pragma once

#include "StandIns/Direct3D9/Image.h"
#include "StandIns/Direct3D9/TexelFormat.h"

#include <vector>

namespace standin
{

struct Extent
{
    UINT width, height, depth;

    Extent AtLevel(UINT level) const;
    UINT CountLevels() const; ///< of a full mip chain
};

/// The mip levels of a texture or surface: a copy in memory that locks write to, and an OpenGL texture that is made
/// and brought up to date only when something reads it or draws into it.
class TexelStore
{
public:
    TexelStore(const TexelFormat& format, Extent extent, UINT levels, bool isVolume, bool generatesMips);
    TexelStore(const TexelStore&) = delete;
    TexelStore& operator=(const TexelStore&) = delete;
    ~TexelStore();

    const TexelFormat& GetFormat() const { return m_format; }
    Extent GetExtent(UINT level) const { return m_extent.AtLevel(level); }
    UINT CountLevels() const { return static_cast<UINT>(m_levels.size()); } ///< generated ones too

    /// The level's texels without gaps, zero at first. They are uploaded again before their next use.
    void* Edit(UINT level);

    /// The OpenGL texture, to draw into.
    unsigned UseAsTarget();

    /// The OpenGL texture, to sample. A volume sampler reads a flat texture as one slice, as graphics cards do.
    unsigned UseAsSource(bool asVolume);

    Image Read(UINT level);

private:
    struct Level
    {
        std::vector<BYTE> bytes;
        bool edited = false;
    };

    unsigned CreateTexture(bool isVolume) const;
    void Upload();
    unsigned CopyToSlice();

    const TexelFormat& m_format;
    Extent m_extent;
    bool m_isVolume, m_generatesMips;
    bool m_mipsAreStale = false;
    std::vector<Level> m_levels;
    unsigned m_texture = 0, m_slice = 0;
};

} // namespace standin
