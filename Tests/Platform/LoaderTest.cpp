/*
 * Exercises the loader that turns effect files and textures into Direct3D objects. A load tries
 * the file in the shader folder first, builds it with the caller's defines and checks that it has
 * the techniques its caller draws with; otherwise it takes the effect from the resources of
 * Brumelo.dll. The tests write shipped, altered or broken effects to a temporary folder and tell
 * from parameters and captured messages which of the two was used. The folder settings belong to
 * the process, so the fixture sets them anew for each test.
 */
#include "Platform/Windows/DirectX 9/CreateDX9Effect.h"
#include "Platform/Windows/DirectX 9/Orvel2DCloudRenderer.h"
#include "Platform/Windows/DirectX 9/OrvelCloudRenderer.h"
#include "Platform/Windows/DirectX 9/OrvelHDRRenderer.h"
#include "Platform/Windows/DirectX 9/OrvelSkyRenderer.h"
#include "Platform/Windows/DirectX 9/OrvelWeatherRenderer.h"
#include "Platform/Windows/DirectX 9/VReturn.h"
#include "StandIns/D3DX/Sources.h"
#include "Tests/Platform/Stage.h"
#include "Tests/Support/CapturedOutput.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>

#include <cstring>
#include <fstream>

using namespace orvel::dx9;
using test::CapturedOutput;
using testing::HasSubstr;
using testing::Not;

namespace
{

// Defining this adds the parameter altitudeTexCoord to the sky effect, which lets a test see that
// the defines reached the build.
const EffectDefines WithAltitude = {{"USE_ALTITUDE_INTERPOLATION", ""}};

// The second technique stands in for the first below shader model 3. A define decides on the parameter's name.
constexpr const char* SmallEffect = R"(
    float NAME;
    float4 VS(float4 position : POSITION) : POSITION { return position; }
    float4 PS() : COLOR { return float4(NAME, 0, 0, 1); }
    technique tint { pass p { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS(); } }
    technique tint_sm2 { pass p { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } })";

/// How a case changes one technique of a shipped effect.
enum class Change
{
    Cut,        ///< leaves it out
    Rename,     ///< gives it another name
    DropPasses, ///< keeps its name without its passes
    ToModel3    ///< compiles its shaders for shader model 3, which a device of model 2 cannot run
};

// Gives back the text with one technique changed and the rest as it was. A technique that is not
// there marks the test as failed and leaves the text alone, so a shipped technique that was
// renamed cannot go unnoticed.
std::string ChangeTechnique(std::string text, const std::string& technique, Change change)
{
    // The line end belongs to the search: without it orvel_clouds could also match
    // orvel_clouds_sm2 or orvel_clouds_and_lightning.
    const std::string heading = "technique " + technique + "\n";
    const std::size_t start = text.find(heading);
    if (start == std::string::npos)
    {
        ADD_FAILURE() << "no " << heading;
        return text;
    }
    // The block ends with the brace that closes its first one.
    const std::size_t open = text.find('{', start);
    // Counts braces from the first one on. For "{ pass p { } }" the depth goes 1, 2, 1, 0, and end
    // stops on the last brace. If the braces never balance, at() throws at the end of the text.
    std::size_t end = open;
    for (int depth = 1; depth > 0;)
        depth += text.at(++end) == '{' ? 1 : text[end] == '}' ? -1 : 0;
    std::string block = text.substr(open, end + 1 - open);
    switch (change)
    {
    case Change::Cut: return text.erase(start, end + 1 - start);
    case Change::Rename: return text.replace(start, heading.size(), "technique " + technique + "_renamed\n");
    case Change::DropPasses: return text.replace(open, block.size(), "{\n}");
    case Change::ToModel3:
        // Matches vs_2_0 and ps_2_0 alike, and within this block alone. A replaced spot no longer
        // matches, so searching from the same position moves on to the next.
        for (std::size_t at = block.find("_2_0"); at != std::string::npos; at = block.find("_2_0", at))
            block.replace(at, 4, "_3_0");
        return text.replace(open, block.size(), block);
    }
    return text;
}

/// Who loads an effect: the loader's form that names no techniques, or a renderer, restored as a game restores it.
enum class Caller
{
    Loader,
    Sky,
    Clouds, ///< with their lightning
    Cirrus,
    HDR,
    Weather ///< with none of the renderers that it may make
};

