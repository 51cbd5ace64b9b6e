/*
 * Checks how D3DXCreateEffectFromFileA resolves #include: which files it takes, how it refuses the
 * rest, and that it notices edits. A case writes main.fx and its tint.fxh into a folder, compiles
 * through the path, and then compares the compiler's text, the HRESULT and, on success, the red of
 * a drawn pixel. The fixture keeps the latest result and effect, so a compile has to come before
 * the checks that read them. The last two tests work without a case folder: one compiles from
 * memory and from a resource, the other uses the temporary folder itself.
 */
#include "StandIns/Win32/Module.h"
#include "Tests/StandIns/Quad.h"
#include "Tests/Support/TemporaryFolder.h"

#include <d3dx9.h>
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using namespace test;
using testing::HasSubstr;

namespace
{

// The effect's colour comes from the file that it includes.
constexpr char Effect[] = "#include \"tint.fxh\"\n"
                          "float4 Main() : COLOR { return Tint(); }\n"
                          "technique t { pass { PixelShader = compile ps_2_0 Main(); } }\n";

std::string Tint(float red)
{
    return "float4 Tint() { return float4(" + std::to_string(red) + ", 0, 0, 1); }\n";
}

std::string Include(const std::string& name)
{
    return "#include \"" + name + "\"\n";
}

// The guard makes a second inclusion empty. That ends a recursion: tint.fxh defines TINT before it
// includes itself, so the inner copy skips both the include and the function.
std::string Guarded(const std::string& text)
{
    return "#ifndef TINT\n#define TINT\n" + text + "#endif\n";
}

/// Files that include each other in a chain, from tint.fxh, `links` files deep; the last one holds the colour.
std::vector<std::pair<std::string, std::string>> Chain(int links)
{
    // Needs at least 2 links, because tint.fxh is only named inside the loop. Chain(3) gives
    // tint.fxh including 2.fxh, 2.fxh including 3.fxh, and 3.fxh with the colour.
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 1; i < links; ++i)
        files.push_back({i == 1 ? "tint.fxh" : std::to_string(i) + ".fxh", Include(std::to_string(i + 1) + ".fxh")});
    files.push_back({std::to_string(links) + ".fxh", Tint(0.75f)});
    return files;
}

/// Effects compiled from files in a folder of their own.
class IncludedFiles : public testing::Test
{
protected:
    // A target of one pixel is enough, since the shader returns the same colour everywhere.
    IncludedFiles() { device.BindNewTarget(1, 1); }

    /// Gives the files of a case a folder of their own, with the effect in it.
    void StartCase(const std::string& name)
    {
        // The name becomes a folder name, so it must hold no slash and be unique within a test.
        // create_directory accepts a folder that exists, and files of an earlier case would then
        // still lie in it.
        caseFolder = folder.GetPath() / name;
        fs::create_directory(caseFolder);
        Write("main.fx", Effect);
    }

    fs::path GetPath(const std::string& name) const { return caseFolder / name; }

    void Write(const std::string& name, const std::string& text) const
    {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before a compile opens it.
        std::ofstream(GetPath(name), std::ios::binary) << text;
    }

    /// What the compiler says; empty when it says nothing.
    std::string Compile(const std::string& name = "main.fx")
    {
        ID3DXEffect* compiled = nullptr;
        ID3DXBuffer* buffer = nullptr;
        result =
            D3DXCreateEffectFromFileA(device, GetPath(name).c_str(), nullptr, nullptr, 0, nullptr, &compiled, &buffer);
        // Runs after a failure too: the null pointer then drops the effect of the case before, so
        // that EXPECT_FALSE(effect) speaks of this compile.
        effect.reset(compiled);
        const Held<ID3DXBuffer> text(buffer);
        return buffer ? std::string(static_cast<const char*>(buffer->GetBufferPointer()), buffer->GetBufferSize()) : "";
    }

    // Needs a compiled effect, which is why callers assert the result first.
    float ShadeRed()
    {
        UINT passes = 0;
        effect->SetTechnique(effect->GetTechniqueByName("t"));
        effect->Begin(&passes, 0);
        effect->BeginPass(0);
        EXPECT_EQ(DrawQuad(device), D3D_OK);
        effect->EndPass();
        effect->End();
        return device.ReadTarget().At(0, 0).r;
    }

