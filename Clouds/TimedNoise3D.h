#pragma once

#include "Math/Noise3D.h"

namespace orvel::clouds
{

/// Value noise that changes smoothly with time, and fades out towards a ceiling instead of repeating upwards.
/// Each lattice point swings between 0 and 1; its random value is its phase.
class ORVEL_API TimedNoise3D : public math::Noise3D
{
public:
    /// @param memory  null for the heap
    explicit TimedNoise3D(graph::meta::MemoryInterface* memory = nullptr) : Noise3D(memory) {}

    /// In periods of the first octave. Each further octave swings twice as fast.
    void SetTime(float time) { m_time = time; }

    /// The ceiling, in lattice cells of the first octave. The lowest lattice layer is always below it.
    void SetInitialGridHeight(float height) { m_initialGridHeight = height; }

    /// Lattice cells are cubes when measured in cells of the cache grid, which must have been set.
    float PerlinNoise3D(float x, float y, float z) const override;
    using Noise3D::PerlinNoise3D;

protected:
    /// A lattice point at time t; 0 outside the layers from 0 up to, but not including, kmax.
    float cvalue_at(int i, int j, int k, float t, int kmax) const;

    /// One octave, at a position in lattice cells.
    float cnoise3(const float p[3], float t, int kmax) const;

private:
    float m_time = 0;
    float m_initialGridHeight = 0;
};

} // namespace orvel::clouds
