/*
 * Runs effects from source text to drawn pixels, and checks the parameters, textures, device state
 * and errors on the way. Most tests compile one of the sources below, set parameters by name or
 * handle, draw a quad inside a technique's pass and compare one pixel, whose channels each carry a
 * different value. Parameters reach the shader when a pass begins, so the order of setting,
 * opening, drawing and closing matters. Helpers generate long or deeply nested shaders that probe
 * the compiler's limits. The last test goes below D3DX and builds a program directly from a broken
 * shader.
 */
#include "StandIns/Direct3D9/Program.h"
#include "StandIns/Win32/Module.h"
#include "Tests/StandIns/Quad.h"

#include <d3dx9.h>
#include <gmock/gmock.h>

using namespace test;
using testing::HasSubstr;

namespace
{

// The expected pixels in the tests follow from these numbers. TAPS can be overridden by a define
// and sets the length of `offsets`, which has no initialiser and so starts at zero. PlacePS lists
// its inputs in another order than Point does, and stageZero names no texture, so it reads
// whatever the device has at stage 0.
constexpr char Source[] = R"(
#ifndef TAPS
#define TAPS 2
#endif
float4x4 transform : WorldViewProjection;
float distance = 1.0 / 4;
float3 tint = {1, 2, 3};
float2 offsets[TAPS];
float weights[3] = {0.5, 0.25, 0.125};
texture flat;
texture volume;
sampler3D volumeSampler = sampler_state { Texture = <volume>; MagFilter = Linear; AddressW = Clamp; };
sampler1D flatSampler = sampler_state { Texture = (flat); AddressU = CLAMP; };
sampler2D stageZero : register(s0);

struct Point { float4 position : POSITION; float2 other : TEXCOORD5; float4 place : TEXCOORD1; };

Point PlaceVS(float3 position : POSITION)
{
    Point result;
    result.position = mul(transform, float4(position, 1));
    result.other = 7;
    result.place = float4(position, 9);
    return result;
}

float4 PlacePS(float2 place : TEXCOORD1, float other : TEXCOORD5) : COLOR { return float4(place, other, 1); }
float4 ValuesPS() : COLOR { return float4(tint.z, distance, offsets[TAPS - 1].y, weights[2]); }
float4 TexturesPS() : COLOR
{
    return float4(tex3D(volumeSampler, float3(0.5, 0.5, 0.625)).r, tex1D(flatSampler, 1.25).r,
                  tex2D(stageZero, float2(0, 0)).r, tex1D(flatSampler, 0).a);
}

technique place { pass { VertexShader = compile vs_2_0 PlaceVS(); PixelShader = compile ps_2_a PlacePS(); } }
technique values { pass only { PixelShader = compile ps_2_0 ValuesPS(); } }
technique textures { pass only { ZEnable = false; PixelShader = compile ps_3_0 TexturesPS(); } }
)";

// Real D3DX gives parameters that no shader reads no constant registers. In the device's block, these would not fit.
constexpr char SparseSource[] = R"(
float4 unread[4096];
float4x4 transform;
float2 unreadToo[100];
float4 tint;
float3x4 unreadMatrix;
float alpha;
float4 VS(float3 position : POSITION) : POSITION { return mul(transform, float4(position, 1)); }
float4 PS() : COLOR { return float4(tint.rgb, alpha); }
technique t { pass { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }
)";

/// The lines of `text` with # standing for 1 to `times`, and @ for the number before.
std::string Number(const std::string& text, int times)
{
    // Number("float a# = a@ * 2;\n", 2) gives "float a1 = a0 * 2;" and "float a2 = a1 * 2;". Every
    // # and @ is replaced, so the text can hold no preprocessor line.
    std::string lines;
    for (int i = 1; i <= times; ++i)
        for (const char c : text)
            lines += c == '#' ? std::to_string(i) : c == '@' ? std::to_string(i - 1) : std::string(1, c);
    return lines;
}