// Loads as the given caller does and keeps nothing but the result: the effect or the renderer is
// gone when the function returns. The file name matters to Caller::Loader alone, since a renderer
// chooses its files itself.
HRESULT LoadAs(Caller caller, IDirect3DDevice9* device, const char* file)
{
    switch (caller)
    {
    case Caller::Loader:
    {
        DeviceObject<ID3DXEffect> effect;
        return CreateDX9Effect(device, *effect.Receive(), file);
    }
    case Caller::Sky: return OrvelSkyRenderer().RestoreDeviceObjects(device);
    case Caller::Clouds:
        return orvel::base::SmartPtr<OrvelCloudRenderer>(new OrvelCloudRenderer)->RestoreDeviceObjects(device);
    case Caller::Cirrus:
        return orvel::base::SmartPtr<Orvel2DCloudRenderer>(new Orvel2DCloudRenderer)->RestoreDeviceObjects(device);
    case Caller::HDR: return OrvelHDRRenderer(8, 8).RestoreDeviceObjects(device);
    case Caller::Weather:
        return OrvelWeatherRenderer(false, false, 8, 8, false, false, false, false, false).RestoreDeviceObjects(device);
    }
    return E_FAIL;
}

class Loader : public testing::Test
{
protected:
    // The folder starts empty, so until a test writes a file, each load of an effect ends at the
    // resource.
    Loader()
    {
        SetLoadFromResources(false);
        SetShaderPath(folder.GetPath().c_str());
    }

    void WriteFile(const char* name, const std::string& text) { std::ofstream(folder.GetPath() / name) << text; }
    std::string GetPath(const char* name) const { return (folder.GetPath() / name).string(); }

    static std::string ReadResource(const char* file)
    {
        return *standin::ReadResource(GetModuleHandleA("Brumelo.dll"), MAKEINTRESOURCEA(GetResourceId(file)));
    }
    bool Has(const char* parameter) { return effect->GetParameterByName(nullptr, parameter) != nullptr; }

    /// What the compiler says of an effect file, from a buffer that ends in no NUL.
    std::string GetCompilerText(const std::string& path)
    {
        // Calls D3DX directly on the same file, which gives the expected text without going
        // through the loader. With no messages the buffer stays null, and the result is empty.
        DeviceObject<ID3DXEffect> compiled;
        DeviceObject<ID3DXBuffer> messages;
        D3DXCreateEffectFromFileA(stage, path.c_str(), nullptr, nullptr, 0, nullptr, compiled.Receive(),
                                  messages.Receive());
        return messages ? std::string(static_cast<const char*>(messages->GetBufferPointer()), messages->GetBufferSize())
                        : "";
    }

    // Destruction runs in reverse order: the captures end first, then the effect is released, and
    // the device goes last.
    test::Stage stage;
    test::TemporaryFolder folder;
    DeviceObject<ID3DXEffect> effect;
    CapturedOutput out{std::cout}, errors{std::cerr};
};

// Some things the loader says only once in a process. This runs `body` in a new one, and matches all that it says.
template <class Body>
void ExpectFreshLoaderSays(Body body, const std::string& expected)
{
    // The threadsafe style starts the test program anew for the child, so none of the messages has
    // been given there yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The body returns before _Exit runs, so its own objects are destroyed. _Exit itself need not
    // flush any stream, so a body should end its output with std::endl.
    EXPECT_EXIT((body(), std::_Exit(0)), testing::ExitedWithCode(0), HasSubstr(expected));
}

} // namespace

TEST_F(Loader, PrefersTheFileUnlessToldToUseResources)
{
    // The added NAME becomes a parameter called fromFile only if the file is read and the define
    // is applied, so one check proves both.
    WriteFile("orvel_sky.fx", ReadResource("orvel_sky.fx") + "\nfloat NAME;\n");
    // Kept as a reference so that the second load writes to a slot still holding the first effect.
    // The loader must release that one, which the count of 1 at the end shows.
    ID3DXEffect*& slot = *effect.Receive();
    ASSERT_EQ(CreateDX9Effect(stage, slot, "orvel_sky.fx", {{"NAME", "fromFile"}}), S_OK);
    EXPECT_TRUE(Has("fromFile"));
    EXPECT_THAT(out.GetText(), testing::EndsWith("CreateDX9Effect orvel_sky.fx\n"));
    EXPECT_EQ(errors.GetText(), "");

    SetLoadFromResources(true);
    ASSERT_EQ(CreateDX9Effect(stage, slot, "orvel_sky.fx", WithAltitude), S_OK);
    EXPECT_TRUE(Has("altitudeTexCoord"));
    EXPECT_EQ(stage.Control().CountLiveObjects(standin::ObjectKind::Effect), 1);
}

