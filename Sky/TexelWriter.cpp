#include "Sky/TexelWriter.h"

#include "Math/Truncate.h"
#include "Sky/FloatBits.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvel::sky::TextureGenerator
{

namespace
{

// The fields of IEEE 754 floats and half floats.
constexpr int FloatMantissaBits = 23;
constexpr int HalfMantissaBits = 10;
constexpr int DroppedBits = FloatMantissaBits - HalfMantissaBits;
constexpr std::uint32_t HiddenBit = 1u << FloatMantissaBits;
constexpr std::uint32_t ExponentMask = 0xFF;
constexpr int BiasDifference = 127 - 15;
constexpr std::uint32_t HalfSign = 0x8000;
constexpr std::uint32_t HalfInfinity = 0x7C00;
constexpr std::uint32_t LargestHalf = HalfInfinity - 1; // 65504

/// By the sign and exponent of a float, those of the half; 0 where it could be subnormal or overflow.
/// All zero until the first table of halves is written.
std::array<std::uint16_t, 512> halfExponents;

void BuildHalfExponents()
{
    constexpr unsigned HighestSafeExponent = 29;
    constexpr unsigned NegativeHalf = ExponentMask + 1;
    for (unsigned exponent = 1; exponent <= HighestSafeExponent; ++exponent)
    {
        const auto field = static_cast<std::uint16_t>(exponent << HalfMantissaBits);
        halfExponents[exponent + BiasDifference] = field;
        halfExponents[exponent + BiasDifference + NegativeHalf] = field | HalfSign;
    }
}

std::uint32_t ShiftRoundingToEven(std::uint32_t value, int bits)
{
    return (value + (1u << (bits - 1)) - 1 + ((value >> bits) & 1)) >> bits;
}

/// The half float without its sign. A finite float beyond the largest half gives the largest half: an infinity in a
/// table would turn to black or to pure colours where the shaders weigh it.
std::uint32_t ExactHalfMagnitude(std::uint32_t floatExponent, std::uint32_t mantissa)
{
    if (floatExponent == ExponentMask)
        return mantissa == 0 ? HalfInfinity : HalfInfinity | std::max(mantissa >> DroppedBits, 1u);

    const int exponent = static_cast<int>(floatExponent) - BiasDifference;
    if (exponent < -HalfMantissaBits)
        return 0;
    if (exponent <= 0)
        return ShiftRoundingToEven(mantissa | HiddenBit, DroppedBits + 1 - exponent);

    // A carry out of the mantissa moves into the exponent.
    const std::uint32_t field = static_cast<std::uint32_t>(exponent) << HalfMantissaBits;
    return std::min(field + ShiftRoundingToEven(mantissa, DroppedBits), LargestHalf);
}

unsigned char ToByte(float value, TexelWriter::ByteRange range)
{
    return static_cast<unsigned char>(math::Truncate(std::min(value, range.cap) * range.scale));
}

} // namespace

short ToFloat16(float value)
{
    if (value == 0)
        return 0;

    const std::uint32_t bits = FloatBits(value);
    const std::uint32_t signAndExponent = bits >> FloatMantissaBits;
    const std::uint32_t mantissa = bits & (HiddenBit - 1);
    if (const std::uint32_t head = halfExponents[signAndExponent])
        return static_cast<short>(head + ((mantissa + (1u << (DroppedBits - 1))) >> DroppedBits));

    const std::uint32_t sign = std::signbit(value) ? HalfSign : 0;
    return static_cast<short>(sign | ExactHalfMagnitude(signAndExponent & ExponentMask, mantissa));
}

TexelWriter::TexelWriter(void* target, ColourFormat format, unsigned texelBytes, ByteRange byteRange)
    : m_target(static_cast<unsigned char*>(target)), m_format(format), m_form(static_cast<Form>(texelBytes)),
      m_byteRange(byteRange)
{
    if (m_form == ThreeHalves || m_form == FourHalves)
        BuildHalfExponents();
    else if (m_form != FourBytes && m_form != ThreeFloats && m_form != FourFloats)
        throw BadParameter();
}

void TexelWriter::Write(std::size_t index, float4 value) const
{
    if (m_format == BGRA)
        std::swap(value.x, value.z);

    const auto store = [&](const void* components) { std::memcpy(m_target + index * m_form, components, m_form); };
    if (m_form == FourBytes)
    {
        const auto byte = [&](float component) { return ToByte(component, m_byteRange); };
        const unsigned char bytes[] = {byte(value.x), byte(value.y), byte(value.z), byte(value.w)};
        store(bytes);
    }
    else if (m_form == ThreeHalves || m_form == FourHalves)
    {
        const short halves[] = {ToFloat16(value.x), ToFloat16(value.y), ToFloat16(value.z), ToFloat16(value.w)};
        store(halves);
    }
    else
    {
        store(&value);
    }
}

} // namespace orvel::sky::TextureGenerator