/// F0, and after it functions that each call the one before twice: on the result of the other call, or beside it.
std::string DoublingCalls(int levels, bool inARow)
{
    // Each level doubles the calls of F0, so F9 makes 512 of them either way. In a row, each call
    // waits for the one before. Side by side, a level adds just one multiplication and one
    // addition to the longest path, so F9 has 2 + 9 * 2 = 20 operations on it.
    return "float F0(float x) { return x * 2 + 1; }\n" +
           Number(inARow ? "float F#(float x) { return F@(F@(x)); }\n"
                         : "float F#(float x) { return F@(x) + F@(2 * x); }\n",
                  levels);
}

/// A pixel shader of these statements, which may read the float2 t.
std::string TexCoordShader(const std::string& statements)
{
    return "float4 Main(float2 t : TEXCOORD0) : COLOR\n{\n" + statements + "\n}\n";
}

class Effects : public testing::Test
{
protected:
    Effects() { device.BindNewTarget(4, 4); }

    // Replaces both `effect` and `errors` whatever the outcome: a failure leaves no effect, and a
    // compile without messages leaves an empty text. The length is passed along, so `source` may
    // be a piece of a longer text without a null at its end.
    HRESULT Compile(std::string_view source, const D3DXMACRO* defines = nullptr)
    {
        ID3DXEffect* compiled = nullptr;
        ID3DXBuffer* buffer = nullptr;
        const HRESULT result =
            D3DXCreateEffect(device, source.data(), source.size(), defines, nullptr, 0, nullptr, &compiled, &buffer);
        effect.reset(compiled);
        const Held<ID3DXBuffer> text(buffer);
        errors = buffer ? std::string(static_cast<const char*>(text->GetBufferPointer()), text->GetBufferSize()) : "";
        return result;
    }

    // Leaves the pass open, so that a test can draw or change state inside it; Close must follow.
    // Expects a technique with exactly one pass.
    void Open(const char* technique)
    {
        UINT passes = 0;
        EXPECT_EQ(effect->SetTechnique(effect->GetTechniqueByName(technique)), D3D_OK);
        EXPECT_EQ(effect->Begin(&passes, 0), D3D_OK);
        EXPECT_EQ(passes, 1u);
        EXPECT_EQ(effect->BeginPass(0), D3D_OK);
    }

    void Close()
    {
        EXPECT_EQ(effect->EndPass(), D3D_OK);
        EXPECT_EQ(effect->End(), D3D_OK);
    }

    // Draws with whatever the device has bound at the moment. Inside an open pass that is the
    // effect; after Close it shows what the device got back.
    Pixel Shade()
    {
        EXPECT_EQ(DrawQuad(device), D3D_OK);
        return device.ReadTarget().At(0, 0);
    }

    Pixel Shade(const char* technique)
    {
        Open(technique);
        const Pixel pixel = Shade();
        Close();
        return pixel;
    }

    // Declared before `effect`, so that the effect is destroyed while its device still exists.
    TestDevice device{4, 4};
    Held<ID3DXEffect> effect;
    std::string errors;
};

TEST_F(Effects, ParametersStartFromTheirInitialisersAndReachTheShaderWhenAPassBegins)
{
    // The list ends at the pair of null pointers. TAPS of 3 makes `offsets` six floats long, and
    // ValuesPS then reads offsets[2].y.
    const D3DXMACRO defines[] = {{"TAPS", "3"}, {"EMPTY", ""}, {nullptr, nullptr}};
    ASSERT_EQ(Compile(Source, defines), D3D_OK) << errors;
    Open("values");
    EXPECT_TRUE(IsNear(Shade(), {3, 0.25f, 0, 0.125f}));

    // One number more than the six floats of `offsets`, so the setter also meets an array longer
    // than the parameter.
    const float numbers[] = {10, 11, 12, 13, 14, 15, 16};
    const D3DXVECTOR4 vector(4, 5, 6, 7);
    effect->SetVector(effect->GetParameterByName(nullptr, "tint"), &vector);
    effect->SetFloat("distance", 8);
    effect->SetFloatArray("offsets", numbers, 7);
    // The pass is still open, so the new values must not show yet.
    EXPECT_TRUE(IsNear(Shade(), {3, 0.25f, 0, 0.125f}));
    Close();
    // Beginning again brings them in: tint.z is 6, the third component of the vector, and
    // offsets[2].y is numbers[5], 15.
    EXPECT_TRUE(IsNear(Shade("values"), {6, 8, 15, 0.125f}));

    // Without the define TAPS is 2, so the shader reads offsets[1].y, which is numbers[3], 13.
    // tint and distance are back at their initialisers.
    ASSERT_EQ(Compile(Source), D3D_OK);
    effect->SetFloatArray("offsets", numbers, 7);
    EXPECT_TRUE(IsNear(Shade("values"), {3, 0.25f, 13, 0.125f})) << "neither values nor defines carry over";
}

