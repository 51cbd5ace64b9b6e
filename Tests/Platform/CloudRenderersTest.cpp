#include "Platform/Windows/DirectX 9/Orvel2DCloudRenderer.h"
#include "Platform/Windows/DirectX 9/OrvelCloudRenderer.h"
#include "Platform/Windows/DirectX 9/OrvelSkyRenderer.h"
#include "Sky/Sky.h"
#include "Tests/Clouds/BareCloud.h"
#include "Tests/Platform/Scattering.h"
#include "Tests/Platform/Stage.h"
#include "Tests/Support/CapturedOutput.h"
#include "Tests/Support/GameStates.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>

#include <type_traits>

using namespace orvel;
using math::Vector3;
using sky::float4;
using test::Image;
using test::Pixel;

namespace
{

constexpr int Side = 48;
constexpr int Centre = Side / 2;
constexpr float Hour = 3600;     // seconds
constexpr float Morning = 0.41f; // days

/// The share of the picture that the clouds hide.
float GetCover(const Image& picture)
{
    float shown = 0;
    for (const Pixel& pixel : picture.pixels)
        shown += pixel.a;
    return 1 - shown / static_cast<float>(picture.pixels.size());
}

/// One cloud renderer under the morning sky, drawn over black.
template <class Renderer>
class CloudScene : public testing::Test
{
protected:
    static constexpr bool IsVolumetric = std::is_same_v<Renderer, OrvelCloudRenderer>;

    CloudScene()
    {
        m_sky.SetDaytime(Morning);
        m_skyRenderer->Update(0);
        m_clouds->GetCloudKeyframer()->SetInterpStartTime(Morning); // spares the first update a second rebuild
        m_clouds->SetSkyInterface(&m_sky);
        m_clouds->SetFadeTableInterface(m_skyRenderer->GetFadeTableInterface());
        m_stage.Look(0, 40);

        // A small noise texture is quicker to make.
        m_stage.Control().GetCaps().MaxTextureWidth = m_stage.Control().GetCaps().MaxTextureHeight = 128;
    }

    void Start(float cloudiness)
    {
        m_clouds->SetCloudiness(cloudiness);
        ASSERT_EQ(m_clouds->RestoreDeviceObjects(m_stage), S_OK);
        m_clouds->Update(0);
    }

    void Pass(float seconds, int frames)
    {
        const float step = seconds / static_cast<float>(frames);
        for (int frame = 0; frame < frames; ++frame)
        {
            m_sky.SetDaytime(m_sky.GetDaytime() + step / (24 * Hour));
            m_clouds->Update(step);
        }
    }

    void MoveCameraSideways(float east, float north)
    {
        D3DXMATRIX view, move;
        m_stage->GetTransform(D3DTS_VIEW, &view);
        view = *D3DXMatrixTranslation(&move, -east, 0, -north) * view;
        m_stage->SetTransform(D3DTS_VIEW, &view);
    }

    Image Draw([[maybe_unused]] bool cubeFace = false)
    {
        m_stage.Clear(0xFF000000);
        if constexpr (IsVolumetric)
        {
            const auto loss = m_stage.PaintVolume(1, [](float, float, float) { return Loss; });
            const auto inscatter = m_stage.PaintVolume(1, [](float, float, float) { return Inscatter; });
            m_clouds->SetFadeTextures(loss.get(), loss.get(), inscatter.get(), inscatter.get());
            EXPECT_EQ(m_clouds->Render(cubeFace), S_OK);
        }
        else
            EXPECT_EQ(m_clouds->Render(), S_OK);
        return m_stage.ReadTarget();
    }

    /// Replaces both of the keyframes that are drawn by one texel.
    void FillWith(D3DCOLOR texel)
    {
        const unsigned columns = m_cloud.GetGridWidth() * m_cloud.GetGridLength();
        const std::vector<D3DCOLOR> texels(columns * (IsVolumetric ? m_cloud.GetGridHeight() : 1), texel);
        for (const int texture : {0, 1})
            m_clouds->FillCloudTextureBlock(texture, 0, static_cast<unsigned>(texels.size()), texels.data());
    }

