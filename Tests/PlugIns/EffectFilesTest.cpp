#include "Tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

namespace
{

// "VX INIT" takes the shader folder from the working directory, as the game's own layout has it.
#define BUILDING "Errors building ../Media/Shaders//orvel_sky.fx\n"

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

std::string Repeat(const std::string& line, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += line + std::to_string(i) + ";\n";
    return text;
}

/// Eighteen macros, each doubling the one before: 131,072 parameters from a few hundred bytes.
std::string DoublingMacros()
{
    std::string text = "#define P0(x) float x;\n";
    for (int i = 1; i < 18; ++i)
        text += "#define P" + std::to_string(i) + "(x) P" + std::to_string(i - 1) + "(x##a) P" + std::to_string(i - 1) +
                "(x##b)\n";
    return text + "P17(u)\n";
}

std::string SkyEffect()
{
    return ReadText(SHADER_DIR "/orvel_sky.fx");
}

std::string SkyEffectWithTechniqueRenamed()
{
    std::string text = SkyEffect();
    const std::string technique = "technique orvel_sky\n";
    return text.replace(text.find(technique), technique.size(), "technique orvel_sky_renamed\n");
}

struct Case
{
    const char* name;
    std::function<void(const fs::path&)> makeFile; ///< puts it at the path, or leaves no file
    const char* commands;                          ///< after "VX INIT"
    const char* reference;                         ///< the commands whose picture it must equal, without a file
    const char* said;                              ///< on the debug output; nothing said of the file when empty
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

const auto Write = [](std::function<std::string()> text)
{ return [=](const fs::path& path) { std::ofstream(path, std::ios::binary) << text(); }; };

const Case Cases[] = {
    {"APipe", [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, "", "",
     BUILDING "ERROR: the file is not a regular file"},
    {"ALinkToDevZero", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); }, "", "",
     BUILDING "ERROR: the file is not a regular file"},
    {"ASparseFileOf8GB",
     [](const fs::path& path)
     {
         std::ofstream{path};
         fs::resize_file(path, std::uintmax_t(8) << 30);
     },
     "", "", BUILDING "ERROR: the file is larger than 4194304 bytes"},
    {"AHundredThousandParameters", Write([] { return Repeat("float unused", 100000) + SkyEffect(); }), "", "",
     BUILDING "ERROR: "},
    {"MacrosThatMake131072Parameters", Write([] { return DoublingMacros() + SkyEffect(); }), "", "",
     BUILDING "ERROR: "},
    {"ARenamedTechnique", Write(SkyEffectWithTechniqueRenamed), "", "",
     "Not using ../Media/Shaders//orvel_sky.fx: it lacks the technique orvel_sky"},
    // The effect stays as good as it was; it only has to load without overflowing the parser's stack.
    {"AHundredThousandHashLines", Write([] { return Repeat("#pragma once_more", 100000) + SkyEffect(); }), "", "", ""},
    // Colours beyond the tables' range burn as white as one at its edge.
    {"ASunColourOf1point4e37", nullptr, "VX SET SUN COLOR 1.4e37, 1.4e37, 1.4e37", "VX SET SUN COLOR 1e5, 1e5, 1e5",
     ""},
    {"ASunColourOf3e38", nullptr, "VX SET SUN COLOR 3e38, 3e38, 3e38", "VX SET SUN COLOR 1e5, 1e5, 1e5", ""},
    {"ARedSunOf1e38", nullptr, "VX SET SUN COLOR 1e38, 1, 1", "VX SET SUN COLOR 1e5, 1, 1", ""},
};

/// Runs brumelo-host as a user would, in a game's folders with the case's file among the shaders, and under a limit of
/// 4 GB on its memory.
class EffectFiles : public testing::TestWithParam<Case>
{
protected:
    struct Outcome
    {
        int status;
        std::string picture, errors;
    };

    Outcome Launch(const char* commands, const std::function<void(const fs::path&)>& makeFile)
    {
        const test::TemporaryFolder game;
        const fs::path bin = game.GetPath() / "bin", shaders = game.GetPath() / "Media/Shaders";
        fs::create_directories(bin);
        fs::create_directories(shaders);
        for (const char* texture : {"Cirrus.jpg", "Rain.jpg", "SunFlare.dds"})
            fs::create_symlink(fs::absolute(texture), bin / texture);
        if (makeFile)
            makeFile(shaders / "orvel_sky.fx");

        std::ofstream(bin / "sky.vx") << "host display 96, 72\n host camera 0, 2, 0, 270, 20\n VX SET CLOUDY 0.3\n"
                                      << "VX INIT 1, 10\n"
                                      << commands << "\nVX UPDATE 16\n VX UPDATE 16.1\n host write 1, sky.png\n";
        // Only a hang runs into the time-out.
        const std::string shell = "cd '" + bin.string() + "' && " + AddressLimit() + " timeout -s KILL 120 '" +
                                  HOST_PROGRAM "' sky.vx >out 2>err";
        const int status = std::system(shell.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(bin / "sky.png"), ReadText(bin / "err")};
    }

    /// The sanitizers reserve far more address space than that, so there the allocator has the limit.
    static std::string AddressLimit()
    {
#if defined(__SANITIZE_ADDRESS__)
        const char* options = std::getenv("ASAN_OPTIONS");
        return std::string("ASAN_OPTIONS='") + (options ? options : "") + ":max_allocation_size_mb=4096'";
#else
        return "ulimit -v 4194304 &&";
#endif
    }
};

TEST_P(EffectFiles, LoadAsWithoutTheFileAndSayWhy)
{
    const Case& c = GetParam();
    const Outcome expected = Launch(c.reference, nullptr);
    ASSERT_EQ(expected.status, 0) << expected.errors;
    ASSERT_NE(expected.picture, "");

    const Outcome outcome = Launch(c.commands, c.makeFile);
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_TRUE(outcome.picture == expected.picture) << "the picture differs";
    if (*c.said)
        EXPECT_THAT(outcome.errors, HasSubstr(c.said));
    else
        EXPECT_THAT(outcome.errors, Not(HasSubstr("Media/Shaders//orvel_sky.fx")));
    EXPECT_THAT(outcome.errors, Not(HasSubstr("V_RETURN")));
}

INSTANTIATE_TEST_SUITE_P(Cases, EffectFiles, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& c) { return std::string(c.param.name); });

} // namespace
