#include "Platform/Windows/DirectX 9/CreateDX9Effect.h"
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

const EffectDefines WithAltitude = {{"USE_ALTITUDE_INTERPOLATION", ""}};

// The second technique stands in for the first below shader model 3. A define decides on the parameter's name.
constexpr const char* SmallEffect = R"(
    float NAME;
    float4 VS(float4 position : POSITION) : POSITION { return position; }
    float4 PS() : COLOR { return float4(NAME, 0, 0, 1); }
    technique tint { pass p { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS(); } }
    technique tint_sm2 { pass p { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } })";

class Loader : public testing::Test
{
protected:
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
        DeviceObject<ID3DXEffect> compiled;
        DeviceObject<ID3DXBuffer> messages;
        D3DXCreateEffectFromFileA(stage, path.c_str(), nullptr, nullptr, 0, nullptr, compiled.Receive(),
                                  messages.Receive());
        return messages ? std::string(static_cast<const char*>(messages->GetBufferPointer()), messages->GetBufferSize())
                        : "";
    }

    test::Stage stage;
    test::TemporaryFolder folder;
    DeviceObject<ID3DXEffect> effect;
    CapturedOutput out{std::cout}, errors{std::cerr};
};

// Some things the loader says only once in a process. This runs `body` in a new one, and matches all that it says.
template <class Body>
void ExpectFreshLoaderSays(Body body, const std::string& expected)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT((body(), std::_Exit(0)), testing::ExitedWithCode(0), HasSubstr(expected));
}

} // namespace

TEST_F(Loader, PrefersTheFileUnlessToldToUseResources)
{
    WriteFile("orvel_sky.fx", ReadResource("orvel_sky.fx") + "\nfloat NAME;\n");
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
    EXPECT_THAT(out.GetText(), HasSubstr("Getting resource for orvel_sky.fx\nCreateDX9Effect 111\n"));

    WriteFile("orvel_sky.fx", "technique broken {");
    ASSERT_EQ(CreateDX9Effect(stage, *effect.Receive(), "orvel_sky.fx", WithAltitude), S_OK);
    EXPECT_TRUE(Has("altitudeTexCoord"));
    const std::string path = (folder.GetPath() / "orvel_sky.fx").string();
    EXPECT_THAT(errors.GetText(), testing::EndsWith("Errors building " + path + "\n" + GetCompilerText(path) + "\n"));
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
        const std::size_t slip = text.find(c.from);
        ASSERT_NE(slip, std::string::npos) << c.file;
        WriteFile(c.file, text.replace(slip, std::strlen(c.from), c.to).c_str());

        ASSERT_EQ(CreateDX9Effect(stage, *effect.Receive(), c.file), S_OK) << c.file;
        EXPECT_EQ(effect->ValidateTechnique(effect->GetTechniqueByName(c.technique)), S_OK) << c.file;
        EXPECT_THAT(errors.GetText(), HasSubstr("Errors building " + (folder.GetPath() / c.file).string() + "\n"));
        EXPECT_THAT(errors.GetText(), HasSubstr(c.error)) << c.file;
    }
}

// A renderer takes its techniques by name, and one that is not there draws nothing without a word.
TEST_F(Loader, FallsBackToTheResourceWhenTheFileLacksATechniqueOrAPass)
{
    const struct
    {
        const char *file, *from, *to, *missing;
    } cases[] = {
        {"orvel_sky.fx", "technique orvel_sky\n", "technique orvel_sky_renamed\n", "the technique orvel_sky"},
        {"orvel_rain.fx", "technique orvel_rain\n", "technique orvel_rain {}\ntechnique orvel_rain_unused\n",
         "pass 1 of the technique orvel_rain"},
    };
    for (const auto& c : cases)
    {
        std::string text = ReadResource(c.file);
        for (std::size_t at = text.find(c.from); at != std::string::npos; at = text.find(c.from, at + 1))
            text.replace(at, std::strlen(c.from), c.to);
        WriteFile(c.file, text);

        const CapturedOutput caseErrors(std::cerr);
        ASSERT_EQ(CreateDX9Effect(stage, *effect.Receive(), c.file), S_OK) << c.file;
        EXPECT_EQ(caseErrors.GetText(), "Not using " + GetPath(c.file) + ": it lacks " + c.missing + "\n");
        EXPECT_EQ(effect->ValidateTechnique(effect->GetTechniqueByName("orvel_sky_renamed")), D3DERR_INVALIDCALL);
        EXPECT_EQ(effect->ValidateTechnique(effect->GetTechniqueByName("orvel_rain_unused")), D3DERR_INVALIDCALL);
    }
}

