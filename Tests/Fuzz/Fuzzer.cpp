// The first byte of an input picks a reader, and the rest is what it reads.
#include "Tests/Fuzz/Readers.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace
{

/// One program fuzzes the readers of files and records, another the effect files, which are larger and slower.
const std::vector<test::Reader>& GetFuzzedReaders()
{
#ifdef FUZZ_EFFECTS
    return test::GetEffectReaders();
#else
    return test::GetReaders();
#endif
}

} // namespace

/// Seeds the corpus folder, the first argument that is not a flag, with every reader's sample. A file in its place is
/// an input to run once more.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const std::vector<std::string> arguments(*argv + 1, *argv + *argc);
    const auto corpus =
        std::find_if(arguments.begin(), arguments.end(), [](const auto& word) { return word[0] != '-'; });
    if (corpus != arguments.end() && !std::filesystem::is_regular_file(*corpus))
    {
        std::filesystem::create_directory(*corpus);
        char index = 0;
        for (const test::Reader& reader : GetFuzzedReaders())
            std::ofstream(std::filesystem::path(*corpus) / reader.name, std::ios::binary) << index++ << reader.sample;
    }

    // The readers and the loader would complain of nearly every input.
    std::cout.setstate(std::ios::failbit);
    std::cerr.setstate(std::ios::failbit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0 && data[0] < GetFuzzedReaders().size())
    {
        std::istringstream stream(std::string(data + 1, data + size));
        GetFuzzedReaders()[data[0]].readAndUse(stream);
    }
    return 0;
}
