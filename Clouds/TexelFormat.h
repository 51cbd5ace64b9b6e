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
        std::memcpy(buffer + texel * bytesPerTexel, &word, bytesPerTexel);
    }

    std::array<Channel, 4> channels{{{16, 255}, {0, 255}, {8, 255}, {24, 255}}};
    unsigned bytesPerTexel = 4;
    unsigned skippedBits = 0; ///< of the word, below the texel
};

/// What SetBits last set.
TexelFormat GetFormat();

} // namespace orvel::clouds::TextureGenerator
