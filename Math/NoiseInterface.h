#pragma once

#include "Graph/StandardNodes/MemoryUsageInterface.h"
#include "Math/NoiseFilter.h"

namespace orvel::math
{

/// Fractal value noise, from 0 to 1, with period 1 on each axis. Evaluate it only after Setup.
/// Range and period hold for coordinates of 0 and above: a negative one is split into cells towards zero.
class ORVEL_API NoiseInterface : public graph::standardnodes::MemoryUsageInterface
{
public:
    virtual ~NoiseInterface() = default;

    /// Draws a new lattice.
    /// @param frequency    lattice points along each axis of the first octave, at least 1
    /// @param octaves      at least 1; each has twice the frequency of the one before
    /// @param persistence  the amplitude of an octave over that of the one before
    virtual void Setup(unsigned frequency, int seed, int octaves, float persistence) = 0;

    /// The noise at a cell of the grid given to SetCacheGrid.
    virtual float PerlinNoise3D(int x, int y, int z) const = 0;

    virtual float PerlinNoise3D(float x, float y, float z) const = 0;
    virtual float PerlinNoise2D(float x, float y) const = 0;

    /// How many cells span one period on each axis.
    virtual void SetCacheGrid(int x, int y, int z) = 0;

    /// The filter is not owned. Null removes it.
    virtual void SetFilter(NoiseFilter* filter) = 0;
};

} // namespace orvel::math