    static constexpr float4 Loss = {0.9f, 0.8f, 0.7f, 1};
    static constexpr float4 Inscatter = {0.5f, 1, 2, 0.4f};

    test::Stage m_stage{Side, Side};
    base::SmartPtr<OrvelSkyRenderer> m_skyRenderer = new OrvelSkyRenderer;
    sky::SkyInterface& m_sky = *m_skyRenderer->GetSkyInterface();
    base::SmartPtr<Renderer> m_clouds = new Renderer;
    clouds::CloudInterface& m_cloud = *m_clouds->GetCloudInterface();
};

using Renderers = testing::Types<OrvelCloudRenderer, Orvel2DCloudRenderer>;
TYPED_TEST_SUITE(CloudScene, Renderers);

using Cirrus = CloudScene<Orvel2DCloudRenderer>;

class Cumulus : public CloudScene<OrvelCloudRenderer>
{
protected:
    /// Lets an hour of strong wind carry the clouds a good part of their box away.
    void Blow()
    {
        m_clouds->SetWind(5, 60);
        Pass(Hour, 20);
        ASSERT_NEAR(m_cloud.GetWindOffset().Magnitude(), 18000, 600);
    }
};

class Lightning : public CloudScene<OrvelCloudRenderer>
{
protected:
    Lightning() { m_cloud.SetGrid(64, 64, 16); }

    /// @return the frames that it took
    int WaitForStrike()
    {
        int frames = 0;
        for (; frames < 100 && !m_thunder.GetSourceStarted(0); ++frames)
            m_clouds->Update(0.05f);
        return frames;
    }

    /// Looks from the ground at a vertex halfway down the first strike's trunk.
    void LookAtTrunk(float fieldOfView)
    {
        float4 point = {0, 0, 0, 0};
        float brightness = 0;
        m_thunder.GetSegmentVertex(0, 0, m_thunder.GetNumSegments(0, 0) / 2, brightness, point);
        point.z -= (point.x * point.x + point.y * point.y) / (2 * 6378000); // the earth's curve
        m_stage.LookAlong(point / length(point), 0, fieldOfView);
    }

    Image DrawStrikes()
    {
        m_stage.Clear(0);
        EXPECT_EQ(m_clouds->RenderLightning(), S_OK);
        return m_stage.ReadTarget();
    }

    clouds::ThunderCloudNode& m_thunder = dynamic_cast<clouds::ThunderCloudNode&>(m_cloud);
};

class Glow : public Lightning, public testing::WithParamInterface<float>
{
};

/// The keyframes of a layer, without its drawing, for any cloud.
class PlainLayer : public dx9::CloudLayerRenderer
{
public:
    explicit PlainLayer(clouds::CloudInterface* cloud) : CloudLayerRenderer(cloud, true) {}

    HRESULT Restore(IDirect3DDevice9* device) { return ConnectKeyframer(device); }
    HRESULT Invalidate() { return InvalidateLayer(); }
    void Update() { FollowSky(); }
};

} // namespace

TEST(TriangleStrip, JoinsItsPiecesWithoutATriangleAndDropsWhatDoesNotFit)
{
    struct Vertex
    {
        float x, y, z;
    };
    test::Stage stage(8, 8);
    dx9::DeviceObject<ID3DXEffect> effect;
    ASSERT_EQ(CreateDX9Effect(stage, *effect.Receive(), "orvel_sky.fx"), S_OK);
    D3DXMATRIX identity;
    effect->SetMatrix("worldViewProj", D3DXMatrixIdentity(&identity));
    effect->SetTechnique("orvel_query"); // plain red
    stage->SetFVF(D3DFVF_XYZ);

    // Three bars from top to bottom, in columns 1, 4 and 7. There is room for two.
    dx9::TriangleStrip<Vertex> strip(12);
    for (const float left : {-0.85f, -0.1f, 0.65f})
    {
        strip.Append(0, [](std::size_t) { return Vertex{}; });
        strip.Append(4, [&](std::size_t i) { return Vertex{left + (i % 2 ? 0.2f : 0), i < 2 ? -2.0f : 2.0f, 0}; });
    }
    ASSERT_EQ(strip.Draw(stage, effect), S_OK);

    const Image picture = stage.ReadTarget();
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(picture.pixels[i].r, i % 8 == 1 || i % 8 == 4) << i;
}

