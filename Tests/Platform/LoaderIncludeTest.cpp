/*
 * Checks what the effect loader does with a file that includes another or is a link, and when it
 * tries a failed file again. Every load is expected to succeed, because the resource steps in, so
 * the tests tell the two apart by the parameter addedLater, which only an included file declares.
 * How often a file was built or skipped is read from the messages, which pile up in the fixture
 * for a whole test. Each case therefore gets a folder of its own, whose path sets its messages
 * apart.
 */
#include "Platform/Windows/DirectX 9/CreateDX9Effect.h"
#include "StandIns/D3DX/Sources.h"
#include "Tests/Platform/Stage.h"
#include "Tests/Support/CapturedOutput.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>

#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using orvel::dx9::DeviceObject;
using test::CapturedOutput;
using testing::HasSubstr;

namespace
{

constexpr char Added[] = "float addedLater;\n", Broken[] = "float addedLater = ;\n";

// The stream is a temporary that closes at the end of the statement, so the loader finds the whole
// text. Binary mode keeps line ends as given. The folder must exist, as a stream that cannot open
// writes nothing and says nothing.
void Write(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

/// The loader with a shader folder of its own for each case, inside a game's folder.
class LoaderIncludes : public testing::Test
{
protected:
    LoaderIncludes() { SetLoadFromResources(false); }

    // The extra Shaders level leaves room for a file in the folder above that still belongs to
    // this case alone.
    void StartCase(const std::string& name)
    {
        shaders = game.GetPath() / name / "Shaders";
        fs::create_directories(shaders);
        SetShaderPath(shaders.c_str());
    }

    std::string GetPath(const char* file) const { return shaders.string() + "/" + file; }

    /// The rain effect as shipped, with a file of its folder included.
    static std::string RainIncluding(const char* file)
    {
        const std::string rain =
            *standin::ReadResource(GetModuleHandleA("Brumelo.dll"), MAKEINTRESOURCEA(GetResourceId("orvel_rain.fx")));
        return "#include \"" + std::string(file) + "\"\n" + rain;
    }

    /// Whether the effect that the loader gives is the file's.
    bool LoadsTheFile()
    {
        EXPECT_EQ(CreateDX9Effect(stage, *effect.Receive(), "orvel_rain.fx"), S_OK);
        return effect->GetParameterByName(nullptr, "addedLater") != nullptr;
    }

    std::size_t Count(const std::string& text) const
    {
        const std::string all = errors.GetText();
        std::size_t found = 0;
        for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++found;
        return found;
    }

    // Declared first, the device is destroyed last, after the effect has been released.
    test::Stage stage;
    test::TemporaryFolder game;
    fs::path shaders;
    DeviceObject<ID3DXEffect> effect;
    CapturedOutput out{std::cout}, errors{std::cerr};
};

// The loader cannot know which files D3DX read for an effect, so any change among the files beside it may mend it.
TEST_F(LoaderIncludes, TryAFailedFileAgainOnceAFileBesideItChanges)
{
    // Gives a function to be run later on the case's folder. It copies just the two pointers,
    // which is enough for text that lasts as long as the program.
    const auto write = [](const char* file, const char* text)
    { return [=](const fs::path& folder) { Write(folder / file, text); }; };
    const auto nothing = [](const fs::path&) {};
    const struct
    {
        const char* name;
        std::function<void(const fs::path&)> before, change;
        // The first tells whether the change leads to another build, the second whether that build
        // succeeds. Making notes.txt gives true and false: the file is tried again, though
        // extra.fxh is still broken. Files in a subfolder or in the folder above do not count as
        // beside the effect, so nothing is built.
        bool built, used;
    } cases[] = {
        {"the included file mended", write("extra.fxh", Broken), write("extra.fxh", Added), true, true},
        {"the included file made", nothing, write("extra.fxh", Added), true, true},
        {"another file made", write("extra.fxh", Broken), write("notes.txt", "x"), true, false},
        {"another file removed",
         [](const fs::path& folder)
         {
             Write(folder / "extra.fxh", Broken);
             Write(folder / "old.fxh", "");
         },
         [](const fs::path& folder) { fs::remove(folder / "old.fxh"); }, true, false},
        {"a file made in a subfolder", nothing,
         [](const fs::path& folder)
         {
             fs::create_directory(folder / "extra");
             Write(folder / "extra/extra.fxh", Added);
         },
         false, false},
        {"a file made in the folder above", nothing, write("../extra.fxh", Added), false, false},
    };
    for (const auto& c : cases)
    {
        StartCase(c.name);
        Write(shaders / "orvel_rain.fx", RainIncluding("extra.fxh"));
        c.before(shaders);
        const std::string path = GetPath("orvel_rain.fx");
        const std::string notAgain = "Not building " + path + " again: it failed before and has not changed\n";
        // The first load builds and fails; the second only reports that nothing has changed.
        EXPECT_FALSE(LoadsTheFile()) << c.name;
        EXPECT_FALSE(LoadsTheFile()) << c.name;
        EXPECT_EQ(Count("Errors building " + path + "\n"), 1) << c.name;
        EXPECT_EQ(Count(notAgain), 1) << c.name;

        c.change(shaders);
        EXPECT_EQ(LoadsTheFile(), c.used) << c.name;
        // A load that skips the build adds a second such message; one that builds leaves the count
        // at 1.
        EXPECT_EQ(Count(notAgain), c.built ? 1 : 2) << c.name;
    }
    EXPECT_THAT(errors.GetText(), HasSubstr("'#include' : there is no such file beside the effect"));
}

// Listing the folder at every reset has a bound. Past it, the loader cannot tell what changed.
TEST_F(LoaderIncludes, TryAFailedFileAgainEachTimeWhenItsFolderHasTooManyFilesToList)
{
    StartCase("crowded");
    Write(shaders / "orvel_rain.fx", RainIncluding("extra.fxh"));
    // With the effect itself the folder holds 1001 files, which is past the bound, so each of the
    // three loads below builds again instead of skipping.
    for (int i = 0; i < 1000; ++i)
        Write(shaders / (std::to_string(i) + ".txt"), "");
    for (int load = 0; load < 3; ++load)
        EXPECT_FALSE(LoadsTheFile());
    EXPECT_EQ(Count("Errors building " + GetPath("orvel_rain.fx") + "\n"), 3);
}

// A missing file is what a game without a shader folder has; a link is there, and was most likely meant.
TEST_F(LoaderIncludes, SayWhyALinkThatLeadsNowhereIsNotUsed)
{
    StartCase("links");
    // The link's target is taken relative to the link's own folder, where there is no
    // orvel_rain_2.fx.
    fs::create_symlink("orvel_rain_2.fx", shaders / "orvel_rain.fx");
    ASSERT_EQ(CreateDX9Effect(stage, *effect.Receive(), "orvel_rain.fx"), S_OK);
    EXPECT_EQ(errors.GetText(), "Errors building " + GetPath("orvel_rain.fx") +
                                    "\nERROR: the file is a link to a file that is not there\n");
    EXPECT_TRUE(effect->GetParameterByName(nullptr, "intensity"));

    // There is no orvel_sky.fx in the folder at all, and the loader turns to the resource without
    // an error.
    ASSERT_EQ(CreateDX9Effect(stage, *effect.Receive(), "orvel_sky.fx"), S_OK);
    EXPECT_THAT(errors.GetText(), testing::Not(HasSubstr("orvel_sky.fx")));
}

} // namespace