TEST_F(Loader, FallsBackToTheResourceWithTheCallersDefines)
{
    ASSERT_EQ(CreateDX9Effect(stage, *effect.Receive(), "orvel_sky.fx"), S_OK);
    EXPECT_FALSE(Has("altitudeTexCoord"));
    ASSERT_EQ(CreateDX9Effect(stage, *effect.Receive(), "orvel_sky.fx", WithAltitude), S_OK);
    EXPECT_TRUE(Has("altitudeTexCoord"));
    // A load from a resource is logged by its number, 111 for this effect, and one from a file by
    // its name.
    EXPECT_THAT(out.GetText(), HasSubstr("Getting resource for orvel_sky.fx\nCreateDX9Effect 111\n"));

    WriteFile("orvel_sky.fx", "technique broken {");
    ASSERT_EQ(CreateDX9Effect(stage, *effect.Receive(), "orvel_sky.fx", WithAltitude), S_OK);
    EXPECT_TRUE(Has("altitudeTexCoord"));
    const std::string path = (folder.GetPath() / "orvel_sky.fx").string();
    // The loader has to pass on the compiler's words unchanged, so they are compared with what
    // D3DX itself gives for the file.
    EXPECT_THAT(errors.GetText(), testing::EndsWith("Errors building " + path + "\n" + GetCompilerText(path) + "\n"));
    // Falling back is not a failure of the load, so the message of a failing call must not appear.
    EXPECT_THAT(errors.GetText(), Not(HasSubstr("V_RETURN")));
}

TEST_F(Loader, FallsBackToTheResourceWhenTheFileCrashesTheCompiler)
{
    // Each is a shipped effect with a small slip, and each once ended the process in glslang.
    const struct
    {
        const char *file, *technique, *from, *to, *error;
    } cases[] = {
        {"orvel_clouds_2d.fx", "orvel_clouds_2d", "1e-8", "1--8", "crashed"},
        {"orvel_rain.fx", "orvel_rain", "2.0) + 0.5", "2.0) ++ 0.5", "crashed"},
        {"orvel_lightning.fx", "orvel_lightning", "STRIKE_STATES\n", "STRIKE_STATES\\\n", "failed"},
    };
    for (const auto& c : cases)
    {
        std::string text = ReadResource(c.file);
        // Only the first match is changed. The assertion below stops the test if a later edit of
        // the shipped effect removes the text that the slip replaces.
        const std::size_t slip = text.find(c.from);
        ASSERT_NE(slip, std::string::npos) << c.file;
        WriteFile(c.file, text.replace(slip, std::strlen(c.from), c.to).c_str());

        ASSERT_EQ(CreateDX9Effect(stage, *effect.Receive(), c.file), S_OK) << c.file;
        EXPECT_EQ(effect->ValidateTechnique(effect->GetTechniqueByName(c.technique)), S_OK) << c.file;
        EXPECT_THAT(errors.GetText(), HasSubstr("Errors building " + (folder.GetPath() / c.file).string() + "\n"));
        EXPECT_THAT(errors.GetText(), HasSubstr(c.error)) << c.file;
    }
}

