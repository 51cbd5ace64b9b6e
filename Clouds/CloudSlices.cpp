/*
 * Places the slices in sequences, recycles them as the camera moves, and lists those to draw.
 * MakeSequences sets distances and noise offsets; Scroll then moves only a sequence's start and
 * its nearest index. The slices' distances stay as they were, so they must be brought up to date
 * before ListVisible sorts by them. The list points into m_slices, so whatever replaces the slices
 * must also renew the list.
 */
#include "Clouds/CloudSlices.h"

#include <algorithm>
#include <cmath>

namespace orvel::clouds
{

namespace
{

constexpr int NoiseSeed = 13561;

/// The first five sequences have 1 + 1 + 2 + 4 + 8 times as many slices as the first. A sixth takes the remainder.
constexpr unsigned SlicesPerCoarsest = 16;

/// The most steps that are scrolled one by one. A camera that goes further has jumped.
constexpr float LongestScroll = 4096;

bool CompareSliceDistance(const CloudSlices::RealtimeSlice* a, const CloudSlices::RealtimeSlice* b)
{
    return b->distance < a->distance;
}

} // namespace

CloudSlices::CloudSlices()
{
    m_random.Seed(NoiseSeed);
}

CloudSlices& CloudSlices::operator=(const CloudSlices& other)
{
    m_random = other.m_random;
    m_noiseRange = other.m_noiseRange;
    m_slices = other.m_slices;
    m_sequences = other.m_sequences;
    m_list = other.m_list;
    // The copied pointers still lead into the other object's slices; each is moved to the same
    // position in this one's.
    for (RealtimeSlice*& slice : m_list)
        if (slice)
            slice = &m_slices[slice - other.m_slices.data()];
    return *this;
}

void CloudSlices::MakeSequences(unsigned count, float maxDistance)
{
    m_noiseRange = maxDistance;
    m_slices.assign(count, {});
    m_list.assign(count, nullptr);
    m_sequences.clear();

    // To double the density, a sequence needs as many slices as all before it have together.
    const unsigned coarsest = std::max(count / SlicesPerCoarsest, 1u);
    float start = maxDistance / static_cast<float>(coarsest);
    for (unsigned placed = 0; placed < count; start /= 2)
    {
        // For 70 slices over 16000 m, coarsest is 4. The first sequence stands at 4000, 8000,
        // 12000 and 16000, the second at 2000, 6000, 10000 and 14000, and the third has 8 from
        // 1000 in steps of 2000. The sixth would need 64 but gets the last 6, at its full density,
        // from 125 to 1375.
        const unsigned planned = std::max(placed, coarsest);
        const float step = maxDistance / static_cast<float>(planned);
        const RealtimeSequence sequence{start, step, std::min(planned, count - placed), placed, 0};
        for (unsigned j = 0; j < sequence.count; ++j)
        {
            RealtimeSlice& slice = GetSlice(sequence, j);
            slice.distance = start + static_cast<float>(j) * step;
            DrawNoiseOffsets(slice);
        }
        m_sequences.push_back(sequence);
        placed += sequence.count;
    }
}

void CloudSlices::MakeBlank(unsigned count)
{
    m_slices.assign(count, {});
    m_sequences.assign(1, {0, 0, count, 0, 0});
    m_list.clear();
    for (RealtimeSlice& slice : m_slices)
        m_list.push_back(&slice);
}

void CloudSlices::Clear()
{
    m_slices.clear();
    m_sequences.clear();
    std::fill(m_list.begin(), m_list.end(), nullptr);
}

void CloudSlices::Scroll(unsigned index, float forward)
{
    RealtimeSequence& sequence = m_sequences[index];
    // After a jump every slice gets new noise, and only the remainder of a step is left to scroll,
    // which keeps the loops below short.
    if (std::abs(forward) > LongestScroll * sequence.step)
    {
        for (unsigned j = 0; j < sequence.count; ++j)
            DrawNoiseOffsets(GetSlice(sequence, j));
        forward = std::fmod(forward, sequence.step);
    }

    sequence.start -= forward;
    // With a step of 1000 and a start of 300, moving 500 forward gives -200. The nearest slice is
    // redrawn, becomes the farthest, and the start is 800.
    for (; sequence.start < 0; sequence.start += sequence.step)
    {
        DrawNoiseOffsets(GetSlice(sequence, 0));
        sequence.nearest = (sequence.nearest + 1) % sequence.count;
    }
    for (; sequence.start > sequence.step; sequence.start -= sequence.step)
    {
        // Adding the count first keeps the unsigned index from wrapping below 0. The index moves
        // before the redraw here, since the farthest slice is the one that comes back as the
        // nearest.
        sequence.nearest = (sequence.nearest + sequence.count - 1) % sequence.count;
        DrawNoiseOffsets(GetSlice(sequence, 0));
    }
}

void CloudSlices::ReserveStrips(unsigned count)
{
    for (RealtimeSlice& slice : m_slices)
        slice.quadStrips.reserve(count);
}

void CloudSlices::ListVisible()
{
    m_list.clear();
    for (RealtimeSlice& slice : m_slices)
        if (slice.fade != 0)
            m_list.push_back(&slice);
    std::sort(m_list.begin(), m_list.end(), CompareSliceDistance);
}

void CloudSlices::DrawNoiseOffsets(RealtimeSlice& slice) const
{
    slice.noiseOffsetX = m_random.FRand(0, 1) * m_noiseRange;
    slice.noiseOffsetY = m_random.FRand(0, 1) * m_noiseRange;
}

} // namespace orvel::clouds