TYPED_TEST(CloudScene, CoverGrowsWithCloudinessWithinAFewKeyframes)
{
    this->Start(0);
    float cover = GetCover(this->Draw());
    EXPECT_EQ(cover, 0);
    for (const float cloudiness : {0.55f, 0.8f})
    {
        this->m_clouds->SetCloudiness(cloudiness);
        this->Pass(2 * Hour, 20);
        const float before = std::exchange(cover, GetCover(this->Draw()));
        EXPECT_GT(cover, 1.1f * before) << cloudiness;
    }
}

TYPED_TEST(CloudScene, KeyframesFollowEachOtherWithoutAJump)
{
    this->m_clouds->SetStepsPerHour(10);
    this->Start(0.3f);
    this->m_clouds->SetCloudiness(1);

    // Four keyframes of ten frames each.
    const float first = GetCover(this->Draw());
    float cover = first, largestChange = 0;
    for (int frame = 0; frame < 40; ++frame)
    {
        this->Pass(Hour / 100, 1);
        const float before = std::exchange(cover, GetCover(this->Draw()));
        EXPECT_GE(cover, before - 0.01f) << frame;
        largestChange = std::max(largestChange, cover - before);
    }
    EXPECT_GT(cover, first + 0.1f);
    EXPECT_LT(largestChange, (cover - first) / 3);
}

// The clouds repeat with their box, so the keyframer brings the wind's offset back by whole boxes to keep it small,
// and tells the geometry. Neither the clouds, nor their noise, nor the slices may move when it does, also where the
// layer is next drawn some frames later.
TYPED_TEST(CloudScene, LookTheSameWhenTheKeyframerBringsTheWindOffsetBackByWholeBoxes)
{
    this->Start(0.8f);
    this->m_clouds->SetWind(20, 70);
    this->Pass(Hour / 4, 5);
    Vector3 minimum, maximum;
    this->m_cloud.GetExtents(minimum, maximum);
    const Vector3 box = maximum - minimum;
    const Vector3 offset = this->m_cloud.GetWindOffset();
    constexpr float Frame = 0.05f; // seconds

    const struct
    {
        const char* what;
        float boxesEast, boxesNorth;
        int frames;
        float blown; ///< metres east in the first frame, by a gale
    } cases[] = {
        {"a box east", 1, 0, 1, 0},
        {"two boxes south and one west, over two frames", -1, -2, 2, 0},
        {"a third of a box blown east in a frame, which shows", 0, 0, 1, box.x / 3},
    };
    for (const auto& c : cases)
    {
        // Set by hand, this is a move, and the camera sees the slices and the noise move with it.
        SCOPED_TRACE(c.what);
        this->m_cloud.SetWindOffset(offset + Vector3(c.boxesEast * box.x, c.boxesNorth * box.y, 0));
        this->Draw();
        const Image before = this->Draw();
        ASSERT_GT(GetCover(before), 0.02f);

        // In a calm, the clouds are brought back and nothing else moves them.
        this->m_clouds->SetWind(c.blown / Frame, 90);
        this->Pass(Frame * static_cast<float>(c.frames), c.frames);
        this->m_clouds->SetWind(20, 70);
        const Vector3 brought = this->m_cloud.GetWindOffset();
        ASSERT_TRUE(std::abs(brought.x) <= box.x / 2 && std::abs(brought.y) <= box.y / 2);

        const float difference = test::GetMeanDifference(this->Draw(), before);
        if (c.blown > 0)
            EXPECT_GT(difference, 1e-2f);
        else
            EXPECT_LT(difference, 1e-4f);
    }
}