// A renderer takes its techniques by name, and one that is not there draws nothing without a word. One that it does not
// draw with may go: a modder trims what the game never shows. A caller that names none may draw any of the resource's.
TEST_F(Loader, FallsBackToTheResourceOnlyWhenTheFileLacksATechniqueOrAPassThatItsCallerDraws)
{
    const struct
    {
        Caller caller;
        const char* file;
        const char* technique;
        Change change;
        // The model decides whether the _sm2 twin matters. With orvel_clouds_sm2 cut, a device of
        // model 3 runs orvel_clouds itself and the file is used; a device of model 2 needs the
        // twin, and the file is refused.
        DWORD shaderModel;
        const char* missing; ///< empty when the file is used
    } cases[] = {
        {Caller::Loader, "orvel_sky.fx", "orvel_sky", Change::Rename, 3, "the technique orvel_sky"},
        {Caller::Loader, "orvel_rain.fx", "orvel_rain", Change::DropPasses, 3, "pass 1 of the technique orvel_rain"},
        {Caller::Loader, "orvel_sky.fx", "orvel_query", Change::Cut, 3, "the technique orvel_query"},
        {Caller::Sky, "orvel_sky.fx", "orvel_query", Change::Cut, 3, ""},
        {Caller::Sky, "orvel_sky.fx", "orvel_planet", Change::Cut, 3, "the technique orvel_planet"},
        {Caller::Clouds, "orvel_lightning.fx", "orvel_lightning", Change::Cut, 3, ""},
        {Caller::Clouds, "orvel_lightning.fx", "orvel_lightning_lines", Change::Cut, 3,
         "the technique orvel_lightning_lines"},
        {Caller::Cirrus, "orvel_clouds_2d.fx", "orvel_clouds_2d", Change::DropPasses, 3,
         "pass 1 of the technique orvel_clouds_2d"},
        // gamma.fx serves two renderers, which draw with none of these.
        {Caller::HDR, "gamma.fx", "orvel_brightpass", Change::Cut, 3, ""},
        {Caller::Weather, "gamma.fx", "orvel_brightpass", Change::Cut, 3, ""},
        {Caller::HDR, "gamma.fx", "orvel_blur", Change::Cut, 3, ""},
        {Caller::Weather, "gamma.fx", "orvel_blur", Change::Cut, 3, ""},
        {Caller::HDR, "gamma.fx", "orvel_gamma_zwrite", Change::Cut, 3, ""},
        {Caller::Weather, "gamma.fx", "orvel_gamma_zwrite", Change::Cut, 3, ""},
        {Caller::HDR, "gamma.fx", "orvel_sky_to_screen", Change::Cut, 3, ""},
        {Caller::Weather, "gamma.fx", "orvel_sky_to_screen", Change::Cut, 3, ""},
        {Caller::HDR, "gamma.fx", "orvel_tonemap_zwrite", Change::Cut, 3, ""},
        {Caller::Weather, "gamma.fx", "orvel_tonemap_zwrite", Change::Cut, 3, ""},
        // and each draws with what the other does not.
        {Caller::HDR, "gamma.fx", "orvel_tonemap", Change::Cut, 3, "the technique orvel_tonemap"},
        {Caller::Weather, "gamma.fx", "orvel_tonemap", Change::Cut, 3, ""},
        {Caller::HDR, "gamma.fx", "orvel_direct", Change::Cut, 3, ""},
        {Caller::Weather, "gamma.fx", "orvel_direct", Change::Cut, 3, "the technique orvel_direct"},
        {Caller::HDR, "gamma.fx", "orvel_cloud_blend", Change::DropPasses, 3, ""},
        {Caller::Weather, "gamma.fx", "orvel_cloud_blend", Change::DropPasses, 3,
         "pass 1 of the technique orvel_cloud_blend"},
        // The cloud renderer draws a technique's twin where the device cannot run the technique itself.
        {Caller::Clouds, "orvel_clouds_and_lightning.fx", "orvel_clouds_sm2", Change::Cut, 3, ""},
        {Caller::Clouds, "orvel_clouds_and_lightning.fx", "orvel_clouds_sm2", Change::Cut, 2,
         "the technique orvel_clouds_sm2, which the device draws in place of orvel_clouds"},
        {Caller::Clouds, "orvel_clouds_and_lightning.fx", "orvel_clouds_sm2", Change::DropPasses, 2,
         "pass 1 of the technique orvel_clouds_sm2"},
        {Caller::Clouds, "orvel_clouds_and_lightning.fx", "orvel_clouds", Change::Cut, 3, "the technique orvel_clouds"},
        {Caller::Clouds, "orvel_clouds_and_lightning.fx", "orvel_clouds_and_lightning", Change::ToModel3, 3, ""},
        {Caller::Clouds, "orvel_clouds_and_lightning.fx", "orvel_clouds_and_lightning", Change::ToModel3, 2,
         "the technique orvel_clouds_and_lightning_sm2, which the device draws in place of orvel_clouds_and_lightning"},
    };
    int row = 0;
    for (const auto& c : cases)
    {
        // A folder of its own, which the memory of failed files does not know.
        const std::filesystem::path shaders = folder.GetPath() / std::to_string(++row);
        std::filesystem::create_directory(shaders);
        SetShaderPath(shaders.c_str());
        std::ofstream(shaders / c.file) << ChangeTechnique(ReadResource(c.file), c.technique, c.change);
        stage.SetShaderModel(c.shaderModel);

        // These captures nest inside the fixture's and hold the output of this row alone.
        const CapturedOutput caseOut(std::cout), caseErrors(std::cerr);
        ASSERT_EQ(LoadAs(c.caller, stage, c.file), S_OK) << row;
        // Both texts name the row's file. A renderer may load a second effect, as the cloud
        // renderer does, and that one comes from the resources because the folder holds just the
        // one file.
        const std::string refusal = "Not using " + (shaders / c.file).string() + ": it lacks ";
        const std::string fallback = std::string("Getting resource for ") + c.file + "\n";
        if (*c.missing)
        {
            // The line end closes the match, so a longer technique name or an added reason would
            // fail.
            EXPECT_THAT(caseErrors.GetText(), HasSubstr(refusal + c.missing + "\n")) << row;
            EXPECT_THAT(caseOut.GetText(), HasSubstr(fallback)) << row;
        }
        else
        {
            EXPECT_THAT(caseErrors.GetText(), Not(HasSubstr(refusal))) << row;
            EXPECT_THAT(caseOut.GetText(), Not(HasSubstr(fallback))) << row;
        }
    }
}