TEST_F(Effects, MatricesKeepTheirRowsAndVaryingsMeetBySemantic)
{
    ASSERT_EQ(Compile(Source), D3D_OK) << errors;
    D3DXMATRIX shift;
    // D3DXMatrixTranslation puts the shift in the last row, for row vectors. The shader multiplies
    // a column vector from the right, so the matrix is transposed to have the shift in its last
    // column. The inner call fills `shift` before the outer one transposes it in place.
    effect->SetMatrix("transform", D3DXMatrixTranspose(&shift, D3DXMatrixTranslation(&shift, 0.25f, -2, 0)));
    const float triangle[][3] = {{-9, -9, 0}, {0, 9, 0}, {9, -9, 0}};
    device->SetFVF(D3DFVF_XYZ);
    Open("place");
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof triangle[0]);
    Close();

    // Pixel (1, 3) of four by four is at (-0.5, -0.5) in clip space.
    EXPECT_TRUE(IsNear(device.ReadTarget().At(1, 3), {-0.75f, 1.5f, 7, 1}, 1e-3f));
}

TEST_F(Effects, ParametersThatNoShaderReadsTakeNoPlaceOnTheDevice)
{
    ASSERT_EQ(Compile(SparseSource), D3D_OK) << errors;
    D3DXMATRIX identity;
    const D3DXVECTOR4 tint(0.25f, 0.5f, 0.75f, 1);
    // Fills the whole of unread[4096]. At 16 bytes an element that is 65536 bytes, all that the
    // shaders' parameters may take together, so the parameters after it only fit if it takes no
    // room.
    const std::vector<float> zeros(4 * 4096);
    effect->SetMatrix("transform", D3DXMatrixIdentity(&identity));
    effect->SetVector("tint", &tint);
    effect->SetFloat("alpha", 0.125f);
    EXPECT_EQ(effect->SetFloatArray("unread", zeros.data(), zeros.size()), D3D_OK) << "as real D3DX takes it";
    // A parameter that no shader reads still has a handle.
    EXPECT_NE(effect->GetParameterByName(nullptr, "unreadMatrix"), nullptr);

    // One triangle that covers the whole target: its corners at 3 lie far enough outside for the
    // long side to pass through the corner (1, 1) of clip space.
    const float covering[][3] = {{-1, -1, 0}, {-1, 3, 0}, {3, -1, 0}};
    device->SetFVF(D3DFVF_XYZ);
    Open("t");
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, covering, sizeof covering[0]), D3D_OK);
    Close();
    EXPECT_TRUE(IsNear(device.ReadTarget().At(2, 1), {0.25f, 0.5f, 0.75f, 0.125f}));
}