    TestDevice device{1, 1};
    TemporaryFolder folder;
    // Starts as the temporary folder itself, for tests that never call StartCase. It reads
    // `folder`, so it must stay declared after it.
    fs::path caseFolder = folder.GetPath();
    Held<ID3DXEffect> effect;
    HRESULT result = E_FAIL;
};

// The compiled effect is kept by its text. What the files beside it say is part of that.
TEST_F(IncludedFiles, AreFoundBesideTheEffectAndAnEditShows)
{
    StartCase("edits");
    // main.fx stays the same and the three versions of tint.fxh have equal length, so only the
    // content of the included file tells them apart. The third round returns to the first text,
    // which must bring back the first colour.
    for (const float red : {0.25f, 0.5f, 0.25f})
    {
        Write("tint.fxh", Tint(red));
        EXPECT_EQ(Compile(), "");
        ASSERT_EQ(result, D3D_OK);
        EXPECT_EQ(ShadeRed(), red);
    }
}

TEST_F(IncludedFiles, NestSixteenDeepAndMayIncludeThemselvesUnderAGuard)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
    } cases[] = {
        {"sixteen deep", Chain(16)},
        {"itself under a guard", {{"tint.fxh", Guarded(Include("tint.fxh") + Tint(0.75f))}}},
        {"a pair under a guard",
         {{"tint.fxh", Guarded(Include("other.fxh") + Tint(0.75f))}, {"other.fxh", Include("tint.fxh")}}},
    };
    for (const auto& c : cases)
    {
        StartCase(c.name);
        for (const auto& [name, text] : c.files)
            Write(name, text);
        EXPECT_EQ(Compile(), "") << c.name;
        ASSERT_EQ(result, D3D_OK) << c.name;
        EXPECT_EQ(ShadeRed(), 0.75f) << c.name;
    }
}

TEST_F(IncludedFiles, ThatCannotBeTakenFailTheCompileWithTheReason)
{
    // 3,145,732 bytes with the slashes, the space and the newline: below the limit of 4,194,304
    // alone, above it when included twice.
    const std::string bigComment = "// " + std::string(std::size_t(3) << 20, 'x') + "\n";
    const struct
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        // Makes what plain text files cannot express, such as a pipe or a link. It receives the
        // path of tint.fxh and runs after `files` are written; null where those suffice.
        std::function<void(const fs::path&)> makeTint;
        const char* reason;
    } cases[] = {
        {"missing", {}, nullptr, "ERROR: 0:1: '#include' : there is no such file beside the effect"},
        {"itself",
         {{"tint.fxh", Include("tint.fxh") + Tint(1)}},
         nullptr,
         "ERROR: tint.fxh:1: '#include' : \"tint.fxh\" includes itself for header name: tint.fxh"},
        {"a loop of two",
         {{"tint.fxh", Include("other.fxh")}, {"other.fxh", Include("tint.fxh")}},
         nullptr,
         "ERROR: other.fxh:1: '#include' : \"tint.fxh\" includes itself through \"other.fxh\""},
        {"seventeen deep", Chain(17), nullptr,
         "ERROR: 16.fxh:1: '#include' : the files include each other more than 16 deep"},
        {"a folder", {}, [](const fs::path& path) { fs::create_directory(path); }, "the file is not a regular file"},
        {"a pipe",
         {},
         [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         "the file is not a regular file"},
        {"a link to nothing",
         {},
         [](const fs::path& path) { fs::create_symlink("gone.fxh", path); },
         "the file is a link to a file that is not there"},
        {"a sparse file of 8 GB",
         {},
         [](const fs::path& path)
         {
             // resize_file needs an existing file, so an empty one is created first. 8 << 30 is a
             // multiple of 2 to the 32nd, so a size cut to 32 bits would read as 0 and pass the
             // limit.
             std::ofstream{path};
             fs::resize_file(path, std::uintmax_t(8) << 30);
         },
         "the file is larger than 4194304 bytes"},
        // Each is below the limit, but together they are above it.
        {"3 MiB twice",
         {{"tint.fxh", Include("big.fxh") + Include("big.fxh") + Tint(1)}, {"big.fxh", bigComment}},
         nullptr,
         "the effect and the files that it includes are larger than 4194304 bytes"},
        {"a subfolder",
         {{"tint.fxh", Include("sub/tint.fxh")}},
         [](const fs::path& path)
         {
             // The file really exists at the place the include names, so the compile can only fail
             // because the name has a folder in it.
             fs::create_directory(path.parent_path() / "sub");
             std::ofstream(path.parent_path() / "sub/tint.fxh") << Tint(1);
         },
         "only a file beside the effect can be included, named without a folder for header name: sub/tint.fxh"},
        {"the folder above",
         {{"tint.fxh", Include("../tint.fxh")}},
         [](const fs::path& path) { std::ofstream(path.parent_path().parent_path() / "tint.fxh") << Tint(1); },
         "only a file beside the effect can be included, named without a folder for header name: ../tint.fxh"},
        {"angle brackets",
         {{"tint.fxh", "#include <other.fxh>\n"}, {"other.fxh", Tint(1)}},
         nullptr,
         "only #include \"name\" takes a file, from beside the effect for header name: other.fxh"},
    };
    for (const auto& c : cases)
    {
        StartCase(c.name);
        for (const auto& [name, text] : c.files)
            Write(name, text);
        if (c.makeTint)
            c.makeTint(GetPath("tint.fxh"));
        // The reason is matched as a part, because the compiler's text may hold more around it.
        EXPECT_THAT(Compile(), HasSubstr(c.reason)) << c.name;
        EXPECT_EQ(result, E_FAIL) << c.name;
        EXPECT_FALSE(effect) << c.name;
    }
}

