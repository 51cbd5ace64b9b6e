#include "Tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <stb_image.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <numeric>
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

std::string Repeat(const std::string& line, int times, const std::string& ending = "")
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += line + std::to_string(i) + ending + ";\n";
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

std::string ReadShippedEffect(const char* name)
{
    return ReadText(fs::path(SHADER_DIR) / name);
}

std::string SkyEffect()
{
    return ReadShippedEffect("orvel_sky.fx");
}

/// The text with the second of each pair put in the place of the first.
std::string Edit(std::string text, std::initializer_list<std::pair<const char*, std::string>> edits)
{
    for (const auto& [from, to] : edits)
    {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, std::strlen(from), to);
    }
    return text;
}

constexpr char SkyColour[] = "    return float4(Inscatter(factor, dot(lightDir.xyz, view)), 1.0);";

/// The sky effect with its colour halved, so that the picture shows whether the file was used.
std::string DarkerSky(std::initializer_list<std::pair<const char*, std::string>> edits = {})
{
    return Edit(
        Edit(SkyEffect(), {{SkyColour, "    return float4(0.5 * Inscatter(factor, dot(lightDir.xyz, view)), 1.0);"}}),
        edits);
}

/// 1,000 parameters that the sky's shader adds up: within the instructions that the stand-in takes, and few enough
/// for the compiler's child to finish well within its time limit under the sanitizers, on a busy machine.
std::string SkyReadingManyParameters()
{
    std::string sum = "    float sum = 0;\n";
    for (int i = 0; i < 1000; ++i)
        sum += "    sum += read" + std::to_string(i) + ";\n";
    return Repeat("float read", 1000) +
           Edit(SkyEffect(),
                {{SkyColour, sum + "    return float4(Inscatter(factor, dot(lightDir.xyz, view)) + sum, 1.0);"}});
}

/// The darker sky, whose colour gains a thousand-millionth of `value`, computed by `statements` after `functions`.
std::string DarkerSkyWith(const std::string& functions, const std::string& statements, const std::string& value)
{
    return Edit(
        SkyEffect(),
        {{"float4 SkyPS(", functions + "float4 SkyPS("},
         {SkyColour, statements + "    return float4(0.5 * Inscatter(factor, dot(lightDir.xyz, view)) + 1e-9 * " +
                         value + ", 1.0);"}});
}

/// F1, and functions to F`levels` that each call the one before twice, on the result of the other call or beside it.
/// The last of them runs 2^(levels - 1) copies of F1.
std::string SkyWithDoublingCalls(int levels, bool inARow)
{
    std::string functions = "float F1(float x) { return x * 1.01 + 0.1; }\n";
    for (int i = 2; i <= levels; ++i)
    {
        const std::string before = "F" + std::to_string(i - 1);
        functions += "float F" + std::to_string(i) + "(float x) { return " +
                     (inARow ? before + "(" + before + "(x))" : before + "(x) + " + before + "(x * 2)") + "; }\n";
    }
    return DarkerSkyWith(functions, "", "F" + std::to_string(levels) + "(view.x)");
}

/// Two variables that each take 35 lines of 100 nested multiplications of the one before. OpenGL's driver puts each
/// line into the next, and would build two expressions of 3,500 instructions in a row.
std::string SkyWithDeepExpressions()
{
    std::string statements = "    float a0 = view.x, b0 = view.z;\n", products;
    for (int i = 0; i < 100; ++i)
        products += " * 1.01)";
    for (int line = 1; line <= 35; ++line)
        for (const std::string name : {"a", "b"})
            statements += "    float " + name + std::to_string(line) + " = " + std::string(100, '(') + name +
                          std::to_string(line - 1) + products + ";\n";
    return DarkerSkyWith("", statements, "(a35 + b35)");
}

/// What the picture of a case shows.
enum class Shows
{
    Resource, ///< the same as the commands of the reference without a file
    Edit      ///< a darker sky than theirs: the file was used
};