TYPED_TEST(CloudScene, StandsStillWhileLostAndShowsTheSameCloudsAfterTheReset)
{
    // The jump from midnight leaves the model far ahead of the clouds that are shown.
    this->m_clouds->GetCloudKeyframer()->SetInterpStartTime(0);
    const int objects = this->m_stage.Control().CountLiveObjects();
    this->Start(0.7f);
    this->Pass(Hour / 20, 2);
    const Image before = this->Draw();
    const float interpolation = this->m_clouds->GetCloudKeyframer()->GetInterpolation();
    const float daytime = this->m_sky.GetDaytime();
    ASSERT_GT(GetCover(before), 0.03f);

    EXPECT_EQ(this->m_clouds->InvalidateDeviceObjects(), S_OK);
    this->m_clouds->GetCloudKeyframer()->SetCloudInterface(&this->m_cloud); // makes it ask for new textures
    this->Pass(Hour, 2);
    EXPECT_EQ(this->m_clouds->GetCloudKeyframer()->GetInterpolation(), interpolation);
    EXPECT_EQ(GetCover(this->Draw()), 0);
    EXPECT_EQ(this->m_stage.Control().CountLiveObjects(), objects);

    this->m_sky.SetDaytime(daytime);
    ASSERT_EQ(this->m_stage.Reset(), S_OK);
    this->Start(0.7f);
    EXPECT_LT(test::GetMeanDifference(this->Draw(), before), 0.0005f);
}

TYPED_TEST(CloudScene, ShowsTheSameCloudsAfterAResetBetweenKeyframesOfTwoDays)
{
    // Ten steps an hour from 23:36, past the first keyframes, which share one noise time: halfway from the keyframe
    // of 23:54 to that of 00:00 on the next day.
    constexpr float Start = 23.6f / 24;
    this->m_clouds->SetStepsPerHour(10);
    this->m_sky.SetDaytime(Start);
    this->m_clouds->GetCloudKeyframer()->SetInterpStartTime(Start);
    this->Start(0.7f);
    this->Pass(0.35f * Hour, 7);
    ASSERT_NEAR(this->m_clouds->GetCloudKeyframer()->GetInterpolation(), 0.5f, 0.01f);
    const Image before = this->Draw();
    const float daytime = this->m_sky.GetDaytime();
    ASSERT_GT(GetCover(before), 0.03f);

    EXPECT_EQ(this->m_clouds->InvalidateDeviceObjects(), S_OK);
    this->m_sky.SetDaytime(daytime);
    ASSERT_EQ(this->m_stage.Reset(), S_OK);
    this->Start(0.7f);
    EXPECT_LT(test::GetMeanDifference(this->Draw(), before), 0.0005f);
}

// A cloud that keeps no day number has only its daytime. It too comes back between two keyframes on either side of
// midnight, not at the noise of noon that their daytimes would blend to.
TEST(CloudLayer, BringsACloudThatKeepsNoDayBackAfterAResetBetweenKeyframesOfTwoDays)
{
    test::Stage stage;
    sky::Sky sky;
    test::BareCloud cloud;
    const base::SmartPtr<PlainLayer> layer = new PlainLayer(&cloud);
    constexpr float Start = 23.6f / 24;
    layer->SetStepsPerHour(10);
    layer->GetCloudKeyframer()->SetInterpStartTime(Start);
    sky.SetDaytime(Start);
    layer->SetSkyInterface(&sky);
    ASSERT_EQ(layer->Restore(stage), S_OK);
    for (int frame = 1; frame <= 7; ++frame)
    {
        sky.SetDaytime(Start + static_cast<float>(frame) * 0.05f / 24);
        layer->Update();
    }
    ASSERT_NEAR(layer->GetCloudKeyframer()->GetInterpolation(), 0.5f, 0.01f);

    EXPECT_EQ(layer->Invalidate(), S_OK);
    ASSERT_EQ(layer->Restore(stage), S_OK);
    EXPECT_NEAR(cloud.updatedDaytime * 24, 23.95f, 0.01f) << "23:57, halfway from the keyframe of 23:54 to midnight";
}

