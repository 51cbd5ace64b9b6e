/*
 * Checks the scripting host in two ways. The HostProgram tests start the built program through a
 * shell, with a script and its output files in a temporary folder, and judge it by exit status,
 * standard output, standard error and the images it leaves. The Script tests stay in this process
 * and feed script text to a test::Game, where they can catch the exception behind each message and
 * ask the Direct3D device which states a script has set.
 */
#include "Tests/Support/Game.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <sys/wait.h>

#include <fstream>
#include <functional>

using testing::HasSubstr;
using testing::Not;

namespace
{

/// Runs brumelo-host as a user would, in an empty folder.
class HostProgram : public testing::Test
{
protected:
    // What one finished run leaves behind, copied into memory so that a later Launch can overwrite
    // the files.
    struct Outcome
    {
        // The program's exit code, already taken out of the wait status that std::system returns.
        int status;
        std::string output, errors;
    };

    // Arguments go to the shell unquoted, so a test can pass a redirection such as "- <sky.vx" as
    // well as plain words. Each call rewrites sky.vx, leaving it empty if no script is given, but
    // the program sees it only if the arguments name it.
    Outcome Launch(const std::string& arguments, const std::string& script = "")
    {
        // The unnamed stream closes at the end of this statement, so the whole script is on disk
        // before the shell starts.
        std::ofstream(m_folder.GetPath() / "sky.vx") << script;
        // Because the cd comes first, relative paths in the script and the files out and err all
        // lie in the temporary folder.
        const std::string shell =
            "cd '" + m_folder.GetPath().string() + "' && '" HOST_PROGRAM "' " + arguments + " >out 2>err";
        const int status = std::system(shell.c_str());
        return {WEXITSTATUS(status), Read("out"), Read("err")};
    }

    // A file that does not exist reads as an empty string, which lets a test check that nothing
    // was written.
    std::string Read(const char* name) const
    {
        std::ifstream file(m_folder.GetPath() / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }

    // Made anew for each test, so no image or script carries over from one to the next.
    test::TemporaryFolder m_folder;
};

TEST_F(HostProgram, RunsEveryCommandAndPrintsOnlyResults)
{
    // The source path is relative to the test's own working directory. The new name holds a # and
    // a comma, which elsewhere in the script start a comment and separate arguments.
    std::filesystem::copy_file("Cirrus.jpg", m_folder.GetPath() / "my#1, best.jpg");
    const Outcome outcome = Launch("- <sky.vx", R"(
        # Paths start in the caller's folder.
        host read 5, my#1, best.jpg   # and may hold what a script gives a meaning
        host display 64,48
        host camera 0, 2, 0, 270, -90
        VX SET CLOUDY 0.5
        VX INIT 1, 10
        VX SET CLOUD HEIGHT 2
        VX SET WIND 1e1, -45
        VX SET RAIN 1, nan
        VX SET RAIN IMAGE 5
        VX SET CIRRUS CLOUDS .5
        VX SET CIRRUS IMAGE 5
        VX SET SUN IMAGE 5, 0.1
        VX SET SUN COLOR 1, 1, 1
        VX SET SCATTERING 7, 14, 29
        VX SET PLANET IMAGE 0, 5, 0.1, 4294967295
        VX SET PLANET DIRECTION 0, 0, 1, 0
        VX SET AUTO BRIGHTNESS 0
        VX   UPDATE   12.025
        VXGETDEBUGTEXT
        VX MAKE CUBEMAP 4, 10, 11, 12, 13, 14, 15
        VX SET SUN DIRECTION 0, -1, 0
        VX GET SUN DIRECTION X
        VX GET SUN DIRECTION Y
        VX GET SUN DIRECTION Z
        VX SET AUTO SUN DIRECTION
        VX SET BRIGHTNESS 100
        VX GET LIGHT COLOR
        VX GET AMBIENT COLOR
        host write 1, sky.png
        VX SHUT DOWN)"
                                                "\r\n");

    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    // Floats are printed as their bits: the direction 0, -1, 0 gives 0xBF800000, which is -1.0f,
    // between two zeros. The last two lines are the light and ambient colours, both full white at
    // brightness 100.
    EXPECT_EQ(outcome.output, "interp 0.25\n0x00000000\n0xBF800000\n0x00000000\n0xFFFFFFFF\n0xFFFFFFFF\n");
    EXPECT_THAT(outcome.errors, Not(HasSubstr("V_RETURN")));

