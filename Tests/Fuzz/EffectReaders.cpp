#include "Platform/Windows/DirectX 9/CreateDX9Effect.h"
#include "Platform/Windows/DirectX 9/DeviceObject.h"
#include "StandIns/D3DX/Sources.h"
#include "StandIns/Direct3D9/DeviceControl.h"
#include "Tests/Fuzz/Readers.h"
#include "Tests/Support/TemporaryFolder.h"

#include <fstream>
#include <regex>

namespace test
{

namespace
{

using namespace orvel::dx9;

// Kept cases begin with an index into this list, so its order stays.
constexpr const char* EffectFiles[] = {
    "gamma.fx",           "orvel_clouds_and_lightning.fx",
    "orvel_lightning.fx", "orvel_rain.fx",
    "orvel_sky.fx",       "atmospherics.fx",
    "orvel_clouds_2d.fx",
};

/// A device, with the loader set as "VX INIT" leaves it.
struct Scene
{
    Scene()
    {
        SetResourceModuleName("Brumelo.dll");
        SetLoadFromResources(false);

        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
            {0, 12, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
            {0, 28, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
            {0, 44, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 2},
            {0, 60, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 3},
            D3DDECL_END()};
        device->CreateVertexDeclaration(elements, declaration.Receive());
    }

    /// Draws a triangle with each pass of each technique that the shipped file names.
    void Draw(ID3DXEffect& effect, const std::vector<std::string>& techniques) const
    {
        struct Vertex
        {
            float position[3], texCoords[4][4];
        } triangle[3] = {{{-1, -1, 0.5f}, {{0, 0, 1, 1}}}, {{0, 1, 0.5f}, {{1, 0, 1, 1}}}, {{1, -1, 0.5f}, {{1, 1}}}};

        device->SetVertexDeclaration(declaration);
        for (const std::string& name : techniques)
        {
            UINT passes = 0;
            if (FAILED(effect.SetTechnique(GetDX9Technique(&effect, name.c_str()))) || FAILED(effect.Begin(&passes, 0)))
                continue;
            for (UINT pass = 0; pass < passes; ++pass)
                if (SUCCEEDED(effect.BeginPass(pass)))
                {
                    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof triangle[0]);
                    effect.EndPass();
                }
            effect.End();
        }
    }

    IDirect3DDevice9* device = standin::CreateDevice(16, 16); // for the life of the process
    DeviceObject<IDirect3DVertexDeclaration9> declaration;
};

const Scene& GetScene()
{
    static const Scene scene;
    return scene;
}

std::vector<std::string> ListTechniques(const std::string& effect)
{
    const std::regex technique(R"(technique\s+(\w+))");
    std::vector<std::string> names;
    for (auto match = std::sregex_iterator(effect.begin(), effect.end(), technique); match != std::sregex_iterator();
         ++match)
        names.push_back((*match)[1]);
    return names;
}

/// The loader takes the file in place of its resource, or the resource when the file does not compile.
Reader DescribeEffect(const char* file)
{
    const std::string shipped =
        *standin::ReadResource(GetModuleHandleA("Brumelo.dll"), MAKEINTRESOURCEA(GetResourceId(file)));
    return {file, shipped,
            [file, techniques = ListTechniques(shipped)](std::istream& stream)
            {
                // Each input has a folder of its own, since the loader does not build a file again that failed
                // and looks unchanged.
                const Scene& scene = GetScene();
                const TemporaryFolder folder;
                SetShaderPath(folder.GetPath().c_str());
                std::ofstream(folder.GetPath() / file, std::ios::binary) << stream.rdbuf();
                DeviceObject<ID3DXEffect> effect;
                if (SUCCEEDED(CreateDX9Effect(scene.device, *effect.Receive(), file)))
                    scene.Draw(*effect, techniques);
            }};
}

} // namespace

const std::vector<Reader>& GetEffectReaders()
{
    static const std::vector<Reader> readers = []
    {
        std::vector<Reader> described;
        for (const char* file : EffectFiles)
            described.push_back(DescribeEffect(file));
        return described;
    }();
    return readers;
}

} // namespace test
