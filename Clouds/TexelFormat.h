#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orvel::clouds::TextureGenerator
{

/// Where the four channels lie in a 32-bit word, and which of its bytes make a texel.
struct TexelFormat
{
    struct Channel
    {
        /// A value from 0 to 1, rounded down and in its place. Anything else is limited to that range.
        std::uint32_t Pack(float value) const
        {
            const float scaled = value * static_cast<float>(maximum);
            if (scaled >= static_cast<float>(maximum))
                return GetMask();
            return scaled > 0 ? static_cast<std::uint32_t>(scaled) << shift : 0;
        }

        std::uint32_t GetMask() const { return maximum << shift; }

        unsigned shift;
        std::uint32_t maximum;
    };

    void Write(unsigned char* buffer, std::size_t texel, float density, float light, float secondary,
               float ambient) const
    {
        WriteWord(buffer, texel,
                  channels[0].Pack(density) | channels[1].Pack(light) | channels[2].Pack(secondary) |
                      channels[3].Pack(ambient));
    }

    /// Consecutive texels, from one array for each channel.
    void WriteRun(unsigned char* buffer, std::size_t first, unsigned count,
                  const std::array<const float*, 4>& values) const
    {
        // A copy cannot be changed by the bytes that are written, so it stays in registers.
        const TexelFormat format = *this;
        const auto [density, light, secondary, ambient] = values;
        for (unsigned n = 0; n < count; ++n)
            format.Write(buffer, first + n, density[n], light[n], secondary[n], ambient[n]);
    }

    /// Leaves all other bits of the texel as they are.
    void WriteChannel(unsigned char* buffer, std::size_t texel, unsigned channel, float value) const
    {
        std::uint32_t word = 0;
        std::memcpy(&word, buffer + texel * bytesPerTexel, bytesPerTexel);
        word <<= skippedBits;
        WriteWord(buffer, texel, (word & ~channels[channel].GetMask()) | channels[channel].Pack(value));
    }

    void WriteWord(unsigned char* buffer, std::size_t texel, std::uint32_t word) const
    {
        word >>= skippedBits;
        if (bytesPerTexel == sizeof word) // a copy of a fixed size is one store, any other a call
            std::memcpy(buffer + texel * sizeof word, &word, sizeof word);
        else
            std::memcpy(buffer + texel * bytesPerTexel, &word, bytesPerTexel);
    }

    std::array<Channel, 4> channels{{{16, 255}, {0, 255}, {8, 255}, {24, 255}}};
    unsigned bytesPerTexel = 4;
    unsigned skippedBits = 0; ///< of the word, below the texel
};

/// What SetBits last set.
TexelFormat GetFormat();

} // namespace orvel::clouds::TextureGenerator