// A parameter that is not there gives a null handle, whose settings fail: a modder may well leave one out.
TEST_F(Loader, TakesAFileThatLacksParameters)
{
    const struct
    {
        // The text in `from` is replaced by `to`. A static const keeps the name usable in the
        // shaders but is no parameter of the effect, so the file still compiles.
        const char *file, *from, *to, *parameter;
    } cases[] = {
        {"orvel_sky.fx", "float4 eyePosition : EYEPOSITION_WORLDSPACE;", "", "eyePosition"},
        {"gamma.fx", "float exposure;", "static const float exposure = 1;", "exposure"},
        {"atmospherics.fx", "float HazeEccentricity;", "static const float HazeEccentricity = 0.8;",
         "HazeEccentricity"},
        {"orvel_rain.fx", "float intensity;", "static const float intensity = 1;", "intensity"},
        {"orvel_clouds_2d.fx", "float3 ambientColour =", "static const float3 ambientColour =", "ambientColour"},
        {"orvel_clouds_and_lightning.fx",
         "float alphaSharpness =", "static const float alphaSharpness =", "alphaSharpness"},
        {"orvel_lightning.fx", "float4x4 worldViewProj : WorldViewProjection;",
         "static const float4x4 worldViewProj = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};", "worldViewProj"},
    };
    for (const auto& c : cases)
    {
        std::string text = ReadResource(c.file);
        const std::size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.file;
        WriteFile(c.file, text.replace(at, std::strlen(c.from), c.to));

        const CapturedOutput caseErrors(std::cerr);
        ASSERT_EQ(CreateDX9Effect(stage, *effect.Receive(), c.file), S_OK) << c.file;
        EXPECT_EQ(caseErrors.GetText(), "") << c.file;
        // Only the file lacks the parameter, so its absence proves that the loader did not turn to
        // the resource.
        EXPECT_FALSE(Has(c.parameter)) << "the resource's effect has " << c.parameter;
        D3DXEFFECT_DESC contents = {};
        effect->GetDesc(&contents);
        EXPECT_GT(contents.Techniques, 0u) << c.file;
    }
}

