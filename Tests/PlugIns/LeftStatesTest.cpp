#include "Tests/Support/Game.h"
#include "Tests/Support/GameStates.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <set>

using standin::Picture;

namespace
{

using test::DeviceSnapshot;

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

struct Scene
{
    const char *name, *setUp, *frame;
    std::vector<int> images;
    double allowedShare; ///< of the pixels, that may differ from frame to frame
};

void PrintTo(const Scene& scene, std::ostream* stream)
{
    *stream << scene.name;
}

/// What drawing into an image and the HDR renderer's frame set on purpose, and leave so.
const std::set<D3DRENDERSTATETYPE> SetByAFrame = {
    D3DRS_ZENABLE,       D3DRS_ZWRITEENABLE,     D3DRS_ZFUNC,     D3DRS_ALPHATESTENABLE,
    D3DRS_STENCILENABLE, D3DRS_COLORWRITEENABLE, D3DRS_DEPTHBIAS, D3DRS_SLOPESCALEDEPTHBIAS};

// The flare grows towards its brightness from frame to frame; elsewhere nothing moves between the frames.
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
     {1},
     1.0 / 200},
    // A flare of no size leaves the sun's disc alone in a clear sky.
    {"SunWithoutFlare",
     R"(host camera 0, 2, 0, 276.4, 36
        host read 5, Cirrus.jpg
        VX SET CLOUDY 0
        VX SET SUN IMAGE 5, 0
        VX INIT 1, 10
        VX UPDATE 15)",
     "VX UPDATE 15",
     {1},
     0},
    // A dim sun darkens the overcast, and heavy rain shows in front of it.
    {"RainBeforeADarkSky",
     R"(host camera 0, 2, 0, 0, 20
        VX SET CLOUDY 1
        VX SET RAIN 3.2, 0
        VX SET SUN COLOR 0.2, 0.2, 0.2
        VX INIT 1, 1
        VX UPDATE 14)",
     "VX UPDATE 14",
     {1},
     0},
    {"CubeMap",
     "VX SET CLOUDY 0.5 \n VX INIT 1, 10 \n VX UPDATE 15",
     "VX MAKE CUBEMAP 64, 11, 12, 13, 14, 15, 16",
     {11, 12, 13, 14, 15, 16},
     0},
};

/// What a game leaves that no state of the table holds.
struct Leaving
{
    std::string name, script;
    std::function<void(IDirect3DDevice9*)> leave;
};

class LeftStates : public testing::TestWithParam<Scene>, public test::Game
{
protected:
    using Game::Run;

    ~LeftStates() override
    {
        if (m_texture)
            m_texture->Release();
    }

    std::vector<Picture> Draw()
    {
        Run(GetParam().frame);
        std::vector<Picture> pictures;
        for (const int image : GetParam().images)
            pictures.push_back(GetPicture(image));
        return pictures;
    }

    /// Each group of the table, the game's own viewport, scissor rectangle, textures and lack of a depth buffer, and
    /// all of them at once.
    std::vector<Leaving> MakeCases()
    {
        GetDevice()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_texture, nullptr);
        std::vector<Leaving> cases;
        for (const test::GameStates& left : test::GetGameStates())
            cases.push_back({left.name, test::ToScript(left), nullptr});
        cases.push_back({"a viewport of its own", "host viewport 10, 10, 50, 40", nullptr});
        cases.push_back({"a scissor rectangle", "",
                         [](IDirect3DDevice9* device)
                         {
                             const RECT rect = {5, 5, 60, 50};
                             device->SetScissorRect(&rect);
                         }});
        cases.push_back({"textures", "",
                         [this](IDirect3DDevice9* device)
                         {
                             for (DWORD unit = 0; unit < standin::SamplerCount; ++unit)
                                 device->SetTexture(unit, m_texture);
                         }});
        cases.push_back(
            {"no depth buffer", "", [](IDirect3DDevice9* device) { device->SetDepthStencilSurface(nullptr); }});

        Leaving all = {"all of them at once", "", nullptr};
        std::vector<std::function<void(IDirect3DDevice9*)>> leaves;
        for (const Leaving& one : cases)
        {
            all.script += one.script + '\n';
            if (one.leave)
                leaves.push_back(one.leave);
        }
        all.leave = [leaves](IDirect3DDevice9* device)
        {
            for (const auto& leave : leaves)
                leave(device);
        };
        cases.push_back(all);
        return cases;
    }

    IDirect3DTexture9* m_texture = nullptr;
};

TEST_P(LeftStates, DrawTheSameFrameAndGiveTheGameItsStatesBack)
{
    SetDisplaySize(192, 144);
    Run(GetParam().setUp);
    const std::vector<Picture> expected = Draw();
    const DeviceSnapshot afterAFrame(GetDevice());

    for (const Leaving& left : MakeCases())
    {
        SCOPED_TRACE(left.name);
        afterAFrame.WriteTo(GetDevice());
        Run(left.script);
        if (left.leave)
            left.leave(GetDevice());
        const DeviceSnapshot leftBehind(GetDevice());

        const std::vector<Picture> pictures = Draw();
        for (std::size_t i = 0; i < pictures.size(); ++i)
            EXPECT_LE(CountDiffering(pictures[i], expected[i]),
                      static_cast<std::size_t>(GetParam().allowedShare * pictures[i].pixels.size()))
                << "image " << GetParam().images[i];

        EXPECT_THAT(leftBehind.ListChanges(DeviceSnapshot(GetDevice()), SetByAFrame), testing::IsEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, LeftStates, testing::ValuesIn(Scenes),
                         [](const testing::TestParamInfo<Scene>& scene) { return std::string(scene.param.name); });

} // namespace