TEST_F(Effects, SamplersTakeTheirTexturesAndStatesAndEndGivesTheDeviceItsOwnBack)
{
    ASSERT_EQ(Compile(Source), D3D_OK) << errors;
    EXPECT_TRUE(IsNear(Shade("textures"), {0, 0, 0, 1})) << "a sampler without a texture reads opaque black";

    // Bound to stages 0 and 1 before the pass, to tell the device's own texture from those of the
    // effect, both while it draws and after it ends.
    const auto own = device.MakeTexture(1, 1, {{9}});
    device->SetTexture(0, own.get());
    device->SetTexture(1, own.get());
    // The returned holder is gone at the end of the statement, so the draw below only works if the
    // effect keeps a reference of its own.
    effect->SetTexture("volume", device.MakeVolume(1, 1, 2, {{4}, {8}}).get());
    effect->SetTexture("flat", device.MakeTexture(2, 1, {{2}, {3}}).get());
    Open("textures");
    // Depth 0.625 of two slices lies at 0.625 * 2 - 0.5 = 0.75 between them, so linear filtering
    // gives 4 * 0.25 + 8 * 0.75 = 7. Coordinate 1.25 is clamped to the last texel, 3. Stage 0
    // still holds the device's 9, and the first texel of `flat` has an alpha of 0.
    EXPECT_TRUE(IsNear(Shade(), {7, 3, 9, 0}));
    EXPECT_EQ(device.GetRenderState(D3DRS_ZENABLE), D3DZB_FALSE);
    // Changed by the test inside the pass. Ending the effect must put back only the states that
    // the technique sets, so this one has to stay.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Close();

    DWORD filter = 0;
    IDirect3DBaseTexture9* bound = nullptr;
    device->GetSamplerState(1, D3DSAMP_MAGFILTER, &filter);
    device->GetTexture(1, &bound);
    EXPECT_EQ(filter, D3DTEXF_POINT);
    // GetTexture adds a reference, which the temporary holder releases.
    EXPECT_EQ(Held<IDirect3DBaseTexture9>(bound).get(), own.get());
    EXPECT_EQ(device.GetRenderState(D3DRS_ZENABLE), D3DZB_TRUE);
    EXPECT_EQ(device.GetRenderState(D3DRS_CULLMODE), D3DCULL_NONE) << "the technique does not touch it";
    EXPECT_TRUE(IsNear(Shade(), {9, 0, 0, 0})) << "the fixed function is back";

    effect->SetTexture("volume", own.get());
    EXPECT_EQ(Shade("textures").r, 9) << "a flat texture serves as a volume";
}

TEST_F(Effects, ATargetAmongTheParametersBlocksAResetUntilTheEffectIsTold)
{
    ASSERT_EQ(Compile(Source), D3D_OK) << errors;
    // `flat` gets a render target and `volume` an ordinary texture. Both holders are temporary, so
    // afterwards the volume lives only through the effect.
    effect->SetTexture("flat", device.BindNewTarget(1, 1).get());
    effect->SetTexture("volume", device.MakeVolume(1, 1, 1, {{}}).get());
    EXPECT_EQ(device.Control().Reset(), D3DERR_INVALIDCALL);
    effect->OnLostDevice();
    EXPECT_EQ(device.Control().Reset(), D3D_OK);
    // OnLostDevice must give up the target but not the volume texture, which is still there after
    // the reset.
    EXPECT_EQ(device.Control().CountLiveObjects(standin::ObjectKind::VolumeTexture), 1);
}

TEST_F(Effects, TechniquesAboveTheShaderModelDoNotValidate)
{
    ASSERT_EQ(Compile(Source), D3D_OK) << errors;
    // The technique's name is passed where a handle is expected, so an unknown name also goes
    // through ValidateTechnique and must not give S_OK.
    const auto valid = [&](const char* technique) { return effect->ValidateTechnique(technique) == S_OK; };
    EXPECT_TRUE(valid("textures"));
    EXPECT_FALSE(valid("missing"));
    // The device is narrowed step by step, and the order matters. Model 2 rules out the ps_3_0 of
    // `textures`, 12 temporary registers then rule out the ps_2_a of `place`, while the ps_2_0 of
    // `values` still validates. With model 1.4, even creating the effect fails.
    device.SetShaderModel(2);
    EXPECT_FALSE(valid("textures"));
    EXPECT_TRUE(valid("place"));
    device.Control().GetCaps().PS20Caps.NumTemps = 12;
    EXPECT_FALSE(valid("place"));
    EXPECT_TRUE(valid("values"));
    device.SetShaderModel(1, 4);
    EXPECT_EQ(Compile(Source), E_FAIL);
}

