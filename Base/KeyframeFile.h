/// The framing of a keyframe file: a 32-bit file magic, a 32-bit count, and that many records. A record is a 32-bit
/// magic of its own and the keyframe's raw values. A keyframe type brings Save(stream) and Load(stream), which pass its
/// values to WriteKeyframeRecord and ReadKeyframeRecord.
#pragma once

#include "Base/RawStream.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace orvel::base
{

/// Consumes four bytes, and tells whether they are the magic number.
inline bool ReadMagic(std::istream& stream, std::uint32_t magic)
{
    std::uint32_t found = 0;
    return ReadRaw(stream, found) && found == magic;
}

template <class... Values>
std::ostream& WriteKeyframeRecord(std::ostream& stream, std::uint32_t magic, const Values&... values)
{
    WriteRaw(stream, magic);
    (WriteRaw(stream, values), ...);
    return stream;
}

/// Values that the stream does not hold in full stay as they are.
/// @return false if the record does not begin with the magic; only those four bytes are then consumed
template <class... Values>
bool ReadKeyframeRecord(std::istream& stream, std::uint32_t magic, Values&... values)
{
    if (!ReadMagic(stream, magic))
        return false;
    (ReadRaw(stream, values), ...);
    return true;
}

template <class Keyframe>
std::ostream& WriteKeyframeFile(std::ostream& stream, std::uint32_t magic, const std::vector<Keyframe>& keyframes)
{
    WriteRaw(stream, magic);
    WriteRaw(stream, static_cast<std::uint32_t>(keyframes.size()));
    for (const Keyframe& keyframe : keyframes)
        keyframe.Save(stream);
    return stream;
}

/// The list changes only with Loaded.
enum class KeyframeFileResult
{
    Loaded,
    WrongMagic,
    NothingToRead ///< the stream was not good, or it ended before the first record
};

/// Reads each record into a default keyframe. The count is not trusted: reading stops at the first record of which
/// nothing is left, and leaves the stream failed.
template <class Keyframe>
KeyframeFileResult ReadKeyframeFile(std::istream& stream, std::uint32_t magic, std::vector<Keyframe>& keyframes)
{
    if (!stream.good())
        return KeyframeFileResult::NothingToRead;
    if (!ReadMagic(stream, magic))
        return KeyframeFileResult::WrongMagic;

    std::uint32_t count = 0;
    if (!ReadRaw(stream, count))
        return KeyframeFileResult::NothingToRead;

    std::vector<Keyframe> loaded;
    while (loaded.size() < count && stream.peek() != std::istream::traits_type::eof())
        loaded.emplace_back().Load(stream);

    if (loaded.size() < count)
    {
        stream.setstate(std::ios::failbit);
        if (loaded.empty())
            return KeyframeFileResult::NothingToRead;
    }
    keyframes = std::move(loaded);
    return KeyframeFileResult::Loaded;
}

} // namespace orvel::base