// A few KB of macros that double each other make megabytes, which cross from the compiler's process
// only up to the limit.
TEST_F(Loader, FallsBackToTheResourceWhenThePreprocessorMakesTooMuchText)
{
    // Long names, so that few tokens make the megabytes.
    std::string text = "#define D0 " + std::string(1000, 'a') + "\n";
    // Each macro is the one before it twice, so D13 holds 2^13 = 8192 names of 1000 letters:
    // 8192000 bytes, well over the limit of 4194304. One step fewer would give 4096000 for the
    // names, just under it.
    for (int i = 1; i <= 13; ++i)
        text += "#define D" + std::to_string(i) + " D" + std::to_string(i - 1) + " D" + std::to_string(i - 1) + "\n";
    WriteFile("orvel_rain.fx", text + "D13\n" + ReadResource("orvel_rain.fx"));

    ASSERT_EQ(CreateDX9Effect(stage, *effect.Receive(), "orvel_rain.fx"), S_OK);
    EXPECT_THAT(errors.GetText(), HasSubstr("Errors building " + GetPath("orvel_rain.fx") +
                                            "\nERROR: the preprocessed text is larger than 4194304 bytes\n"));
    EXPECT_TRUE(Has("intensity"));
}

// Every reset of the device loads all effects again, and a file that fails may take the compiler's whole time limit.
TEST_F(Loader, DoesNotBuildAFailedFileAgainUntilItChanges)
{
    const std::string path = GetPath("orvel_rain.fx");
    // Reads the whole output anew at each call, so the counts below are running totals for the
    // test.
    const auto count = [&](const std::string& text)
    {
        const std::string all = errors.GetText();
        std::size_t found = 0;
        for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++found;
        return found;
    };
    WriteFile("orvel_rain.fx", "technique broken {");
    for (int load = 0; load < 3; ++load)
        ASSERT_EQ(CreateDX9Effect(stage, *effect.Receive(), "orvel_rain.fx"), S_OK);
    EXPECT_EQ(count("Errors building " + path + "\n"), 1);
    EXPECT_EQ(count("Not building " + path + " again: it failed before and has not changed\n"), 2);

    // Other defines make another effect of the same file.
    ASSERT_EQ(CreateDX9Effect(stage, *effect.Receive(), "orvel_rain.fx", {{"NAME", "other"}}), S_OK);
    EXPECT_EQ(count("Errors building " + path + "\n"), 2);

    WriteFile("orvel_rain.fx", ReadResource("orvel_rain.fx") + "float addedLater;\n");
    ASSERT_EQ(CreateDX9Effect(stage, *effect.Receive(), "orvel_rain.fx"), S_OK);
    EXPECT_TRUE(Has("addedLater"));

    // A file that one caller refuses may suit another, which draws with less.
    WriteFile("orvel_sky.fx", ChangeTechnique(ReadResource("orvel_sky.fx"), "orvel_query", Change::Cut));
    // This caller names no techniques and so needs orvel_query too; the sky renderer does not. The
    // count of 0 below shows that such a refusal is not remembered as a failed build.
    ASSERT_EQ(CreateDX9Effect(stage, *effect.Receive(), "orvel_sky.fx", WithAltitude), S_OK);
    ASSERT_EQ(LoadAs(Caller::Sky, stage, "orvel_sky.fx"), S_OK);
    EXPECT_EQ(count("Not using " + GetPath("orvel_sky.fx")), 1);
    EXPECT_EQ(count("Not building " + GetPath("orvel_sky.fx")), 0);
}

TEST_F(Loader, ReportsAnEffectThatIsNowhere)
{
    // The resource goes by gamma.fx. With a capital the name finds no number, hence the 0 in the
    // log.
    EXPECT_EQ(CreateDX9Effect(stage, *effect.Receive(), "Gamma.fx"), D3DXERR_INVALIDDATA);
    EXPECT_FALSE(effect);
    EXPECT_THAT(out.GetText(), HasSubstr("CreateDX9Effect 0\nInvalid data building shader\n"));
    // The number is D3DXERR_INVALIDDATA, 0x88760B59, printed as a signed value.
    EXPECT_THAT(errors.GetText(), testing::ContainsRegex("V_RETURN error -2005529767 at file .*CreateDX9Effect.cpp"));
}

