/*
 * Keeps a cloud as one bit per cell, packed into 32-bit words, and turns noise into masks of such
 * bits. Init and LoadGrid set the sizes and lay the words out anew, while the hooks for grid and
 * noise settings only adjust the settings and then call Recalculate, which a derived class
 * supplies. The accessors therefore check a cell against the sizes and the words alike.
 * MakeNoiseCache fills one shared array of 32 values that the mask methods read, so a mask belongs
 * to whichever word was cached last.
 */
#include "Clouds/CellularCloudGrid.h"

#include "Clouds/GridMath.h"

#include <iostream>

namespace orvel::clouds
{

using graph::meta::MemoryInterface;
using graph::meta::MemoryVector;

namespace
{

/// 0 counts as 1.
unsigned FloorLog2(unsigned n)
{
    // Counts halvings until nothing is left: 12 goes to 6, 3, 1 and 0, and the three that are not
    // 0 count, which gives 3.
    unsigned exponent = 0;
    while (n >>= 1)
        ++exponent;
    return exponent;
}

// 100 becomes 64, 64 stays as it is, and 0 becomes 1, so the result can be divided by.
unsigned RoundDownToPowerOfTwo(unsigned n)
{
    return 1u << FloorLog2(n);
}

/// 0 is the size of a grid that was never set up.
bool IsGridSize(std::uint32_t size, unsigned maximum)
{
    return size <= maximum && (size == 0 || IsPowerOfTwo(size));
}

} // namespace

void CellularCloudGrid::Init(graph::standardnodes::ShowProgressInterface* progress, MemoryInterface* memory,
                             graph::meta::Node* node, math::NoiseInterface* noise, unsigned length, unsigned width,
                             unsigned height)
{
    m_threshold = Humidity;
    if (noise)
        m_noise = noise;
    m_generator.Seed(static_cast<int>(RandomSeed));

    // A given 0 keeps the present size, raised to at least 1. A width of 100 is no multiple of 8,
    // so it is passed on as 0 and GridWidth stays.
    const auto adopt = [](unsigned& size, unsigned given) { size = given != 0 ? given : std::max(size, 1u); };
    adopt(GridLength, length);
    adopt(GridWidth, width % 8 == 0 ? width : 0);
    adopt(GridHeight, height);
    // Done before the loop, so that a cancelled run still leaves an empty grid of the new sizes.
    MakeEmptyWords(memory);

    for (unsigned z = 0; z < GridHeight; ++z)
    {
        if (progress)
        {
            progress->SetProgress(node, Share(z, GridHeight));
            if (progress->CancelRequested(node))
                return;
        }
        SweepNoiseCache(z);
    }
}

void CellularCloudGrid::MakeEmptyWords(MemoryInterface* memory)
{
    // A narrow row still takes a whole word. Width 8, length 16 and height 4 need 32 * 16 * 4 / 32
    // = 64 words, each with 24 spare bits.
    m_rowStride = std::max(GridWidth, BitsPerWord);
    const std::size_t count = std::size_t{m_rowStride} * GridLength * GridHeight / BitsPerWord;
    if (count != m_words.size())
        m_words = MemoryVector<std::uint32_t>(count, memory);
    else
        std::fill(m_words.begin(), m_words.end(), 0);
}

void CellularCloudGrid::SweepNoiseCache(unsigned z)
{
    const unsigned wordsPerRow = m_rowStride / BitsPerWord;
    const unsigned words = wordsPerRow * GridLength;

    // Each word's values replace those of the one before.
    for (unsigned word = IsNoiseCacheWatched() ? 0 : words - 1; word < words; ++word)
        MakeNoiseCache(z, word / wordsPerRow, word % wordsPerRow);
}

void CellularCloudGrid::DeallocateMemory(MemoryInterface*)
{
    // The sizes stay, so HasCell may still accept a cell; the accessors' check of the word makes
    // it read as 0.
    m_words = MemoryVector<std::uint32_t>();
}

unsigned CellularCloudGrid::GetMemoryUsage() const
{
    constexpr unsigned BytesCountedPerWord = 8;
    return static_cast<unsigned>(sizeof(CellularCloudGrid) + BytesCountedPerWord * m_words.size());
}

void CellularCloudGrid::GetIndexAndBit(unsigned x, unsigned y, unsigned z, unsigned& word, unsigned& bit) const
{
    // With a stride of 64 and a length of 16, cell (5, 2, 1) is number 5 + 64 * 18 = 1157, which
    // is bit 5 of word 36. Nothing is checked here.
    const unsigned cell = x + m_rowStride * (y + GridLength * z);
    word = cell / BitsPerWord;
    bit = cell % BitsPerWord;
}

// Until the next Init a grid that has grown has more cells than bits, so both accessors check the word as well.

void CellularCloudGrid::SetCloud(unsigned x, unsigned y, unsigned z, bool on)
{
    unsigned word, bit;
    GetIndexAndBit(x, y, z, word, bit);
    if (HasCell(x, y, z) && word < m_words.size())
        m_words[word] = on ? m_words[word] | 1u << bit : m_words[word] & ~(1u << bit);
}

float CellularCloudGrid::GetCloud(unsigned x, unsigned y, unsigned z) const
{
    unsigned word, bit;
    GetIndexAndBit(x, y, z, word, bit);
    return HasCell(x, y, z) && word < m_words.size() && (m_words[word] >> bit & 1) ? 1.0f : 0.0f;
}

float CellularCloudGrid::GetCloud(int x, int y, int z) const
{
    if (Wrap)
    {
        // The height does not wrap. A grid without width or length has no cell to wrap to.
        if (!IsInside(z, GridHeight) || GridWidth == 0 || GridLength == 0)
            return 0;
        x = WrapIndex(x, GridWidth);
        y = WrapIndex(y, GridLength);
    }
    else if (!IsInside(x, GridWidth) || !IsInside(y, GridLength) || !IsInside(z, GridHeight))
        return 0;
    // The casts pick the unsigned overload; with plain ints this method would call itself.
    return GetCloud(static_cast<unsigned>(x), static_cast<unsigned>(y), static_cast<unsigned>(z));
}

float CellularCloudGrid::InterpCloud(float x, float y, float z) const
{
    // Blends pairs of cells along x, pairs of those rows along y, and the two layers along z, so
    // eight cells are read. A neighbour past the edge follows the rules of the signed GetCloud.
    const GridCoordinate i(x), j(y), k(z);
    const auto row = [&](int cellY, int cellZ)
    { return Interpolate(GetCloud(i.cell, cellY, cellZ), GetCloud(i.cell + 1, cellY, cellZ), i.fraction); };
    const auto layer = [&](int cellZ) { return Interpolate(row(j.cell, cellZ), row(j.cell + 1, cellZ), j.fraction); };
    return Interpolate(layer(k.cell), layer(k.cell + 1), k.fraction);
}

void CellularCloudGrid::SaveGrid(std::ostream& stream) const
{
    for (const std::uint32_t size : {GridLength, GridWidth, GridHeight})
        base::WriteRaw(stream, size);
    for (const std::uint32_t word : m_words)
        base::WriteRaw(stream, word);
}

void CellularCloudGrid::LoadGrid(std::istream& stream)
{
    // Read into locals, so that a short or refused header leaves the grid untouched.
    std::uint32_t length = 0, width = 0, height = 0;
    if (!base::ReadRaw(stream, length) || !base::ReadRaw(stream, width) || !base::ReadRaw(stream, height))
        return;
    if (!IsGridSize(length, GetMaximumOfGridLength()) || !IsGridSize(width, GetMaximumOfGridWidth()) ||
        !IsGridSize(height, GetMaximumOfGridHeight()))
    {
        stream.setstate(std::ios::failbit);
        return;
    }

    GridLength = length;
    GridWidth = width;
    GridHeight = height;
    // Zeroes the words first, which is why bits missing from the stream end up as 0.
    MakeEmptyWords(nullptr);
    stream.read(reinterpret_cast<char*>(m_words.data()),
                static_cast<std::streamsize>(m_words.size() * sizeof(std::uint32_t)));
}

void CellularCloudGrid::RoundGridSizes()
{
    for (unsigned* size : {&GridLength, &GridWidth, &GridHeight})
        *size = RoundDownToPowerOfTwo(*size);
}

void CellularCloudGrid::LimitNoiseByGrid()
{
    // With a shorter side of 64 and a resolution of 32, the octaves are limited to FloorLog2(2) +
    // 1 = 2, at resolutions 32 and 64.
    const unsigned shorterSide = std::min(GridWidth, GridLength);
    NoiseResolution = std::min(NoiseResolution, shorterSide);

    // Each octave doubles the resolution, and the last must still fit the grid.
    if (NoiseResolution != 0)
        NoiseOctaves = std::min(NoiseOctaves, FloorLog2(shorterSide / NoiseResolution) + 1);
}

void CellularCloudGrid::NeedRecalculate()
{
    RoundGridSizes();
    m_recalculationPending = true;
    Recalculate();
}

void CellularCloudGrid::ChangedGrid()
{
    // Rounding comes first, because the noise limits are worked out from the rounded sides.
    RoundGridSizes();
    LimitNoiseByGrid();
    Recalculate();
}

void CellularCloudGrid::ChangedNoise()
{
    NoiseResolution = RoundDownToPowerOfTwo(NoiseResolution);
    LimitNoiseByGrid();
    Recalculate();
}

void CellularCloudGrid::ChangedTbb()
{
    if (!UseTbb)
        return;
    UseTbb = false;
    std::cerr << "Can't use Threading Building Blocks with Static Runtimes (MT, MTd)" << std::endl;
}

void CellularCloudGrid::ChangedThreadSafety()
{
    if (ThreadSafety)
        UseTbb = false;
    NeedRecalculate();
}

void CellularCloudGrid::MakeNoiseCache(unsigned z, unsigned y, unsigned word)
{
    // Word 1 covers x from 32 to 63. Without noise each value is 1, which no threshold up to 1
    // turns into cloud.
    for (unsigned i = 0; i < BitsPerWord; ++i)
        m_noiseCache[i] =
            GetNoiseAtGrid(static_cast<int>(z), static_cast<int>(y), static_cast<int>(BitsPerWord * word + i)) + 1;
}

unsigned CellularCloudGrid::GetNoiseMask()
{
    // Bit i stands for cell i of the cached word. At a threshold of 0.4 a value of 0.3 sets its
    // bit and 0.4 does not.
    unsigned mask = 0;
    for (unsigned i = 0; i < BitsPerWord; ++i)
        if (m_noiseCache[i] < m_threshold)
            mask |= 1u << i;
    return mask;
}

unsigned CellularCloudGrid::GetNoiseMask(unsigned)
{
    // Calls the virtual form, so an override of it counts here too.
    return GetNoiseMask();
}

unsigned CellularCloudGrid::GetExtinctionMask()
{
    // The qualified name bypasses overrides: this mask comes from the plain threshold test even
    // where a derived class changes GetNoiseMask.
    return CellularCloudGrid::GetNoiseMask();
}

} // namespace orvel::clouds
