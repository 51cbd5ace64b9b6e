/*
 * Draws the sky, sun, flare and planets with the real renderer on a test stage, and compares the
 * pixels with colours taken from the sky model that the renderer itself holds. Most tests aim the
 * camera, change a setting and draw through Capture, which starts from a target of zero alpha so
 * that drawn pixels can be told from untouched ones. Others follow the fade textures and the lent
 * textures through restore, invalidate and device reset. RestoreDeviceObjects has to succeed
 * before a picture can be expected.
 */
#include "Platform/Windows/DirectX 9/OrvelSkyRenderer.h"
#include "Sky/ColourFadeTable.h"
#include "Tests/Platform/Stage.h"
#include "Tests/Support/CapturedOutput.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>

#include <fstream>

using orvel::sky::float4;
using standin::Image;
using test::HasColour;

namespace
{

constexpr int Size = 64, Centre = Size / 2;
constexpr float Degree = D3DX_PI / 180;
// The sun, flare and planet tests do not call Update, and expect light for this altitude wherever
// the camera stands, even at 80 km.
constexpr float StartAltitudeKm = 0.4f;

float4 Opaque(const float4& colour)
{
    return {colour.x, colour.y, colour.z, 1};
}

/// The pixels of the middle row that something was drawn on.
int MeasureWidth(const Image& picture)
{
    // This counts by alpha, so a black shape still has a width: the sun behind full cloud is
    // expected to measure the same as the clear one.
    int width = 0;
    for (int x = 0; x < picture.width; ++x)
        width += picture.At(x, Centre).a > 0;
    return width;
}

class SkyRenderer : public testing::Test
{
protected:
    template <class Draw>
    Image Capture(Draw draw)
    {
        stage.Clear(0);
        draw();
        return stage.ReadTarget();
    }

    Image DrawSky()
    {
        return Capture([&] { renderer.Render(); });
    }
    Image DrawPlanets()
    {
        return Capture([&] { renderer.RenderPlanets(); });
    }
    Image DrawFlare(float exposure)
    {
        return Capture([&] { renderer.RenderFlare(exposure); });
    }

    /// The tables' texel centres lie up to half a step off the directions that they were made for. That shows only
    /// near the horizon, where the colour changes fast.
    void ExpectTheModelsSky(float altitudeKm, float tolerance)
    {
        for (const float heading : {0.0f, 100.0f, 250.0f})
        {
            // The order matters: a render with the new camera, then an update, and only then the
            // picture that is compared. The stage takes metres, while the model takes kilometres.
            stage.Look(heading, 50, 1000 * altitudeKm);
            renderer.Render();
            renderer.Update(0);
            const Image picture = DrawSky();
            for (int y = 1; y < Size; y += 15)
                for (int x = 1; x < Size; x += 15)
                {
                    const float4 model = sky.GetSkyColour(stage.GetDirection(x, y), altitudeKm);
                    ASSERT_TRUE(HasColour(picture.At(x, y), Opaque(model), tolerance * length(model)))
                        << x << ", " << y << " at heading " << heading;
                }
        }
    }

    std::array<IDirect3DBaseTexture9*, 4> GetFadeTextures()
    {
        // The first two are the loss textures and the last two the inscatter textures. Within a
        // pair, cycling moves the second into the first's place.
        std::array<IDirect3DBaseTexture9*, 4> textures;
        renderer.GetFadeTextures(&textures[0], &textures[1], &textures[2], &textures[3]);
        return textures;
    }

    test::Stage stage{Size, Size};
    // The stage comes before the renderer, so that the renderer is destroyed while the device
    // still exists. The reference below needs the renderer to be built already.
    OrvelSkyRenderer renderer{false};
    orvel::sky::SkyInterface& sky = *renderer.GetSkyInterface();
};

class RestoredSkyRenderer : public SkyRenderer
{
protected:
    // EXPECT is used because a fatal ASSERT returns from its function, which a constructor does
    // not allow.
    RestoredSkyRenderer() { EXPECT_EQ(renderer.RestoreDeviceObjects(stage), S_OK); }

