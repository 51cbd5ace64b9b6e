/*
 * Checks the generator draw by draw against std::minstd_rand, which follows the same sequence of
 * states. DrawOfState turns a reference state into the float that FRand(0, 1) should return. The
 * order of draws matters throughout, since one draw too many or too few shifts all that follow.
 */
#include "Math/RandomNumberGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

using orvel::math::RandomNumberGenerator;

constexpr int Modulus = 2147483647;

float DrawOfState(double state)
{
    return static_cast<float>((state - 1) / 2147483648.0);
}

TEST(RandomNumberGenerator, FollowsThePublishedSequence)
{
    const RandomNumberGenerator generator;
    for (const double state : {48271, 182605794, 1291394886, 1914720637, 2078669041})
        EXPECT_EQ(generator.FRand(0, 1), DrawOfState(state));
    // Five draws precede the loop and 9994 happen in it, so the next one is number 10000.
    for (int draw = 6; draw < 10000; ++draw)
        generator.FRand(0, 1);
    EXPECT_EQ(generator.FRand(0, 1), DrawOfState(399268537)); // the check value of the C++ standard
}

TEST(RandomNumberGenerator, EverySeedGivesAValidState)
{
    const struct
    {
        int seed;
        unsigned state;
    } cases[] = {{13561, 13561}, {-5, Modulus - 5}, {-Modulus - 1, Modulus - 1}, {0, 1}, {Modulus, 1}, {-Modulus, 1}};
    // Seeds are reduced modulo 2147483647 into the positive range, so -5 becomes 2147483642.
    // Multiples of the modulus would give state 0, which multiplication cannot leave, and they
    // become 1.
    for (const auto& c : cases)
    {
        RandomNumberGenerator generator;
        generator.Seed(c.seed);
        std::minstd_rand reference(c.state);
        for (int draw = 0; draw < 100; ++draw)
            ASSERT_EQ(generator.FRand(-3, 7), static_cast<float>(-3 + 10.0 * DrawOfState(reference()))) << c.seed;
    }
}

TEST(RandomNumberGenerator, SkipsAStateThatRoundsToOne)
{
    constexpr int BeforeTheHighestState = 247665088;
    ASSERT_EQ(std::minstd_rand(BeforeTheHighestState)(), Modulus - 1u);

    RandomNumberGenerator generator;
    generator.Seed(BeforeTheHighestState);
    // The highest state gives 2147483645 / 2147483648, which rounds to 1 as a float. The generator
    // passes over it and returns the draw of the state after it.
    EXPECT_EQ(generator.FRand(0, 1), DrawOfState(Modulus - 48271));
}

TEST(RandomNumberGenerator, DirectionsDrawRadiusThenAzimuthThenElevation)
{
    std::minstd_rand reference;
    const RandomNumberGenerator generator;
    for (const bool inBall : {false, true, true, false})
    {
        // A point in the ball takes three draws and a direction takes two. Mixing both kinds shows
        // that a direction leaves no draw unused or borrowed.
        const double radius = inBall ? 1 - std::pow(DrawOfState(reference()), 4) : 1;
        const double azimuth = 2 * M_PI * DrawOfState(reference());
        const double height = 2.0 * DrawOfState(reference()) - 1;
        const double ring = std::sqrt(1 - height * height);

        float x = 0, y = 0, z = 0;
        inBall ? generator.SphericalRandom(x, y, z) : generator.RandomDirection(x, y, z);
        EXPECT_NEAR(x, radius * ring * std::sin(azimuth), 1e-6);
        EXPECT_NEAR(y, radius * ring * std::cos(azimuth), 1e-6);
        EXPECT_NEAR(z, radius * height, 1e-6);
    }
}

} // namespace