TYPED_TEST(CloudScene, ReportsAFailedRestoreAndDrawsNothingUntilOneSucceeds)
{
    // With an outside image there is no creation whose failure may pass.
    const auto image = this->m_stage.Paint({1, 1, 1, 1});
    if constexpr (!TestFixture::IsVolumetric)
        this->m_clouds->SetImageTexture(image);
    this->m_cloud.SetGrid(16, 16, 4);
    this->Start(1);

    int failures = 0;
    for (int creation = 1; this->m_stage.Faults().failingCreation == 0; ++creation)
    {
        const test::CapturedOutput errors(std::cerr);
        this->m_stage.Faults().failingCreation = creation;
        const HRESULT result = this->m_clouds->RestoreDeviceObjects(this->m_stage);
        const int unused = std::exchange(this->m_stage.Faults().failingCreation, 0);

        this->Pass(1, 1);
        EXPECT_EQ(GetCover(this->Draw()) > 0, SUCCEEDED(result)) << creation;
        if (FAILED(result))
        {
            EXPECT_THAT(errors.GetText(), testing::HasSubstr("V_RETURN error ")) << creation;
            ++failures;
        }
        this->m_stage.Faults().failingCreation = unused;
    }
    this->m_stage.Faults() = {};

    // A declaration, the noise, an effect and three keyframes; for lightning another of each, and a volume.
    EXPECT_EQ(failures, TestFixture::IsVolumetric ? 10 : 6);
}

TYPED_TEST(CloudScene, TakesItsNoiseFromAFileIfThereIsOneAndDoesWithoutTheImage)
{
    namespace fs = std::filesystem;
    const test::TemporaryFolder folder;
    const fs::path home = fs::current_path();
    this->m_cloud.SetGrid(32, 32, this->m_cloud.GetGridHeight());
    fs::current_path(folder.GetPath());
    this->Start(0.8f);
    const Image generated = this->Draw();

    fs::create_directories("Media/Textures");
    fs::copy(home / "SunFlare.dds", "Media/Textures/noise.dds");
    this->Start(0.8f);
    fs::current_path(home);
    EXPECT_GT(test::GetMeanDifference(this->Draw(), generated), 0.001f);
}

TEST(CloudRenderer, HasTheCoverageOfAnIndependentComputation)
{
    const base::SmartPtr<OrvelCloudRenderer> renderer = new OrvelCloudRenderer;
    clouds::CloudInterface& cloud = *renderer->GetCloudInterface();
    const std::pair<float, float> cases[] = {{0.3f, 0.095f}, {0.5f, 0.307f}, {0.8f, 0.869f}};
    for (const auto& [humidity, coverage] : cases)
    {
        cloud.SetHumidity(humidity);
        cloud.Generate();
        cloud.ReLight({0, 0, 1});
        EXPECT_NEAR(cloud.GetCoverage(), coverage, 0.005f) << humidity;
    }
}

TEST_F(Cumulus, IsLitByTheSunAndTheSkyOnEitherShaderModel)
{
    const float baseKm = 3.3f, direct = 0.2f, secondary = 0.4f, ambient = 0.8f, g = 0.87f;
    m_cloud.SetGrid(16, 16, 16);
    for (const DWORD shaderModel : {3, 2})
    {
        m_stage.SetShaderModel(shaderModel);
        Start(0.5f);
        FillWith(0xCCFF6633);
        m_stage.Look(120, 50);
        const Image picture = Draw();

        for (const int x : {2, Centre, Side - 3})
        {
            const float cosine = float4::dot(m_stage.GetDirection(x, Centre), m_sky.GetDirectionToLight());
            const float phase = (1 + (1 - g * g) / std::pow(1 + g * g - 2 * g * cosine, 1.5f)) / (8 * D3DX_PI);
            const float4 light = (direct * phase + secondary * 0.75f * 0.03f) * m_sky.GetLocalIrradiance(baseKm) +
                                 ambient * m_skyRenderer->GetFadeTableInterface()->GetAmbientLight(baseKm);
            float4 expected = light * Loss + test::Inscatter(Inscatter, cosine, m_sky.GetMieEccentricity(),
                                                             m_sky.GetMieRayleighRatio());
            expected.w = 0;
            EXPECT_TRUE(test::HasColour(picture.At(x, Centre), expected, 0.005f * expected.x)) << x;
        }
    }
}