    test::DeviceObject<IDirect3DTexture9> white = stage.Paint({1, 1, 1, 1});
};

} // namespace

TEST_F(RestoredSkyRenderer, DrawsTheModelsColoursAsTheDayPasses)
{
    // Three keyframes and a bit, so that all that is shown in the end has arrived in blocks.
    renderer.Update(0);
    renderer.SetTime(15);
    ExpectTheModelsSky(0, 0.02f);
    for (int step = 0; step < 25; ++step)
        renderer.Update(245);
    ExpectTheModelsSky(0, 0.03f);
}

TEST_F(RestoredSkyRenderer, FollowsTheCameraUpThroughTheAir)
{
    // Halfway up the table of 8 layers, a coordinate falls on the same place in the texture.
    ExpectTheModelsSky(32 * (9 + 16) / 2.0f / 49, 0.06f);
    // By the formula above, layers 3 and 4 of 0 to 7 lie at 32 x 9 / 49 = 5.88 km and 32 x 16 / 49
    // = 10.45 km. The camera at 8.16 km is midway, at layer 3.5, and (3.5 + 0.5) / 8 = 0.5.
    EXPECT_NEAR(renderer.GetAltitudeTexCoord(), 0.5f, 1e-4f);
}

TEST_F(SkyRenderer, FallsBackToFullFloatsAndThenGivesUp)
{
    // The refusal has to be in place before the restore, which is why this test takes the fixture
    // that has not restored yet.
    stage.Faults().refusedFormats = {D3DFMT_A16B16G16R16F};
    ASSERT_EQ(renderer.RestoreDeviceObjects(stage), S_OK);
    ExpectTheModelsSky(0, 0.02f);

    const test::CapturedOutput errors(std::cerr);
    stage.Faults().refusedFormats.insert(D3DFMT_A32B32G32R32F);
    EXPECT_EQ(renderer.RestoreDeviceObjects(stage), D3DERR_NOTAVAILABLE);
    EXPECT_THAT(errors.GetText(), testing::HasSubstr("OrvelSkyRenderer.cpp line "));
    // The failed restore must also let go of what the successful one before it had created.
    EXPECT_EQ(stage.Control().CountLiveObjects(), 1) << "the stage's target";
}

TEST_F(SkyRenderer, CatchesUpWithTheTimeThatPassedWhileTheDeviceWasLost)
{
    ASSERT_EQ(renderer.RestoreDeviceObjects(stage), S_OK);
    renderer.Update(0);
    renderer.InvalidateDeviceObjects();
    EXPECT_THAT(GetFadeTextures(), testing::Each(nullptr));
    // Time goes on without a device: these steps add up to 7000, and the restored tables must show
    // the sky of that later time.
    for (int step = 0; step < 10; ++step)
        renderer.Update(700);

    ASSERT_EQ(stage.Reset(), S_OK);
    ASSERT_EQ(renderer.RestoreDeviceObjects(stage), S_OK);
    ExpectTheModelsSky(0, 0.02f);
}

