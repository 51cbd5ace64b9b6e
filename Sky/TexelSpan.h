#pragma once

#include "Sky/SkyMath.h"

namespace orvel::sky
{

/// The two neighbouring texels that a filtered read blends along one axis of a table.
struct TexelSpan
{
    enum class Addressing
    {
        Wrap,
        Clamp,
        Border
    };

    /// The index of a texel that lies in the border.
    static constexpr int Outside = -1;

    /// @param coordinate  0 at the first texel and 1 a whole texel past the last; a NaN counts as 0
    /// @param size        at least 1
    TexelSpan(float coordinate, int size, Addressing addressing)
    {
        // Bring the position near the table first, so that its index fits an int.
        const auto extent = static_cast<float>(size);
        float position = coordinate * extent;
        position = addressing == Addressing::Wrap ? std::fmod(position, extent) : std::clamp(position, -1.0f, extent);
        if (std::isnan(position))
            position = 0;

        const int index = static_cast<int>(position > 0 ? position : position - 1);
        first = Address(index, size, addressing);
        second = Address(index + 1, size, addressing);
        share = position - static_cast<float>(index);
    }

    int first;
    int second;
    float share; ///< of the second, 0 to 1

private:
    static int Address(int index, int size, Addressing addressing)
    {
        if (addressing == Addressing::Wrap)
            return WrapIndex(index, size);
        if (addressing == Addressing::Clamp)
            return std::clamp(index, 0, size - 1);
        return index >= 0 && index < size ? index : Outside;
    }
};

} // namespace orvel::sky