TEST_F(Cumulus, IsDrawnWhereTheModelHasItFromBelowInsideAndAbove)
{
    m_clouds->SetDetail(1);
    Start(0.55f);
    Blow();

    const struct
    {
        float height, pitch;
    } cases[] = {{0, 90}, {0, 50}, {20000, -90}, {4000, 60}, {14000, -50}, {40000, -90}, {0, 50}};
    for (const auto& [height, pitch] : cases)
    {
        SCOPED_TRACE(testing::Message() << height << " m, " << pitch << " degrees");
        m_stage.Look(200, pitch, height);
        Draw(true);
        const Image picture = Draw(true);
        EXPECT_EQ(m_clouds->IsCameraAboveCloudBase(), height > 3300);

        int inBoth = 0, inEither = 0;
        for (int i = 0; i < Side * Side; ++i)
        {
            const Vector3 start = Vector3(0, 0, height) - m_cloud.GetWindOffset();
            const Vector3 direction(m_stage.GetDirection(i % Side, i / Side));
            const bool inModel = m_cloud.GetOpticalPathLength(start, direction) > 1000;
            const bool drawn = picture.pixels[i].a < 0.5f;
            inBoth += inModel && drawn;
            inEither += inModel || drawn;
        }

        // The shells are 2 km apart, so they miss some thin cloud.
        EXPECT_GT(inBoth, 0.7 * inEither);
    }
}

TEST_F(Cumulus, CubeFacesHaveNoNoiseAndMeetAtTheirEdges)
{
    Start(0.65f);
    Draw();

    m_stage.Look(0, 90, 0, 90);
    const Image top = Draw(true);
    m_stage.Look(270, 0, 0, 90);
    const Image west = Draw(true);
    m_stage.Look(180, 0, 0, 90);
    const Image south = Draw(true);

    // Pixel centres lie on the left and the top edge of a face, so these rows and columns see the same directions.
    int soft = 0;
    for (int i = 1; i < Side; ++i)
    {
        EXPECT_NEAR(top.At(0, i).a, west.At(i, 0).a, 0.02f) << i;
        EXPECT_NEAR(top.At(i, 0).a, south.At(Side - i, 0).a, 0.02f) << i;
        for (const float shown : {top.At(0, i).a, top.At(i, 0).a})
            soft += shown > 0.05f && shown < 0.95f;
    }
    EXPECT_GE(soft, 4) << "only the rim of a cloud can show a seam";

    // That is the picture without noise.
    EXPECT_GT(test::GetMeanDifference(Draw(), south), 0.005f);
    m_cloud.SetFractalEffectScale(0);
    EXPECT_LT(test::GetMeanDifference(Draw(), south), 0.001f);
}

TEST_F(Cumulus, SunDimsBehindADrawnCloudAfterAnHourOfWind)
{
    Start(0.55f);
    Blow();

    int hidden = 0, clear = 0, wrong = 0;
    for (int place = 0; place < 36; ++place)
    {
        m_stage.LookAlong(m_sky.GetDirectionToLight(), 0, 30);
        MoveCameraSideways(static_cast<float>(place % 6) * 10000, static_cast<float>(place / 6) * 10000);
        const float cover = GetCover(Draw());
        hidden += cover > 0.9f;
        clear += cover < 0.1f;
        wrong += cover > 0.9f ? m_clouds->GetSunOcclusion() < 0.9f : cover < 0.1f && m_clouds->GetSunOcclusion() > 0.1f;
    }
    EXPECT_GE(std::min(hidden, clear), 4);
    EXPECT_EQ(wrong, 0);
}

TEST_F(Cumulus, RainFallsOnlyFromADrawnCloudAfterAnHourOfWind)
{
    m_cloud.SetExtinction(8); // so that scattered cloud is dark enough to rain
    m_clouds->SetDetail(1);
    Start(0.6f);
    Blow();

    int wet = 0, clear = 0;
    for (int place = 0; place < 64; ++place)
    {
        m_stage.Look(0, 90, 0, 15);
        MoveCameraSideways(static_cast<float>(place % 8) * 7500, static_cast<float>(place / 8) * 7500);
        const float cover = GetCover(Draw(true));
        const bool raining = m_clouds->GetPrecipitationAtCamera() > 0;
        wet += raining;
        clear += cover < 0.01f;
        EXPECT_FALSE(raining && cover < 0.01f) << place;
    }
    EXPECT_GE(std::min(wet, clear), 8);
}

