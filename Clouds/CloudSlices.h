#pragma once

#include "Math/RandomNumberGenerator.h"
#include "Sky/float4.h"

#include <vector>

namespace orvel::clouds
{

/// The slices of a cloud geometry, which are spherical shells around the camera, and a list of those to draw.
/// Slices come in evenly spaced sequences. Each sequence lies halfway between the slices of all before it, so the
/// spacing is as fine as the last sequence that reaches a distance.
class ORVEL_API CloudSlices
{
public:
    struct RealtimeSlice
    {
        float distance = 0;                       ///< metres from the camera
        float fade = 0;                           ///< 0 to 1
        float noiseOffsetX = 0, noiseOffsetY = 0; ///< metres
        float depth = 0;                          ///< the step of its sequence times the fade, in metres

        /// The rings that hold this slice's band and those of all farther slices; where those rings begin and end in
        /// the whole sphere's index list; and the vertices that stand there.
        unsigned firstRing = 0, lastRing = 0;
        unsigned firstIndex = 0, lastIndex = 0;
        unsigned firstVertex = 0, lastVertex = 0;

        std::vector<sky::float4> loss, inscatter; ///< for each ring from firstRing to lastRing
        std::vector<int> quadStrips;              ///< positions in the geometry's list of strips
    };

    /// A ring buffer of slices, so that scrolling neither moves nor allocates one.
    struct RealtimeSequence
    {
        float start; ///< the distance of the nearest slice, from 0 to one step
        float step;  ///< metres between neighbours; 0 for slices that are placed by hand
        unsigned count;
        unsigned first;   ///< where its slices begin among all slices
        unsigned nearest; ///< which of its slices is the nearest
    };

    CloudSlices();
    CloudSlices(const CloudSlices& other) { *this = other; }
    CloudSlices& operator=(const CloudSlices& other);

    /// Replaces all slices by up to six sequences, with random noise offsets. The list gets a null for each slice.
    void MakeSequences(unsigned count, float maxDistance);

    /// Replaces all slices by one sequence of blank ones, and lists them.
    void MakeBlank(unsigned count);

    /// Deletes the sequences and their slices. The list keeps its length, and holds nulls.
    void Clear();

    /// Follows a camera that has moved forward, in metres. A slice that leaves its sequence at one end comes back at
    /// the other, with new noise offsets.
    /// @param index  of the sequence, whose step must be positive
    void Scroll(unsigned index, float forward);

    /// Makes room in every slice for its list of strips.
    void ReserveStrips(unsigned count);

    /// Lists the slices whose fade is not 0, from far to near.
    void ListVisible();

    const std::vector<RealtimeSlice*>& GetList() const { return m_list; }
    const std::vector<RealtimeSequence>& GetSequences() const { return m_sequences; }

    /// @param index  counted from the nearest, and below the sequence's count
    RealtimeSlice& GetSlice(const RealtimeSequence& sequence, unsigned index)
    {
        return m_slices[sequence.first + (sequence.nearest + index) % sequence.count];
    }

private:
    void DrawNoiseOffsets(RealtimeSlice& slice) const;

    math::RandomNumberGenerator m_random;
    float m_noiseRange = 0; ///< metres
    std::vector<RealtimeSlice> m_slices;
    std::vector<RealtimeSequence> m_sequences;
    std::vector<RealtimeSlice*> m_list;
};

} // namespace orvel::clouds
