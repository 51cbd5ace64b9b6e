#pragma once

#include <functional>
#include <istream>
#include <string>
#include <vector>

namespace test
{

/// One of the library's ways to take in bytes from outside.
struct Reader
{
    std::string name;
    std::string sample; ///< what the matching writer makes of a small object

    /// Reads into a fresh object, puts it to work as a program would, and destroys it.
    std::function<void(std::istream&)> readAndUse;
};

const std::vector<Reader>& GetReaders();

/// The effect files, each written to the shader folder, loaded as the renderers load it, and drawn with.
const std::vector<Reader>& GetEffectReaders();

} // namespace test