// Without an include handler, D3DX takes files only for an effect that comes from a file. The files are in the
// working directory, where an includer that took names as they are would find them.
TEST_F(IncludedFiles, AreNotTakenForAnEffectFromMemoryOrAResource)
{
    const WorkingFolder working;
    // Gives the include something to find, so that a failure means a refusal and not a missing
    // file.
    std::ofstream("tint.fxh") << Tint(1);
    standin::Module module("Effects.dll", {}, {{RT_RCDATA, 5, Effect}});
    ID3DXEffect* created = nullptr;
    ID3DXBuffer* buffers[2] = {};
    // Initialisers in braces run from left to right, and both calls share `created`, which must
    // still be null at the end. sizeof Effect - 1 leaves out the terminating null.
    const HRESULT results[] = {
        D3DXCreateEffect(device, Effect, sizeof Effect - 1, nullptr, nullptr, 0, nullptr, &created, &buffers[0]),
        D3DXCreateEffectFromResourceA(device, module.GetHandle(), MAKEINTRESOURCEA(5), nullptr, nullptr, 0, nullptr,
                                      &created, &buffers[1])};
    for (int i = 0; i < 2; ++i)
    {
        // Takes over the buffer before the checks, so that it is released when the round ends.
        const Held<ID3DXBuffer> buffer(buffers[i]);
        EXPECT_EQ(results[i], E_FAIL) << i;
        ASSERT_TRUE(buffer) << i;
        EXPECT_THAT(std::string(static_cast<const char*>(buffer->GetBufferPointer()), buffer->GetBufferSize()),
                    HasSubstr("an effect that does not come from a file includes none"));
    }
    EXPECT_FALSE(created);
}

// A missing effect file is the everyday case of a game without the shader folder, and says nothing.
TEST_F(IncludedFiles, AnEffectFileThatIsALinkToNothingSaysSo)
{
    // The target is relative, so it is looked up beside the link, where no gone.fx exists.
    fs::create_symlink("gone.fx", GetPath("link.fx"));
    EXPECT_EQ(Compile("link.fx"), "ERROR: the file is a link to a file that is not there");
    EXPECT_EQ(result, E_FAIL);
    // Same folder, but no link: the text is empty and the code is D3DXERR_INVALIDDATA instead of
    // E_FAIL.
    EXPECT_EQ(Compile("absent.fx"), "");
    EXPECT_EQ(result, D3DXERR_INVALIDDATA);
}

} // namespace