TEST_F(RestoredSkyRenderer, PutsEachBlockWhereItBelongs)
{
    const float4 loss[] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    const float4 inscatter[] = {{0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 0.125f, 0}};
    for (const int altitudes : {1, 3})
    {
        const int top = altitudes - 1;
        renderer.SetFadeTextureSize(4, 2, altitudes);
        // The block goes to the third texture of each kind, from texel 3 on. In a table 4 wide and
        // 2 high, texels 3, 4 and 5 are (3, 0), (0, 1) and (1, 1). The next call starts at texel
        // 7, which is (3, 1), and its other two values have no place.
        renderer.FillFadeTexturesBlock(top, 2, 3, 3, loss, inscatter);
        renderer.FillFadeTexturesBlock(top, 2, 7, 3, loss, inscatter); // runs past the end
        renderer.SetFadeTextureSize(4, 2, altitudes);                  // keeps what there is

        const auto before = GetFadeTextures();
        // One cycle brings the third texture, which was just filled, to the second place, where
        // GetFadeTextures can reach it.
        renderer.CycleTexturesForward();
        const auto after = GetFadeTextures();
        EXPECT_EQ(after[0], before[1]);
        EXPECT_EQ(after[2], before[3]);
        EXPECT_EQ(after[0]->GetType(), altitudes == 1 ? D3DRTYPE_TEXTURE : D3DRTYPE_VOLUMETEXTURE);

        const Image losses = standin::ReadBack(after[1]);
        EXPECT_TRUE(HasColour(losses.At(3, 0, top), loss[0], 0));
        EXPECT_TRUE(HasColour(losses.At(1, 1, top), loss[2], 0));
        EXPECT_TRUE(HasColour(losses.At(3, 1, top), loss[0], 0));
        EXPECT_TRUE(HasColour(standin::ReadBack(after[3]).At(0, 1, top), inscatter[1], 0));
    }
}

TEST_F(RestoredSkyRenderer, DrawsTheSunWhereItStandsAndDimsItBehindCloud)
{
    renderer.GetSiderealSkyInterface()->SetHourOfTheDay(9);
    stage.LookAlong(sky.GetDirectionToSun(), 80000, 2); // the quad is 1 degree wide
    // The gains fit 25 times the fourth root of the uncovered part: 1 / 16 is left at 15 / 16, its
    // fourth root is 1 / 2, and the gain is 12.5.
    for (const auto& [occlusion, gain] : {std::pair(0.0f, 25.0f), {15.0f / 16, 12.5f}, {1.0f, 0.0f}})
    {
        renderer.SetSunOcclusion(occlusion);
        const Image picture = Capture([&] { renderer.RenderSun(); });
        const float4 colour = gain * sky.GetLocalIrradiance(StartAltitudeKm);
        EXPECT_TRUE(HasColour(picture.At(Centre, Centre), Opaque(colour), 0.01f));
        EXPECT_NEAR(MeasureWidth(picture), Size / 2, 1);
        // The disc's quad has a radius of 16 pixels here, so 12 pixels out is 0.75 of it. The
        // effect's falloff gives (0.99 - 0.75) / 0.4 = 0.6 there.
        for (const auto& [x, y] : {std::pair(12, 0), {-12, 0}, {0, 12}, {0, -12}})
            EXPECT_NEAR(picture.At(Centre + x, Centre + y).g, 0.6f * colour.y, 0.02f * colour.y);
    }
}

TEST_F(RestoredSkyRenderer, TheFlareGrowsAndFadesGradually)
{
    stage.LookAlong(sky.GetDirectionToSun(), 0, 2 * std::atan(0.25f) / Degree);
    renderer.SetSunTexture(white, 0.2f);
    // A negative size keeps the size set before, so the widths below still follow from 0.2.
    renderer.SetSunTexture(white, -1);
    const auto expectBrightness = [&](const Image& picture, float brightness)
    {
        const float4 colour = 0.5f * brightness * sky.GetLocalIrradiance(StartAltitudeKm);
        EXPECT_TRUE(HasColour(picture.At(Centre, Centre), Opaque(colour), 1e-3f)) << brightness;
        EXPECT_NEAR(MeasureWidth(picture), Size * std::tan(0.2f * brightness) / 0.25f, 1.5) << brightness;
    };

    EXPECT_EQ(MeasureWidth(DrawFlare(0)), 0);
    renderer.SetSunOcclusion(0.5f);
    // Brightness carries over from one draw to the next, so these calls depend on their order. The
    // figures fit (20 x old + exposure x uncovered part) / 21, capped at 1: here (0 + 21 x 0.5) /
    // 21 = 0.5, then the cap, then 20 / 21.
    expectBrightness(DrawFlare(21), 0.5f);
    expectBrightness(DrawFlare(1000), 1);
    expectBrightness(DrawFlare(0), 20.0f / 21);
    renderer.SetSunOcclusion(1);
    // Infinity times an uncovered part of 0 would be NaN. The flare must instead fade by one more
    // step, to (20 / 21) squared.
    expectBrightness(DrawFlare(INFINITY), 400.0f / 441);
}

