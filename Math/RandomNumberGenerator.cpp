/*
 * Steps a multiplicative generator and shapes its draws into ranges, angles and points. Every draw
 * passes through FRand, which advances the one state word. The methods are const yet change that
 * state, so the order of calls decides the values, and threads that share a generator need a lock.
 */
#include "Math/RandomNumberGenerator.h"

#include "Math/Constants.h"

#include <cmath>

namespace orvel::math
{

namespace
{

// Park, Miller and Stockmeyer, Communications of the ACM 36(7), 1993.
constexpr std::int32_t Modulus = 2147483647;
constexpr std::int32_t Multiplier = 48271;

// Multiplier × state modulo Modulus, by Schrage's method: no term leaves 32 bits.
std::int32_t NextState(std::int32_t state)
{
    constexpr std::int32_t Quotient = Modulus / Multiplier;
    constexpr std::int32_t Remainder = Modulus % Multiplier;
    // Both products stay below the modulus because Remainder, 3399, is smaller than Quotient,
    // 44488. Their difference can be negative, which one added modulus corrects.
    const std::int32_t next = Multiplier * (state % Quotient) - Remainder * (state / Quotient);
    return next > 0 ? next : next + Modulus;
}

} // namespace

void RandomNumberGenerator::Seed(int seed)
{
    // A negative seed leaves a negative state, which the first NextState makes positive: -5 leads
    // to -241355 + 2147483647.
    m_state = seed % Modulus;
    if (m_state == 0) // it would stay 0 for ever
        m_state = 1;
}

float RandomNumberGenerator::FRand(float low, float high) const
{
    float share = 0;
    do
    {
        m_state = NextState(m_state);
        share = static_cast<float>(m_state - 1) * 0x1p-31f;
    } while (share >= 1); // the very highest states round up to 1
    return static_cast<float>(low + share * (static_cast<double>(high) - low));
}

void RandomNumberGenerator::RandomAngle(float& azimuth, float& elevation) const
{
    azimuth = 2 * FRand(0, 1) * Pi;
    // Equal steps in height cover equal areas of a sphere, so the sine is drawn uniformly, not the
    // elevation.
    elevation = std::asin(2 * FRand(0, 1) - 1);
}

void RandomNumberGenerator::RandomDirection(float& x, float& y, float& z) const
{
    RandomPointAtRadius(1, x, y, z);
}

void RandomNumberGenerator::SphericalRandom(float& x, float& y, float& z) const
{
    RandomPointAtRadius(1 - std::pow(FRand(0, 1), 4.0f), x, y, z);
}

void RandomNumberGenerator::RandomPointAtRadius(float radius, float& x, float& y, float& z) const
{
    float azimuth = 0;
    float elevation = 0;
    RandomAngle(azimuth, elevation);
    x = std::sin(azimuth) * radius * std::cos(elevation);
    y = std::cos(azimuth) * radius * std::cos(elevation);
    z = std::sin(elevation) * radius;
}

} // namespace orvel::math