// A parameter that is not there gives a null handle, whose settings fail: a modder may well leave one out.
TEST_F(Loader, TakesAFileThatLacksParameters)
{
    const struct
    {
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
}

TEST_F(Loader, ReportsAnEffectThatIsNowhere)
{
    EXPECT_EQ(CreateDX9Effect(stage, *effect.Receive(), "Gamma.fx"), D3DXERR_INVALIDDATA);
    EXPECT_FALSE(effect);
    EXPECT_THAT(out.GetText(), HasSubstr("CreateDX9Effect 0\nInvalid data building shader\n"));
    EXPECT_THAT(errors.GetText(), testing::ContainsRegex("V_RETURN error -2005529767 at file .*CreateDX9Effect.cpp"));
}

TEST_F(Loader, CarriesEveryEffectUnderItsNumber)
{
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

    stage.Control().GetCaps().PixelShaderVersion = D3DPS_VERSION(2, 0);
    EXPECT_EQ(GetDX9Technique(effect, "tint"), effect->GetTechniqueByName("tint_sm2"));
    EXPECT_EQ(GetDX9Technique(effect, "missing"), nullptr);
}

TEST_F(Loader, ReadsTexturesFromTheirFolderOrFromResources)
{
    DeviceObject<IDirect3DTexture9> texture;
    SetTexturePath(folder.GetPath().c_str());
    EXPECT_TRUE(FAILED(CreateDX9Texture(stage, *texture.Receive(), "Rain.jpg")));
    SetTexturePath(".");
    EXPECT_EQ(CreateDX9Texture(stage, *texture.Receive(), "Rain.jpg"), S_OK);
    SetLoadFromResources(true);
    EXPECT_TRUE(FAILED(CreateDX9Texture(stage, *texture.Receive(), "Rain.jpg")));
    EXPECT_EQ(errors.GetText(), "");

    ASSERT_EQ(CreateDX9TextureFromResource(stage, *texture.Receive(), 114), S_OK);
    EXPECT_EQ(standin::ReadBack(texture).width, 2048);
}

TEST_F(Loader, SaysWhichFormatsTheDeviceHas)
{
    EXPECT_EQ(CanUse16BitFloatTextures(stage), S_OK);
    stage.Faults().refusedFormats = {D3DFMT_A16B16G16R16F};
    EXPECT_TRUE(FAILED(CanUse16BitFloatTextures(stage)));
    EXPECT_EQ(out.GetText(), "OK to use texture format113\nOK to create 16-bit float textures\n"
                             "Cannot use texture format113\nCannot create 16-bit float textures\n");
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
            CapturedOutput out(std::cout);
            CreateDX9Effect(stage, *effect.Receive(), "orvel_rain.fx");
            CreateDX9Texture(stage, *texture.Receive(), "Rain.jpg");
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
                CheckShaderModel(stages[i]);
            }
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
    const int line = __LINE__ + 4;
    const auto steps = []() -> HRESULT
    {
        V_RETURN(S_OK);
        V_RETURN(E_FAIL);
        return S_OK;
    };
    EXPECT_EQ(steps(), E_FAIL);
    EXPECT_EQ(errors.GetText(), "V_RETURN error -2147467259 at file " __FILE__ " line " + std::to_string(line) + "\n");
}