TEST_F(RestoredSkyRenderer, KeepsNoHoldOnLentTextures)
{
    stage.LookAlong(sky.GetDirectionToSun(), 0, 30);
    // An exposure this high brings the flare to full brightness in one draw, so that later
    // pictures differ by their texture and not by the fading.
    const Image own = DrawFlare(100);
    ASSERT_GT(own.At(Centre, Centre).r, 1);

    renderer.SetSunTexture(white, -1);
    renderer.SetPlanet(1, white, 0.1f, true);
    renderer.InvalidateDeviceObjects();
    ASSERT_EQ(renderer.RestoreDeviceObjects(stage), S_OK);
    EXPECT_GT(test::GetMeanDifference(DrawFlare(100), own), 1);
    renderer.RenderPlanets();

    // A texture left bound would be kept alive by the device, and the count below would not fall
    // when the test releases its own hold.
    EXPECT_FALSE(stage.HasAnyTextureBound());
    const int objects = stage.Control().CountLiveObjects();
    white.Reset();
    EXPECT_EQ(stage.Control().CountLiveObjects(), objects - 1);

    // The lent texture is gone, so the renderer must be told before it draws again. Null brings
    // back its own flare and takes the planet away.
    renderer.SetSunTexture(nullptr, -1);
    renderer.SetPlanetTexture(1, nullptr);
    EXPECT_EQ(test::GetMeanDifference(DrawFlare(100), own), 0);
    // East is the direction a planet has until it is given one, so planet 1 would be in the middle
    // of this view.
    stage.Look(90, 0);
    EXPECT_EQ(MeasureWidth(DrawPlanets()), 0);
}

TEST_F(RestoredSkyRenderer, KeepsAPlanetsSettingsFromItsFirstMention)
{
    const auto other = stage.Paint({0, 0, 0, 0});
    // Planet 1 does not exist yet, so this direction is dropped: the planet later starts with (1,
    // 0, 0). A null texture does not create it either.
    renderer.SetPlanetDirection(1, 0, 1, 0);
    renderer.SetPlanet(1, nullptr, 0.3f, false);
    EXPECT_EQ(renderer.GetPlanet(1), nullptr);

    renderer.SetPlanet(1, white, 0.3f, false);
    // For a planet that exists, this call changes the texture alone, and the size of 0.3 and the
    // flag stay.
    renderer.SetPlanet(1, other, 0.7f, true);
    renderer.SetPlanetTexture(2, white);
    using testing::ElementsAre, testing::FieldsAre;
    EXPECT_THAT(*renderer.GetPlanet(1), FieldsAre(other.Get(), ElementsAre(1, 0, 0), 0.3f, false));
    EXPECT_THAT(*renderer.GetPlanet(2), FieldsAre(white.Get(), ElementsAre(1, 0, 0), 0.1f, true));

    renderer.SetPlanet(1, nullptr, 0, false);
    EXPECT_EQ(renderer.GetPlanet(1), nullptr);
}