TEST_F(Effects, WrongHandlesTypesAndOrdersAreRefused)
{
    ASSERT_EQ(Compile(Source), D3D_OK) << errors;
    // Keeps the first effect alive beside a second one from the same source. Its handle for
    // `distance` is therefore a live one with a matching name and type, and can be refused only
    // because it belongs to another effect.
    const Held<ID3DXEffect> other = std::move(effect);
    ASSERT_EQ(Compile(Source), D3D_OK);
    EXPECT_EQ(effect->GetParameterByName(nullptr, "Tint"), nullptr);
    EXPECT_EQ(effect->GetTechniqueByName("tint"), nullptr);

    // A renderer sets what it did not find through a null handle, and takes the failure.
    const D3DXVECTOR4 vector(0, 0, 0, 0);
    D3DXMATRIX matrix;
    D3DXMatrixIdentity(&matrix);
    D3DXPARAMETER_DESC parameter;
    D3DXTECHNIQUE_DESC technique;
    // Covers null handles, a foreign handle, setters of the wrong type, and passes begun or ended
    // before Begin.
    for (const HRESULT result :
         {effect->SetFloat(nullptr, 1), effect->SetFloatArray(nullptr, vector, 4), effect->SetVector(nullptr, &vector),
          effect->SetMatrix(nullptr, &matrix), effect->SetTexture(nullptr, nullptr),
          effect->GetParameterDesc(nullptr, &parameter), effect->GetTechniqueDesc(nullptr, &technique),
          effect->SetFloat(other->GetParameterByName(nullptr, "distance"), 1), effect->SetFloat("tint", 1),
          effect->SetVector("transform", &vector), effect->SetTexture("tint", nullptr), effect->SetTechnique(nullptr),
          effect->BeginPass(0), effect->EndPass()})
        EXPECT_EQ(result, D3DERR_INVALIDCALL);

    // From here on the effect has begun. A second Begin and a change of technique are refused for
    // that reason, although "values" exists, and pass 1 because the techniques of this source have
    // only pass 0.
    effect->Begin(nullptr, 0);
    for (const HRESULT result : {effect->Begin(nullptr, 0), effect->BeginPass(1), effect->SetTechnique("values")})
        EXPECT_EQ(result, D3DERR_INVALIDCALL);
}

TEST_F(Effects, ErrorsNameTheirLineOrTheirCause)
{
    const std::string shader = "float4 Main() : COLOR { return 1; }\n";
    const std::string technique = "technique t { pass { PixelShader = compile ps_2_0 Main(); } }\n";
    // Each array holds 9999 * 16 = 159984 floats. Six make 959904, still within 1048576, and the
    // seventh makes 1119888, so the message must name huge6.
    std::string huge;
    for (int i = 0; i < 7; ++i)
        huge += "float4x4 huge" + std::to_string(i) + "[9999];\n";
    const std::pair<std::string, const char*> cases[] = {
        {"texture\nt;\n" + technique + "float4 Main() : COLOR { return nothing; }", ":4: 'nothing'"},
        {shader + "technique t { pass {\nZEnabled = true; } }", ":3: 'ZEnabled'"},
        {shader + "technique t { pass { CullMode = One; } }", "unknown value"},
        {shader + "technique t { pass { PixelShader = compile ps_4_0 Main(); } }", "'ps_4_0'"},
        {"sampler2D s = sampler_state { Texture = <t>; };", "undeclared texture"},
        {"float4 Main() : SV_Target { return 1; }" + technique, "semantic"},
        {"float3 Main() : COLOR { return 1; }" + technique, "all four components"},
        {"#include \"other.fx\"\n" + shader + technique, "include"},
        // glslang takes this, but makes invalid SPIR-V of it
        {"sampler3D v;\nfloat4 Main() : COLOR { return tex2D(v, float2(0, 0)); }" + technique, "Coordinate"},
        {technique, "'Main'"},
        {shader, "no techniques"},
        {"float4 big[4100];\nfloat4 Main() : COLOR { return big[4099]; }\n" + technique,
         "'big' : the parameters that the shaders read take 65600 bytes, more than the 65536"},
        {"float4 many[32];\nfloat more;\nfloat4 Main() : COLOR { return many[31] + more; }\n" + technique,
         "'Main' : the parameters that it reads take more than the 32 constant registers of ps_2_0: 33"},
        {huge + shader + technique, "'huge6' : the parameters hold more than 1048576 floats"},
        // 2,048 copies of F0 side by side, and 512 in a row
        {DoublingCalls(11, false) + "float4 Main() : COLOR { return F11(0.5); }\n" + technique,
         "'Main' : the shader needs more than 8192 instructions once its calls are inlined: "},
        {DoublingCalls(9, true) + "float4 Main() : COLOR { return F9(0.5); }\n" + technique,
         "'Main' : the shader needs more than 256 instructions in a row, each on the result of the one before: "},
        // 300 in a row, in one expression and through variables
        {TexCoordShader("return " + std::string(300, '(') + "t.x" + Number(" * 2)", 300) + ";") + technique,
         "'Main' : the shader needs more than 256 instructions in a row"},
        {TexCoordShader("float a0 = t.x;\n" + Number("float a# = a@ * 2;\n", 300) + "return a300;") + technique,
         "'Main' : the shader needs more than 256 instructions in a row"},
    };
    for (const auto& [source, message] : cases)
    {
        // The source serves as the failure message, since the cases have no names.
        EXPECT_EQ(Compile(source), E_FAIL) << source;
        EXPECT_THAT(errors, HasSubstr(message));
        EXPECT_FALSE(effect);
    }

    // Cuts the source every 7 characters, from the empty text up to the first "} }", which closes
    // the first technique. No piece has a complete technique, so each must fail in an orderly way
    // wherever the cut falls.
    const std::string_view whole = Source;
    for (std::size_t length = 0; length < whole.find("} }"); length += 7)
        EXPECT_EQ(Compile(whole.substr(0, length)), E_FAIL) << length;
}