TEST_F(Cumulus, RainIsScaledAndDiesOutOneGridLayerAboveTheBase)
{
    m_cloud.SetGrid(32, 32, 16);
    Start(1);
    m_clouds->SetPrecipitationScale(0.8f);

    // A closed deck 10.5 km deep has an overcast of 1 - exp(-1.4 * 10.5 / 4 pi), and rains from 0.6 on.
    const float rain = 0.8f * (0.6896f - 0.6f) / 0.2f;
    const std::pair<float, float> cases[] = {{0, 1}, {3300, 1}, {3675, 0.5f}, {4050, 0}, {9000, 0}};
    for (const auto& [height, share] : cases)
    {
        m_stage.Look(0, 0, height);
        Draw();
        EXPECT_NEAR(m_clouds->GetPrecipitationAtCamera(), share * rain, 1e-3f) << height;
    }
}

TEST_F(Lightning, StrikesOnlyWhileEnabledAndOnceItsLightIsSpread)
{
    Start(0.9f);
    EXPECT_EQ(WaitForStrike(), 100);

    // Spreading takes 1 / 1.7 s, which is 12 frames, and growing a strike about as long.
    m_clouds->SetLightningEnabled(true);
    EXPECT_THAT(WaitForStrike(), testing::AllOf(testing::Gt(12), testing::Lt(40)));
    m_clouds->Update(0.1f);

    LookAtTrunk(0.5f);
    EXPECT_GT(DrawStrikes().At(Centre, Centre).b, 0.1f);
    EXPECT_FALSE(m_stage.HasAnyTextureBound());

    // From afar the trunk is thinner than a pixel, and what shows are the lines of its branches.
    LookAtTrunk(20);
    const Image distant = DrawStrikes();
    EXPECT_GT(std::count_if(distant.pixels.begin(), distant.pixels.end(), [](const Pixel& p) { return p.b > 0.01f; }),
              12);

    m_clouds->SetLightningEnabled(false);
    EXPECT_EQ(DrawStrikes().At(Centre, Centre).b, 0);
    m_clouds->SetLightningEnabled(true);
    for (const float seconds : {-1.0f, 1e30f, NAN})
        EXPECT_EQ(m_clouds->UpdateIllumination(seconds), S_OK);
}

TEST_F(Lightning, CloudsAndStrikesLookTheSameWhateverStatesTheGameLeft)
{
    // Shader model 2 takes the fallback of the clouds.
    for (const bool shaderModel3 : {true, false})
    {
        SCOPED_TRACE(shaderModel3 ? "shader model 3" : "shader model 2");
        m_stage.Control().GetCaps().PixelShaderVersion = D3DPS_VERSION(shaderModel3 ? 3 : 2, 0);
        m_stage.Control().GetCaps().VertexShaderVersion = D3DVS_VERSION(shaderModel3 ? 3 : 2, 0);
        Start(0.9f);
        for (const bool lightning : {false, true})
        {
            m_clouds->SetLightningEnabled(lightning);
            m_clouds->Update(0.1f);

            // The ribbon of the trunk and the lines of the branches, and then the clouds that they light.
            if (lightning)
            {
                ASSERT_LT(WaitForStrike(), 100);
                LookAtTrunk(20);
            }
            test::ExpectTheSameUnderLeftStates(m_stage,
                                               [this]
                                               {
                                                   Image picture = DrawStrikes();
                                                   const Image clouds = Draw();
                                                   picture.pixels.insert(picture.pixels.end(), clouds.pixels.begin(),
                                                                         clouds.pixels.end());
                                                   return picture;
                                               });
        }
        m_clouds->InvalidateDeviceObjects();
    }
}

TEST_P(Glow, LiesAroundItsStrikeWhateverTheCameraHeight)
{
    Start(1);
    FillWith(0);
    m_clouds->SetLightningEnabled(true);
    for (int frame = 0; frame < 100 && !m_thunder.CanStartSource(0); ++frame)
        m_clouds->Update(0);

    m_stage.Look(0, 0, GetParam());
    Draw();
    ASSERT_EQ(m_clouds->UpdateIllumination(1), S_OK);
    m_thunder.TimeStep(0.05f);

    // Level rays through the strike below the cloud base, well above it, and off to one side.
    float top[3], brightness = 0;
    m_thunder.GetSegmentVertex(0, 0, 0, brightness, top);
    const auto glow = [&](float height, float degreesAside)
    {
        m_stage.Look(std::atan2(top[0], top[1]) * 180 / D3DX_PI + degreesAside, 0, height);
        return Draw().At(Centre, Centre).b;
    };
    const float atStrike = glow(2900, 0);
    EXPECT_GT(atStrike, 0.05f);
    EXPECT_LT(glow(6000, 0), 0.05f * atStrike);
    EXPECT_LT(std::max(glow(2900, -15), glow(2900, 15)), 0.5f * atStrike);
}

