#include "StandIns/Direct3D9/DeviceState.h"
#include "Tests/Support/Game.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <set>

using standin::Picture;

namespace
{

/// What a game may leave on the device after drawing its own scene, as `host state` lines.
const struct
{
    const char *name, *script;
} GameStates[] = {
    {"alpha test", "host state ALPHATESTENABLE, 1 \n host state ALPHAFUNC, 5 \n host state ALPHAREF, 128"},
    {"table fog", R"(host state FOGENABLE, 1
                     host state FOGTABLEMODE, 3
                     host state FOGCOLOR, 0xFFFF0000
                     host state FOGSTART, 0
                     host state FOGEND, 0x42C80000)"},
    {"colour writes", "host state COLORWRITEENABLE, 7"},
    {"stencil test", "host state STENCILENABLE, 1 \n host state STENCILFUNC, 1"},
    {"blending", R"(host state ALPHABLENDENABLE, 1
                    host state SRCBLEND, 1
                    host state DESTBLEND, 2
                    host state SEPARATEALPHABLENDENABLE, 1
                    host state SRCBLENDALPHA, 1
                    host state DESTBLENDALPHA, 1)"},
    {"depth test", "host state ZENABLE, 1 \n host state ZFUNC, 2 \n host state ZWRITEENABLE, 1"},
    {"culling and wireframe", "host state CULLMODE, 2 \n host state FILLMODE, 2"},
    {"sRGB writes and clip planes", "host state SRGBWRITEENABLE, 1 \n host state CLIPPLANEENABLE, 63"},
};

std::string AllLeftStates()
{
    std::string script;
    for (const auto& left : GameStates)
        script += std::string(left.script) + '\n';
    return script;
}

/// Pixels further than 4 in any channel from the same pixel of the other picture.
std::size_t CountDiffering(const Picture& a, const Picture& b)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        for (int channel = 0; channel < 3; ++channel)
            if (std::abs(a.pixels[i][channel] - b.pixels.at(i)[channel]) > 4)
            {
                ++count;
                break;
            }
    return count;
}

using RenderStates = std::map<D3DRENDERSTATETYPE, DWORD>;

RenderStates ReadRenderStates(IDirect3DDevice9* device)
{
    RenderStates states;
    for (const standin::RenderState& state : standin::GetRenderStates())
        device->GetRenderState(state.type, &states[state.type]);
    return states;
}

void WriteRenderStates(IDirect3DDevice9* device, const RenderStates& states)
{
    for (const auto& [type, value] : states)
        device->SetRenderState(type, value);
}

struct Scene
{
    const char *name, *setUp, *frame;
    std::vector<int> images;
};

void PrintTo(const Scene& scene, std::ostream* stream)
{
    *stream << scene.name;
}

/// What drawing into an image and the HDR renderer's frame set on purpose, and leave so.
const std::set<D3DRENDERSTATETYPE> SetByAFrame = {
    D3DRS_ZENABLE,       D3DRS_ZWRITEENABLE,     D3DRS_ZFUNC,     D3DRS_ALPHATESTENABLE,
    D3DRS_STENCILENABLE, D3DRS_COLORWRITEENABLE, D3DRS_DEPTHBIAS, D3DRS_SLOPESCALEDEPTHBIAS};

const Scene Scenes[] = {
    {"SkySunFlarePlanetCloudsAndCirrus",
     R"(host camera 0, 2, 0, 276.4, 36
        host read 5, Cirrus.jpg
        VX SET CLOUDY 0.5
        VX SET CIRRUS CLOUDS 0.7
        VX SET PLANET IMAGE 0, 5, 0.12, 1
        VX SET PLANET DIRECTION 0, -0.62, -0.16, 0.77
        VX INIT 1, 10
        VX SET BRIGHTNESS 3
        VX UPDATE 15)",
     "VX UPDATE 15",
     {1}},
    {"Rain", "host camera 0, 2, 0, 0, 20 \n VX SET CLOUDY 1 \n VX INIT 1, 1 \n VX UPDATE 14", "VX UPDATE 14", {1}},
    {"CubeMap",
     "VX SET CLOUDY 0.5 \n VX INIT 1, 10 \n VX UPDATE 15",
     "VX MAKE CUBEMAP 64, 11, 12, 13, 14, 15, 16",
     {11, 12, 13, 14, 15, 16}},
};

class LeftStates : public testing::TestWithParam<Scene>, public test::Game
{
protected:
    using Game::Run;

    std::vector<Picture> Draw()
    {
        Run(GetParam().frame);
        std::vector<Picture> pictures;
        for (const int image : GetParam().images)
            pictures.push_back(GetPicture(image));
        return pictures;
    }
};

TEST_P(LeftStates, DrawTheSameFrameAndGiveTheGameItsStatesBack)
{
    SetDisplaySize(192, 144);
    Run(GetParam().setUp);
    const std::vector<Picture> expected = Draw();
    const RenderStates afterAFrame = ReadRenderStates(GetDevice());

    auto cases = std::vector<std::pair<std::string, std::string>>{};
    for (const auto& left : GameStates)
        cases.emplace_back(left.name, left.script);
    cases.emplace_back("all of them at once", AllLeftStates());

    for (const auto& [name, script] : cases)
    {
        SCOPED_TRACE(name);
        WriteRenderStates(GetDevice(), afterAFrame);
        Run(script);
        const RenderStates left = ReadRenderStates(GetDevice());

        const std::vector<Picture> pictures = Draw();
        for (std::size_t i = 0; i < pictures.size(); ++i)
            EXPECT_LE(CountDiffering(pictures[i], expected[i]), pictures[i].pixels.size() / 200)
                << "image " << GetParam().images[i];

        const RenderStates after = ReadRenderStates(GetDevice());
        for (const auto& [type, value] : left)
            EXPECT_TRUE(SetByAFrame.count(type) || after.at(type) == value) << "render state " << type;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, LeftStates, testing::ValuesIn(Scenes),
                         [](const testing::TestParamInfo<Scene>& scene) { return std::string(scene.param.name); });

} // namespace