    // The PNG's header: width, height, 8 bits a channel, RGB.
    EXPECT_EQ(Read("sky.png").substr(16, 10), std::string("\0\0\0\x40\0\0\0\x30\x08\x02", 10));
}

TEST_F(HostProgram, StopsAtTheFirstErrorAndKeepsWhatItWrote)
{
    std::filesystem::copy_file("Cirrus.jpg", m_folder.GetPath() / "in.jpg");
    const Outcome outcome = Launch("sky.vx", "host read 5, in.jpg\nhost write 5, a.png\n\nVX FLY\nhost write 5, b.png");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_THAT(outcome.errors, HasSubstr("\nsky.vx:4: unknown command \"VX FLY\"\n"));
    EXPECT_NE(Read("a.png"), "");
    EXPECT_EQ(Read("b.png"), "");

    // A script that cannot be found ends with 1, like a failing command, whereas a call without
    // arguments has a status of its own, 2.
    EXPECT_EQ(Launch("missing.txt").status, 1);
    EXPECT_EQ(Launch("").status, 2);
}

TEST_F(HostProgram, HelpListsStatementsAndCommands)
{
    const Outcome outcome = Launch("--help");
    EXPECT_EQ(outcome.status, 0);
    for (const char* text : {"host camera X, Y, Z", "VX UPDATE FLOAT", "VX GET LIGHT COLOR ", "Red, Green, Blue"})
        EXPECT_THAT(outcome.output, HasSubstr(text));
}

TEST(Script, SaysWhatIsWrongWithALine)
{
    // Many cases sit just past a limit: 2147483648 is one more than a signed 32-bit integer holds,
    // sampler 16 and stage 8 follow the last valid ones, 15 and 7, and a viewport 961 wide is one
    // pixel too wide.
    const struct
    {
        const char *script, *error;
    } cases[] = {
        {"VX SET CLOUDYX 1", "unknown command"},
        {"host fly", "unknown command"},
        {"VX SET CLOUDY", "expected 1 argument, got 0"},
        {"VX SET WIND 1, 2, 3", "expected 2 arguments, got 3"},
        {"VX SHUT DOWN now", "expected 0 arguments"},
        {"VX SET WIND 1,", "argument 2 is missing"},
        {"VX SET CLOUDY 0.5x", "is not a number"},
        {"VX INIT 1.5, 10", "is not a 32-bit integer"},
        {"VX INIT 2147483648, 10", "is not a 32-bit integer"},
        {"VX SET RAIN IMAGE 4294967296", "is not a 32-bit integer"},
        {"host camera 0, 0, 0, 0, 91", "pitch"},
        {"host camera 0, 0, 0, 0, nan", "pitch"},
        {"host display 0, 10", "sides"},
        {"host read 5, nowhere.png", "cannot read"},
        {"host write 5, /dev/null", "there is no image 5"},
        {"host read 5, Cirrus.jpg \n host write 5, /dev/full", "test:2: cannot write"},
        {"VX INIT 1, 1 \n host display 10, 10", "test:2: the display cannot change"},
        {"host reset", "cannot be reset"}, // it was never lost, so the plug-in has let go of nothing
        {"host state ALPHAFUNC, 5 \n host state D3DRS_ALPHAFUNC, 5", "test:2: the device keeps no render state"},
        {"host state ALPHAFUNC", "expected 2 arguments"},
        {"host state ALPHAFUNC, 0x100000000", "is not a 32-bit number"},
        {"host state ALPHAFUNC, -1", "is not a 32-bit number"},
        {"host state ALPHAFUNC, 0x", "is not a 32-bit number"},
        {"host state ALPHAFUNC, 5, 6", "is not a 32-bit number"},
        {"host sampler 0, LODBIAS, 1", "the device keeps no sampler state LODBIAS"},
        {"host sampler 16, MAXMIPLEVEL, 1", "the device refuses this sampler"},
        {"host sampler -1, MAXMIPLEVEL, 1", "the device refuses this sampler"},
        {"host sampler 0, MAXMIPLEVEL", "expected 2 arguments"},
        {"host stage 0, COLORARG, 1", "the device keeps no texture stage state COLORARG"},
        {"host stage 8, COLOROP, 1", "the device refuses this texture stage"},
        {"host viewport 0, 0, 961, 720", "the device refuses a viewport beyond its render target"},
        {"host viewport 1, 0, 960", "expected 4 arguments, got 3"},
    };
    // One game serves all cases, so their order matters: image 5 must still be absent when writing
    // it is tried, and the later case that reads Cirrus.jpg into it must come after.
    test::Game game;
    for (const auto& c : cases)
        EXPECT_THAT([&] { game.Run(c.script); }, testing::ThrowsMessage<std::runtime_error>(HasSubstr(c.error)))
            << c.script;
}

TEST(Script, LeavesStatesAndAViewportAsAGameWould)
{
    test::Game game;
    game.Run(R"(host state ALPHAREF, 0x80
                host state FOGEND, 1120403456
                host state COLORWRITEENABLE, 4294967295
                host state TEXTUREFACTOR, 0x12345678
                host sampler 15, MIPMAPLODBIAS, 0x40000000
                host sampler 3, MAXMIPLEVEL, 5
                host stage 7, TEXCOORDINDEX, 2
                host viewport 10, 20, 30, 40)");
    // Starting from 0 keeps the result defined if the getter fails, and no case expects 0, so a
    // failed read cannot pass for a match.
    const auto read = [&](const std::function<HRESULT(IDirect3DDevice9*, DWORD*)>& get)
    {
        DWORD value = 0;
        EXPECT_EQ(get(game.GetDevice(), &value), D3D_OK);
        return value;
    };
    // The script mixes decimal and hexadecimal, and both must arrive as the same 32 bits: 0x80 is
    // read back as 128, and 1120403456 as 0x42C80000. Direct3D 9 takes float states such as FOGEND
    // as raw bits in a DWORD.
    const struct
    {
        std::function<HRESULT(IDirect3DDevice9*, DWORD*)> get;
        DWORD value;
    } cases[] = {
        {[](IDirect3DDevice9* device, DWORD* value) { return device->GetRenderState(D3DRS_ALPHAREF, value); }, 128},
        {[](IDirect3DDevice9* device, DWORD* value) { return device->GetRenderState(D3DRS_FOGEND, value); },
         0x42C80000 /* 100.0f */},
        {[](IDirect3DDevice9* device, DWORD* value) { return device->GetRenderState(D3DRS_COLORWRITEENABLE, value); },
         0xFFFFFFFF},
        {[](IDirect3DDevice9* device, DWORD* value) { return device->GetRenderState(D3DRS_TEXTUREFACTOR, value); },
         0x12345678},
        {[](IDirect3DDevice9* device, DWORD* value)
         { return device->GetSamplerState(15, D3DSAMP_MIPMAPLODBIAS, value); },
         0x40000000},
        {[](IDirect3DDevice9* device, DWORD* value) { return device->GetSamplerState(3, D3DSAMP_MAXMIPLEVEL, value); },
         5},
        {[](IDirect3DDevice9* device, DWORD* value)
         { return device->GetTextureStageState(7, D3DTSS_TEXCOORDINDEX, value); },
         2},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(read(cases[i].get), cases[i].value) << i;

    D3DVIEWPORT9 viewport = {};
    game.GetDevice()->GetViewport(&viewport);
    // Only the rectangle is compared; the viewport's depth range is left out.
    EXPECT_EQ(std::vector<DWORD>({viewport.X, viewport.Y, viewport.Width, viewport.Height}),
              std::vector<DWORD>({10, 20, 30, 40}));
}

} // namespace