INSTANTIATE_TEST_SUITE_P(Metres, Glow, testing::Values(0.0f, 30000.0f));

TEST_F(Cirrus, IsOneEvenSheetInTheColoursOfTheSunAndTheSky)
{
    const auto image = m_stage.Paint({0.5f, 0, 0, 0});
    m_clouds->SetImageTexture(image);
    Start(0.5f);
    FillWith(0xCCFF6633);

    // A hole would show more of the background, and a stray triangle less.
    for (const float pitch : {35.0f, 90.0f})
        for (const float heading : {0.0f, 130.0f, 250.0f})
        {
            m_stage.Look(heading, pitch);
            for (const Pixel& pixel : Draw().pixels)
                ASSERT_NEAR(pixel.a, 0.5f, 1e-4f) << heading << ", " << pitch;
        }

    const float heightKm = 20, direct = 0.2f, secondary = 0.4f, ambient = 0.8f, g = 0.87f;
    const sky::FadeTableInterface& air = *m_skyRenderer->GetFadeTableInterface();
    const float cosine = m_sky.GetDirectionToLight().z;
    const float phase = (1 + (1 - g * g) / std::pow(1 + g * g - 2 * g * cosine, 1.5f)) / (8 * D3DX_PI);
    const float4 light = (direct * phase + secondary * 0.05f) * m_sky.GetLocalIrradiance(heightKm) +
                         ambient * m_sky.GetSkyColour({0, 0, 1, 0}, heightKm);
    const float4 multiplier =
        m_sky.GetInscatterAngularMultiplier(cosine, air.GetIsotropicInscatterFactor(D3DX_PI / 2, 0).w, 0);
    float4 expected = 0.5f * (light * air.GetIsotropicColourLossFactor(D3DX_PI / 2, heightKm) +
                              multiplier * air.GetIsotropicInscatterFactor(D3DX_PI / 2, heightKm));
    expected.w = 0.5f;
    ASSERT_GT(expected.x, 0.1f);
    EXPECT_TRUE(test::HasColour(Draw().At(Centre, Centre), expected, 0.005f * expected.x));
}

TEST_F(Cirrus, MovesOnWhileHiddenAndLeavesTheDeviceAlone)
{
    Start(0.8f);
    m_clouds->SetEnabled(false);
    m_clouds->SetWind(10, 90);
    Pass(100, 2);
    EXPECT_NEAR(m_cloud.GetWindOffset().x, 1000, 1);
    EXPECT_EQ(GetCover(Draw()), 0);
    EXPECT_EQ(m_stage.GetRenderState(D3DRS_ALPHABLENDENABLE), DWORD{FALSE});
}

TEST_F(Cirrus, BorrowsAnImageWithoutKeepingIt)
{
    Start(0.8f);
    const Image withOwnImage = Draw();
    const int objects = m_stage.Control().CountLiveObjects();
    {
        const auto white = m_stage.Paint({1, 1, 1, 1});
        m_clouds->SetImageTexture(white);
        EXPECT_GT(GetCover(Draw()), GetCover(withOwnImage) + 0.1f);
    }
    EXPECT_EQ(m_stage.Control().CountLiveObjects(), objects - 1);
    EXPECT_FALSE(m_stage.HasAnyTextureBound());

    // A loss forgets the deleted image, and without any the layer is all but clear.
    m_clouds->InvalidateDeviceObjects();
    Start(0.8f);
    EXPECT_LT(GetCover(Draw()), 0.05f);

    m_clouds->SetImageTexture(nullptr);
    EXPECT_LT(test::GetMeanDifference(Draw(), withOwnImage), 0.002f);
}
