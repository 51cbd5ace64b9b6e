/*
 * Keeps three buffers of fade and sky texels in memory and logs each call as a short word, so that
 * tests can compare both the traffic and the resulting texels. The size calls allocate zeroed
 * tables, the fill calls copy blocks into them, and cycling moves the buffers on by one keyframe.
 * The fade size must be set before the sky size, which takes its number of layers from it.
 */
#pragma once

#include "Sky/FadeTableCallback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <utility>
#include <vector>

namespace test
{

/// Mirrors a fade table as a renderer would, and keeps a log of the calls.
class RecordingCallback final : public orvel::sky::FadeTableCallback
{
public:
    using float4 = orvel::sky::float4;

    /// The components of all layers.
    struct Buffer
    {
        // Four floats per texel, one layer after another.
        std::vector<float> loss, inscatter, sky;
    };

    void SetFadeTextureSize(int width, int height, int altitudes) override
    {
        m_log << "fade=" << width << 'x' << height << 'x' << altitudes << ' ';
        m_fadeSize = width * height;
        m_altitudes = altitudes;
        for (Buffer& buffer : buffers)
            buffer.loss = buffer.inscatter = std::vector<float>(4 * m_fadeSize * altitudes);
    }

    void SetSkyTextureSize(int size) override
    {
        m_log << "sky=" << size << ' ';
        m_skySize = size;
        for (Buffer& buffer : buffers)
            buffer.sky = std::vector<float>(4 * size * m_altitudes);
    }

    void FillFadeTexturesBlock(int altitude, int buffer, int first, int count, const float4* loss,
                               const float4* inscatter) override
    {
        m_log << 'F' << altitude << buffer << ':' << first << '+' << count << ' ';
        // A buffer index outside 0 to 2 makes at() throw.
        Copy(loss, buffers.at(buffer).loss, m_fadeSize, altitude, first, count);
        Copy(inscatter, buffers.at(buffer).inscatter, m_fadeSize, altitude, first, count);
    }

    void FillSkyTextureBlock(int altitude, int buffer, int first, int count, const float4* sky) override
    {
        m_log << 'S' << altitude << buffer << ':' << first << '+' << count << ' ';
        Copy(sky, buffers.at(buffer).sky, m_skySize, altitude, first, count);
    }

    void CycleTexturesForward() override
    {
        m_log << "cycle ";
        // Buffer 1 becomes 0 and 2 becomes 1; the old buffer 0 goes last and keeps its texels
        // until new blocks overwrite them.
        std::rotate(buffers.begin(), buffers.begin() + 1, buffers.end());
    }

    /// The calls since the last time. "F02:4+8" is a fade block for layer 0 and buffer 2, of 8 texels from texel 4.
    std::string TakeLog() { return std::exchange(m_log, {}).str(); }

    std::array<Buffer, 3> buffers;

private:
    void Copy(const float4* texels, std::vector<float>& table, int size, int altitude, int first, int count) const
    {
        // A block that is empty or runs past its layer fails the test and returns before anything
        // is written.
        ASSERT_TRUE(altitude < m_altitudes && first >= 0 && count > 0 && first + count <= size);
        // With 8 texels a layer, texel 2 of layer 1 starts at float 4 * (8 + 2) = 40.
        for (int i = 0; i < 4 * count; ++i)
            table[4 * (altitude * size + first) + i] = texels[i / 4][i % 4];
    }

    std::ostringstream m_log;
    int m_fadeSize = 0, m_skySize = 0, m_altitudes = 0;
};

} // namespace test