TEST_F(RestoredSkyRenderer, DrawsAPlanetTowardsItsDirectionOfAnyLength)
{
    const float4 direction(-0.48f, 0.64f, 0.6f, 0);
    const float4 colour = 3 * sky.GetIsotropicColourLossFactor(StartAltitudeKm, 15 * Degree, 1e10f, false, 0);
    stage.LookAlong(direction, 0, 20);
    renderer.SetPlanet(5, white, 5 * Degree, false);
    renderer.SetPlanet(2, white, 5 * Degree, false); // out of sight, and drawn first
    renderer.SetPlanet(7, white, 5 * Degree, false);
    renderer.SetPlanetDirection(7, 0, 0, 0);

    // The squares of 1e-30 and 1e30 underflow and overflow a float, so a plain division by the
    // length would fail for the last two.
    for (const float scale : {1.0f, 384400.0f, 1e-30f, 1e30f})
    {
        renderer.SetPlanetDirection(5, direction * scale);
        const Image picture = DrawPlanets();
        EXPECT_TRUE(HasColour(picture.At(Centre, Centre), Opaque(colour), 1e-3f)) << scale;
        // A radius of 5 degrees in a view of 20 spans tan(5) / tan(10), about 0.496 of the
        // picture, or 32 pixels.
        EXPECT_NEAR(MeasureWidth(picture), Size / 2, 1) << scale;
        EXPECT_LT(length(sky.GetDirectionToMoon() - direction), 1e-5f) << scale;
    }
}

TEST_F(RestoredSkyRenderer, LightsAPlanetFromTheSideOfTheSun)
{
    // Without this the sun's position would follow from the time, and not stay where the next line
    // puts it.
    renderer.GetSiderealSkyInterface()->SetAutomaticSunPosition(false);
    sky.SetDirectionToSun({1, 0, 0, 0});
    renderer.SetPlanet(1, white, 5 * Degree, true);
    renderer.SetPlanetDirection(1, 0, 1, 0);
    stage.Look(0, 0, 0, 20);

    const Image picture = DrawPlanets();
    const float full = 3 * sky.GetIsotropicColourLossFactor(StartAltitudeKm, 15 * Degree, 1e10f, false, 0).x;
    // Eight pixels is half the planet's radius. The normal there has an eastward part of 0.5, and
    // so half the full light.
    EXPECT_NEAR(picture.At(Centre + 8, Centre).r, 0.5f * full, 0.01f * full);
    EXPECT_EQ(picture.At(Centre - 8, Centre).r, 0);
}

TEST(ColourSkyRenderer, TakesItsColoursFromTheKeyframeFile)
{
    test::Stage stage(Size, Size);
    stage.Look(0, 60);
    const auto drawSky = [&](auto edit)
    {
        OrvelSkyRenderer renderer(true);
        EXPECT_EQ(renderer.GetSiderealSkyInterface(), nullptr);
        renderer.SetTime(3);
        EXPECT_EQ(renderer.GetSkyInterface()->GetDaytime(), 0.5f);
        EXPECT_EQ(renderer.RestoreDeviceObjects(stage), S_OK);
        // The edit comes before the first update, so that the picture is made from the changed
        // keyframes.
        edit(dynamic_cast<orvel::sky::ColourFadeTable&>(*renderer.GetFadeTableInterface()));
        renderer.Update(0);
        renderer.Render();
        return stage.ReadTarget().At(Centre, Centre);
    };

    const test::WorkingFolder folder;
    // The order of the three counts: this one runs before a keyframe file exists, the second
    // writes it, and the third, with a new renderer and no edit, must find it.
    const standin::Pixel plain = drawSky([](orvel::sky::ColourFadeTable&) {});
    const standin::Pixel edited = drawSky(
        [](orvel::sky::ColourFadeTable& table)
        {
            for (auto& keyframe : table.GetKeyframes())
                keyframe.Zenith = keyframe.Horizon = float4(0.9f, 0.2f, 0.1f, 0);
            std::ofstream file("skyfile.kvq", std::ios::binary);
            table.Save(file);
        });
    const standin::Pixel loaded = drawSky([](orvel::sky::ColourFadeTable&) {});

    EXPECT_GT(plain.b, plain.r);
    EXPECT_GT(loaded.r, loaded.b);
    EXPECT_TRUE(test::IsNear(loaded, edited));
}