struct Case
{
    const char* name;
    std::function<void(const fs::path&)> makeFiles; ///< puts them into the shader folder, or leaves none
    const char* commands;                           ///< after "VX INIT"
    const char* reference;                          ///< the commands for the picture without a file
    Shows shows;
    const char* said; ///< on the debug output; nothing said of any file when empty
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

/// Makes the sky effect's file with `make`.
const auto MakeSky = [](std::function<void(const fs::path&)> make)
{ return [=](const fs::path& shaders) { make(shaders / "orvel_sky.fx"); }; };

const auto WriteSky = [](std::function<std::string()> text)
{ return MakeSky([=](const fs::path& path) { std::ofstream(path, std::ios::binary) << text(); }); };

/// Each effect that a frame draws lacks a parameter that its renderer sets, and the sky is darker. Without a parameter
/// of gamma.fx the tone mapping stops, as it should, so that file stays out.
void WriteEffectsLackingParameters(const fs::path& shaders)
{
    const auto write = [&](const char* name, std::string text) { std::ofstream(shaders / name) << text; };
    write("orvel_sky.fx", DarkerSky({{"float skyInterp;", "static const float skyInterp = 0;"}}));
    write("atmospherics.fx", Edit(ReadShippedEffect("atmospherics.fx"),
                                  {{"float HazeEccentricity;", "static const float HazeEccentricity = 0.8;"}}));
    write("orvel_rain.fx",
          Edit(ReadShippedEffect("orvel_rain.fx"), {{"float intensity;", "static const float intensity = 1;"}}));
    write("orvel_clouds_2d.fx", Edit(ReadShippedEffect("orvel_clouds_2d.fx"),
                                     {{"float3 ambientColour =", "static const float3 ambientColour ="}}));
    write("orvel_clouds_and_lightning.fx", Edit(ReadShippedEffect("orvel_clouds_and_lightning.fx"),
                                                {{"float alphaSharpness =", "static const float alphaSharpness ="}}));
}

#define RAIN_AND_CIRRUS "VX SET RAIN 1, 0\n VX SET CIRRUS CLOUDS 0.5"

const Case Cases[] = {
    {"APipe", MakeSky([](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }), "", "", Shows::Resource,
     BUILDING "ERROR: the file is not a regular file"},
    {"ALinkToDevZero", MakeSky([](const fs::path& path) { fs::create_symlink("/dev/zero", path); }), "", "",
     Shows::Resource, BUILDING "ERROR: the file is not a regular file"},
    {"ASparseFileOf8GB",
     MakeSky(
         [](const fs::path& path)
         {
             std::ofstream{path};
             fs::resize_file(path, std::uintmax_t(8) << 30);
         }),
     "", "", Shows::Resource, BUILDING "ERROR: the file is larger than 4194304 bytes"},
    {"AHundredThousandParameters", WriteSky([] { return Repeat("float unused", 100000) + SkyEffect(); }), "", "",
     Shows::Resource, BUILDING "ERROR: "},
    {"MacrosThatMake131072Parameters", WriteSky([] { return DoublingMacros() + SkyEffect(); }), "", "", Shows::Resource,
     BUILDING "ERROR: "},
    {"ARenamedTechnique",
     WriteSky(
         [] {
             return Edit(SkyEffect(), {{"technique orvel_sky\n", "technique orvel_sky_renamed\n"}});
         }),
     "", "", Shows::Resource, "Not using ../Media/Shaders//orvel_sky.fx: it lacks the technique orvel_sky"},
    // The sky renderer issues no occlusion query.
    {"AnUndrawnTechniqueLeftOut",
     WriteSky(
         []
         {
             std::string text = DarkerSky();
             return text.erase(text.find("technique orvel_query"));
         }),
     "", "", Shows::Edit, ""},
    // The effect stays as good as it was; it only has to load without overflowing the parser's stack.
    {"AHundredThousandHashLines", WriteSky([] { return Repeat("#pragma once_more", 100000) + SkyEffect(); }), "", "",
     Shows::Resource, ""},
    // A parameter that no shader reads takes no constant register, and a null handle is what a renderer gets for one
    // that is missing.
    {"AParameterLeftOut",
     WriteSky(
         [] {
             return DarkerSky({{"float4 eyePosition : EYEPOSITION_WORLDSPACE;", ""}});
         }),
     "", "", Shows::Edit, ""},
    {"EveryEffectLackingAParameter", WriteEffectsLackingParameters, RAIN_AND_CIRRUS, RAIN_AND_CIRRUS, Shows::Edit, ""},
    {"AnUnreadArray", WriteSky([] { return "float4 lut[4096];\n" + DarkerSky(); }), "", "", Shows::Edit, ""},
    {"9990UnreadParameters", WriteSky([] { return Repeat("float unused", 9990) + DarkerSky(); }), "", "", Shows::Edit,
     ""},
    {"ParametersOf640MB", WriteSky([] { return Repeat("float4x4 big", 1000, "[9999]") + SkyEffect(); }), "", "",
     Shows::Resource, BUILDING "ERROR: 'big6' : the parameters hold more than 1048576 floats"},
    {"AReadArrayTooLargeForTheDevice",
     WriteSky(
         []
         {
             return "float4 lut[4096];\n" +
                    Edit(SkyEffect(), {{SkyColour, "    return float4(Inscatter(factor, dot(lightDir.xyz, view)) + "
                                                   "lut[int(view.x * 100)].rgb, 1.0);"}});
         }),
     "", "", Shows::Resource,
     BUILDING "ERROR: 'lut' : the parameters that the shaders read take 65664 bytes, more than the 65536 of the "
              "device's constant block"},
    // Direct3D 9 has 32 constant registers for the sky's shader; OpenGL would take seconds to build this one.
    {"1000ReadParameters", WriteSky(SkyReadingManyParameters), "", "", Shows::Resource,
     BUILDING "ERROR: 'SkyPS' : the parameters that it reads take more than the 32 constant registers of ps_2_0: 1005"},
    // Direct3D's compiler and OpenGL's driver inline every call. The driver would end with a stack overflow after 11 s
    // of the 8,192 calls in a row, take minutes for the 32,768 side by side, and 5.8 GB for the two expressions.
    {"FunctionsThatDoubleTheirCallsInARow", WriteSky([] { return SkyWithDoublingCalls(14, true); }), "", "",
     Shows::Resource,
     BUILDING "ERROR: 'SkyPS' : the shader needs more than 8192 instructions once its calls are inlined"},
    {"FunctionsThatDoubleTheirCallsSideBySide", WriteSky([] { return SkyWithDoublingCalls(16, false); }), "", "",
     Shows::Resource,
     BUILDING "ERROR: 'SkyPS' : the shader needs more than 8192 instructions once its calls are inlined"},
    {"ExpressionsOf3500InstructionsInARow", WriteSky(SkyWithDeepExpressions), "", "", Shows::Resource,
     BUILDING "ERROR: 'SkyPS' : the shader needs more than 256 instructions in a row, each on the result of the one "
              "before"},
    // Colours beyond the tables' range burn as white as one at its edge.
    {"ASunColourOf1point4e37", nullptr, "VX SET SUN COLOR 1.4e37, 1.4e37, 1.4e37", "VX SET SUN COLOR 1e5, 1e5, 1e5",
     Shows::Resource, ""},
    {"ASunColourOf3e38", nullptr, "VX SET SUN COLOR 3e38, 3e38, 3e38", "VX SET SUN COLOR 1e5, 1e5, 1e5",
     Shows::Resource, ""},
    {"ARedSunOf1e38", nullptr, "VX SET SUN COLOR 1e38, 1, 1", "VX SET SUN COLOR 1e5, 1, 1", Shows::Resource, ""},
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

    Outcome Launch(const char* commands, const std::function<void(const fs::path&)>& makeFiles)
    {
        const test::TemporaryFolder game;
        const fs::path bin = game.GetPath() / "bin", shaders = game.GetPath() / "Media/Shaders";
        fs::create_directories(bin);
        fs::create_directories(shaders);
        for (const char* texture : {"Cirrus.jpg", "Rain.jpg", "SunFlare.dds"})
            fs::create_symlink(fs::absolute(texture), bin / texture);
        if (makeFiles)
            makeFiles(shaders);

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

/// All the bytes of a PNG's pixels added up; 0 for what is no PNG.
double AddUpPixels(const std::string& png)
{
    int width = 0, height = 0;
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), static_cast<int>(png.size()), &width,
                              &height, nullptr, 3),
        stbi_image_free);
    return pixels ? std::accumulate(pixels.get(), pixels.get() + 3 * width * height, 0.0) : 0;
}

TEST_P(EffectFiles, LoadWithoutStoppingTheHostAndSayWhyNot)
{
    const Case& c = GetParam();
    const Outcome expected = Launch(c.reference, nullptr);
    ASSERT_EQ(expected.status, 0) << expected.errors;
    ASSERT_NE(expected.picture, "");

    const Outcome outcome = Launch(c.commands, c.makeFiles);
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    if (c.shows == Shows::Resource)
        EXPECT_TRUE(outcome.picture == expected.picture) << "the picture differs";
    else
        EXPECT_LT(AddUpPixels(outcome.picture), 0.9 * AddUpPixels(expected.picture)) << "the sky is not darker";
    if (*c.said)
        EXPECT_THAT(outcome.errors, HasSubstr(c.said));
    else
        EXPECT_THAT(outcome.errors, Not(HasSubstr("Media/Shaders//")));
    EXPECT_THAT(outcome.errors, Not(HasSubstr("V_RETURN")));
}

INSTANTIATE_TEST_SUITE_P(Cases, EffectFiles, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& c) { return std::string(c.param.name); });

} // namespace
