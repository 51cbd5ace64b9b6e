// The first byte of an input picks a reader, and the rest is what it reads.
#include "Tests/Fuzz/Readers.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

/// Seeds the folder "corpus" with every reader's sample.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::filesystem::create_directory("corpus");
    char index = 0;
    for (const test::Reader& reader : test::GetReaders())
        std::ofstream("corpus/" + reader.name, std::ios::binary) << index++ << reader.sample;

    std::cerr.setstate(std::ios::failbit); // the readers would complain of nearly every input
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0 && data[0] < test::GetReaders().size())
    {
        std::istringstream stream(std::string(data + 1, data + size));
        test::GetReaders()[data[0]].readAndUse(stream);
    }
    return 0;
}