TEST_F(Loader, CarriesEveryEffectUnderItsNumber)
{
    // The loader's numbers and those in Brumelo.dll have to agree. The first check below tests the
    // number given for the name, the next two that this number holds an effect whose technique the
    // device can run.
    const struct
    {
        const char* file;
        DWORD id;
        const char* technique;
    } cases[] = {{"gamma.fx", 107, "orvel_tonemap"},
                 {"orvel_clouds_and_lightning.fx", 108, "orvel_clouds"},
                 {"orvel_lightning.fx", 109, "orvel_lightning"},
                 {"orvel_rain.fx", 110, "orvel_rain"},
                 {"orvel_sky.fx", 111, "orvel_planet"},
                 {"atmospherics.fx", 112, "orvel_atmospherics"},
                 {"orvel_clouds_2d.fx", 115, "orvel_clouds_2d"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(GetResourceId(c.file), c.id);
        ASSERT_EQ(CreateDX9EffectFromResource(stage, *effect.Receive(), c.id), S_OK) << out.GetText();
        EXPECT_EQ(effect->ValidateTechnique(effect->GetTechniqueByName(c.technique)), S_OK) << c.file;
    }
}

TEST_F(Loader, TakesTheModel2TwinOfATechniqueThatTheDeviceCannotRun)
{
    WriteFile("small.fx", SmallEffect);
    ASSERT_EQ(CreateDX9Effect(stage, *effect.Receive(), "small.fx", {{"NAME", "red"}}), S_OK);
    EXPECT_EQ(GetDX9Technique(effect, "tint"), effect->GetTechniqueByName("tint"));

    // Lowering the pixel shader version alone is enough. The effect is not loaded again, so the
    // choice is made at each call from what the device can run.
    stage.Control().GetCaps().PixelShaderVersion = D3DPS_VERSION(2, 0);
    EXPECT_EQ(GetDX9Technique(effect, "tint"), effect->GetTechniqueByName("tint_sm2"));
    // The effect has neither this technique nor a twin of it, and the result is a null handle.
    EXPECT_EQ(GetDX9Technique(effect, "missing"), nullptr);
}

TEST_F(Loader, ReadsTexturesFromTheirFolderOrFromResources)
{
    DeviceObject<IDirect3DTexture9> texture;
    SetTexturePath(folder.GetPath().c_str());
    EXPECT_TRUE(FAILED(CreateDX9Texture(stage, *texture.Receive(), "Rain.jpg")));
    // Rain.jpg is now read from the working directory, so the tests have to run where it lies.
    SetTexturePath(".");
    EXPECT_EQ(CreateDX9Texture(stage, *texture.Receive(), "Rain.jpg"), S_OK);
    // With resources on, the texture is no longer found by its file name, although the folder
    // still has it. The last part takes a texture by number instead.
    SetLoadFromResources(true);
    EXPECT_TRUE(FAILED(CreateDX9Texture(stage, *texture.Receive(), "Rain.jpg")));
    // A texture that cannot be read is reported by the result alone.
    EXPECT_EQ(errors.GetText(), "");

    ASSERT_EQ(CreateDX9TextureFromResource(stage, *texture.Receive(), 114), S_OK);
    EXPECT_EQ(standin::ReadBack(texture).width, 2048);
}

TEST_F(Loader, SaysWhichFormatsTheDeviceHas)
{
    EXPECT_EQ(CanUse16BitFloatTextures(stage), S_OK);
    // Set after a first success, so the second answer must come from asking the device again.
    stage.Faults().refusedFormats = {D3DFMT_A16B16G16R16F};
    EXPECT_TRUE(FAILED(CanUse16BitFloatTextures(stage)));
    // 113 is the value of D3DFMT_A16B16G16R16F. The text is compared whole, spacing included.
    EXPECT_EQ(out.GetText(), "OK to use texture format113\nOK to create 16-bit float textures\n"
                             "Cannot use texture format113\nCannot create 16-bit float textures\n");
    // Whatever adapter object the check obtains has to be released before it returns, on success
    // and on refusal alike.
    EXPECT_EQ(stage.Control().CountLiveObjects(standin::ObjectKind::Adapter), 0);
}

TEST(LoaderDeathTest, WarnsOfFoldersThatWereNeverSet)
{
    ExpectFreshLoaderSays(
        []
        {
            test::Stage stage;
            DeviceObject<ID3DXEffect> effect;
            DeviceObject<IDirect3DTexture9> texture;
            // Keeps the loader's ordinary log apart, so that the two warnings and the closing text
            // follow each other directly.
            CapturedOutput out(std::cout);
            CreateDX9Effect(stage, *effect.Receive(), "orvel_rain.fx");
            CreateDX9Texture(stage, *texture.Receive(), "Rain.jpg");
            // Both objects are made all the same: a folder that was never set brings a warning and
            // not a failure.
            std::cerr << (effect && texture ? "both loaded" : "") << std::endl;
        },
        "Shader path not set, use SetShaderPath() with the relative path to the .fx or .hlsl files.\n"
        "CreateDX9Texture: Texture path not set, use SetTexturePath() with the relative path to the image files.\n"
        "both loaded");
}

TEST(LoaderDeathTest, LogsEachDeviceOnceUntilOneIsGoodEnough)
{
    ExpectFreshLoaderSays(
        []
        {
            // Each pair is a vertex and a pixel shader version. The first device falls short in
            // its vertex shaders and the second in its pixel shaders. The third is good enough,
            // though with a note, and after it the fourth is not logged at all.
            const DWORD versions[][2] = {{D3DVS_VERSION(1, 1), D3DPS_VERSION(3, 0)},
                                         {D3DVS_VERSION(2, 0), D3DPS_VERSION(1, 4)},
                                         {D3DVS_VERSION(2, 0), D3DPS_VERSION(2, 1)},
                                         {D3DVS_VERSION(3, 0), D3DPS_VERSION(3, 0)}};
            test::Stage stages[std::size(versions)];
            for (std::size_t i = 0; i < std::size(versions); ++i)
            {
                stages[i].Control().GetCaps().VertexShaderVersion = versions[i][0];
                stages[i].Control().GetCaps().PixelShaderVersion = versions[i][1];
                CheckShaderModel(stages[i]);
                // The second check of the same device must add nothing, as the expected text runs
                // on without a repeat.
                CheckShaderModel(stages[i]);
            }
            // Marks the end of the log, so a message for the fourth device would break the match.
            std::cout << "end" << std::endl;
        },
        "Pixel shader version ps_3_0\nDevice does not support 2.0 vertex shaders!\n"
        "Pixel shader version ps_1_4\nDevice does not support 2.0 pixel shaders!\n"
        "Pixel shader version \nDevice does not support 3.0 pixel shaders, defaulting to 2.a\nend");
}

TEST(ShaderProfile, FollowsTheVersionAndTheCapabilities)
{
    const struct
    {
        // With version 2.0, all five flags, 0x1F, give ps_2_a at 22 temporaries but not at 21.
        // 0x1E gives ps_2_b at 32, while 0x10 at 31 and 0x0F at 32 stay at ps_2_0. Version 4.0 has
        // no name and gives null, which EXPECT_STREQ can compare.
        DWORD version, features;
        int temporaries;
        const char* name;
    } cases[] = {{D3DPS_VERSION(1, 1), 0, 0, "ps_1_1"},     {D3DPS_VERSION(2, 0), 0x1F, 22, "ps_2_a"},
                 {D3DPS_VERSION(2, 0), 0x1F, 21, "ps_2_0"}, {D3DPS_VERSION(2, 0), 0x1E, 32, "ps_2_b"},
                 {D3DPS_VERSION(2, 0), 0x10, 31, "ps_2_0"}, {D3DPS_VERSION(2, 0), 0x0F, 32, "ps_2_0"},
                 {D3DPS_VERSION(4, 0), 0x1F, 32, nullptr}};
    for (const auto& c : cases)
    {
        D3DCAPS9 caps = {};
        caps.PixelShaderVersion = c.version;
        caps.PS20Caps = {c.features, c.temporaries};
        EXPECT_STREQ(GetPixelShaderProfileName(caps), c.name) << c.features << ", " << c.temporaries;
    }
}

TEST(VReturn, NamesTheFileAndLineOfTheFailingCall)
{
    const CapturedOutput errors(std::cerr);
    // Four lines down is the V_RETURN that fails. Adding or removing a line between here and
    // there, even for a comment, breaks the test.
    const int line = __LINE__ + 4;
    const auto steps = []() -> HRESULT
    {
        V_RETURN(S_OK);
        V_RETURN(E_FAIL);
        return S_OK;
    };
    // V_RETURN lets S_OK through and goes on; at E_FAIL it logs and leaves the lambda with that
    // result, which is -2147467259 as a signed number.
    EXPECT_EQ(steps(), E_FAIL);
    EXPECT_EQ(errors.GetText(), "V_RETURN error -2147467259 at file " __FILE__ " line " + std::to_string(line) + "\n");
}