// A variable stored in again and again holds a new value each time, and calls side by side add no more to a row than
// one of them.
TEST_F(Effects, ShadersOfShortRowsCompile)
{
    const std::string technique = "technique t { pass { PixelShader = compile ps_2_0 Main(); } }\n";
    // One variable stored 1000 times must compile, whereas 300 variables that are each stored
    // once, every one computed from the last, are refused in the test above. The second case calls
    // F0 512 times, as the refused DoublingCalls(9, true) does, but side by side.
    const std::string cases[] = {
        TexCoordShader("float x = t.x;\n" + Number("x = x * 2 + #;\n", 1000) + "return x;"),
        DoublingCalls(9, false) + "float4 Main() : COLOR { return F9(0.5); }\n",
    };
    for (const std::string& source : cases)
        EXPECT_EQ(Compile(source + technique), D3D_OK) << errors;
}

TEST_F(Effects, ComeFromResourcesAndAMissingSourceIsInvalidData)
{
    // The module holds the source under id 5 only, so id 6 stands for a missing resource.
    standin::Module module("Effects.dll", {}, {{RT_RCDATA, 5, Source}});
    ID3DXEffect* created = nullptr;
    const auto fromResource = [&](WORD id)
    {
        return D3DXCreateEffectFromResourceA(device, module.GetHandle(), MAKEINTRESOURCEA(id), nullptr, nullptr, 0,
                                             nullptr, &created, nullptr);
    };
    EXPECT_EQ(D3DXCreateEffectFromFileA(device, "missing.fx", nullptr, nullptr, 0, nullptr, &created, nullptr),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(fromResource(6), D3DXERR_INVALIDDATA);
    ASSERT_EQ(fromResource(5), D3D_OK);
    // Hands the raw pointer to the fixture, which releases it and whose Shade draws with it. A red
    // of 3 is the initial tint.z, so the resource's text was compiled.
    effect.reset(created);
    EXPECT_EQ(Shade("values").r, 3);
}

// Whatever an effect lets through, the device says why OpenGL cannot build a program, and does not end the process.
TEST(Programs, SayWhyOpenGLCannotBuildThem)
{
    // A name cannot start with a digit in GLSL, so this text cannot compile. The test passes it
    // straight to Program, because an effect's own compiler would be expected to stop such a text
    // earlier.
    const auto broken = std::make_shared<const standin::Shader>(standin::Shader{"float 1;", "", {}});
    EXPECT_THAT(standin::Program::Get(nullptr, broken).GetFailure(), HasSubstr("error"));
    // With neither shader there is nothing to fail, and the reason is empty.
    EXPECT_EQ(standin::Program::Get(nullptr, nullptr).GetFailure(), "");
}

} // namespace
