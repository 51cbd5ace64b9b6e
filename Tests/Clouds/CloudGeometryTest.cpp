/*
 * Checks the shapes, texture coordinates and colours that two helpers make for drawing clouds: one
 * as slices at set distances around the camera, the other as a single sheet overhead. Most tests
 * aim a Camera at a BoxCloud and call Show, which updates the helper with the camera and the wind
 * and then hands it the cloud. A slice's vertices and indices are read right after
 * MakeLayerGeometry has been called for that slice. Motion is counted from one update to the next,
 * so several tests show the camera more than once before they measure. The echo types return their
 * own arguments, which lets the colour test see what the helper asked for.
 */
#include "Clouds/Cloud2DGeometryHelper.h"
#include "Clouds/CloudGeometryHelper.h"
#include "Clouds/CloudKeyframer.h"
#include "Clouds/FastCloudNode.h"
#include "Math/Constants.h"
#include "Sky/Sky.h"
#include "Tests/Clouds/BareCloud.h"
#include "Tests/Clouds/CloudFixtures.h"
#include "Tests/Support/CapturedOutput.h"

#include <gmock/gmock.h>

#include <limits>
#include <map>
#include <random>

namespace
{

using namespace orvel;
using clouds::Cloud2DGeometryHelper;
using clouds::CloudGeometryHelper;
using math::Pi;
using math::Vector3;
using sky::float4;
using test::WithinARepeat;
using testing::ElementsAre;
using Slice = CloudGeometryHelper::RealtimeSlice;
using Vertex = CloudGeometryHelper::Vertex;

// In metres. The tests use it for the drop of the ground below a level line, distance * distance /
// (2 * EarthRadius), which is about 125 m at 40 km.
constexpr float EarthRadius = 6378000;
constexpr Vector3 Zero(0, 0, 0), East(1, 0, 0), Up(0, 0, 1);

/// A box 40 km by 20 km, and 8 km high from its base. Cloud can show from 900 m to 7100 m above the base.
struct BoxCloud : clouds::FastCloudNode
{
    explicit BoxCloud(float baseZ = 2000)
    {
        SetGrid(32, 32, 8);
        // Centred on the origin, the box runs from -20000 to 20000 in x and from -10000 to 10000
        // in y. Hence the 20000 and 10000 that the expected cloud coordinates add before they
        // divide by the width and the length.
        SetCentreX(0);
        SetCentreY(0);
        SetCloudWidth(40000);
        SetCloudLength(20000);
        SetCloudHeight(8000);
        SetCloudBaseZ(baseZ);
    }
    // Divided by the box's width, length and height this gives the fractal scales expected further
    // down: 200 / 40000 = 0.005, 200 / 20000 = 0.01 and 200 / 8000 = 0.025.
    float GetFractalOffsetScale() const override { return 200; }
    // The length in metres over which a noise coordinate grows by 1, so a move of 500 m shows as
    // 0.1.
    float GetFractalRepeatLength() const override { return 5000; }
};

/// Answers with the question: elevation and distance, then 1 for a loss or 2 for an inscatter.
struct EchoTable final : sky::FadeTableInterface
{
    float4 GetIsotropicColourLossFactor(float elevation, float km) const override { return {elevation, km, 1, 0}; }
    float4 GetIsotropicInscatterFactor(float elevation, float km) const override { return {elevation, km, 2, km}; }

    // From here on the overrides only make the class concrete; the colour tests expect nothing of
    // their answers.
    void Reset() override {}
    bool GetUseTbb() const override { return false; }
    void SetUseTbb(bool) override {}
    bool GetEarthTest() const override { return false; }
    void SetEarthTest(bool) override {}
    int GetNumKeyframes() const override { return 0; }
    float GetKeyframeTime(int) const override { return 0; }
    void SetCallback(sky::FadeTableCallback*) override {}
    float GetAltitudeTexCoord() const override { return 0; }
    float GetHaze() const override { return 0; }
    void SetHaze(float) override {}
    const float4& GetAmbientLight(float) const override { return black; }

    // A member, because GetAmbientLight returns a reference and needs something that outlives the
    // call.
    float4 black{0, 0, 0, 0};
};

// Returns the arguments as factors. In an expected inscatter the table's answer is multiplied by
// them, component by component, so each product shows what both were asked.
struct EchoSky : sky::Sky
{
    float4 GetInscatterAngularMultiplier(float cosine, float mie, float km) const override
    {
        return {cosine, mie, km, 1};
    }
};

struct Camera
{
    /// Angles in radians: the heading from east towards north, the pitch upwards.
    explicit Camera(const Vector3& at, float heading = 0, float pitch = 0, float roll = 0)
        : position(at), view(std::cos(heading) * std::cos(pitch), std::sin(heading) * std::cos(pitch), std::sin(pitch))
    {
        // Level at any pitch, so the up vector is defined even for a camera that looks straight up
        // or down, where a cross product with the vertical would vanish. A positive roll tips the
        // up vector towards this side.
        const Vector3 left(-std::sin(heading), std::cos(heading), 0);
        up = std::cos(roll) * (view ^ left) + std::sin(roll) * left;
    }

    // Update is not given the cloud, so the helper can learn of its layer only in MakeGeometry,
    // which comes last. The first Show therefore updates without knowing the layer, and tests that
    // depend on it call MakeGeometry or Show beforehand.
    template <class Geometry>
    void Show(Geometry& geometry, const clouds::CloudInterface& cloud, const Vector3& wind = Zero) const
    {
        geometry.SetFrustum(width, height);
        geometry.Update(position, wind, view, up, 0, false);
        geometry.MakeGeometry(&cloud, false, 0, false);
    }

    Vector3 position, view, up;
    // Tangents of half the angles of view: 2 * atan(0.8) is 77 degrees across, and 2 * atan(0.6)
    // is 62 degrees from bottom to top.
    float width = 0.8f, height = 0.6f;
};

Vector3 PositionOf(const Vertex& vertex)
{
    return {vertex.x, vertex.y, vertex.z};
}

// Keeps the order of the helper's own list, which the tests expect to run from far to near.
std::vector<float> Distances(const CloudGeometryHelper& geometry)
{
    std::vector<float> distances;
    for (const Slice* slice : geometry.GetSlices())
        distances.push_back(slice->distance);
    return distances;
}

// The tolerance is absolute near 0 and relative for large values: 0.0001 for an expected 0, about
// 0.004 for an expected 40. A plain relative one would demand exact zeros.
void ExpectColour(const float4& colour, const float4& expected)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(colour[i], expected[i], 1e-4f * (1 + std::abs(expected[i]))) << "component " << i;
}

/// Whether a ray from the camera meets one of the triangles that a renderer would draw from the lists.
bool Hits(const CloudGeometryHelper& geometry, const Vector3& camera, const Vector3& ray)
{
    const std::vector<int>& indices = geometry.GetQuadStripIndices();
    // Brought to unit length, so that the volume threshold below means the same for a slice at 100
    // m and one at 40 km.
    const auto corner = [&](std::size_t i)
    {
        const Vector3 offset = PositionOf(geometry.GetVertices().at(indices[i])) - camera;
        return offset / offset.Magnitude();
    };
    // In a strip each index forms a triangle with the two before it. With fewer than three indices
    // the loop does not run, and the answer is false.
    for (std::size_t i = 2; i < indices.size(); ++i)
    {
        const Vector3 a = corner(i - 2), b = corner(i - 1), c = corner(i);
        // Six times the volume of the tetrahedron between the camera and the three corners. It is
        // close to 0 for the flat triangles that join one strip to the next, which are skipped and
        // so never divided by.
        const float volume = a * (b ^ c);
        // The three quotients are the weights with which the corners add up to the ray. None may
        // be negative for a hit: with the axes as corners, the ray (0.6, 0.8, 0) has the weights
        // 0.6, 0.8 and 0, and lies on an edge. The slack keeps rays along shared edges from
        // slipping between two triangles. Dividing by the signed volume makes the winding
        // irrelevant, which alternates along a strip.
        if (std::abs(volume) > 1e-4f &&
            std::min({ray * (b ^ c) / volume, ray * (c ^ a) / volume, ray * (a ^ b) / volume}) > -1e-4f)
            return true;
    }
    return false;
}

TEST(CloudGeometry, SequencesInterleaveFromFarToNear)
{
    // From the middle of the layer, each sequence reaches half as far as the one before and doubles the density.
    const BoxCloud cloud;
    CloudGeometryHelper geometry;
    geometry.Initialize(72, 20000);
    // Before the first update the list has its full length but holds null pointers, so it must not
    // be followed yet.
    EXPECT_THAT(geometry.GetSlices(), testing::AllOf(testing::SizeIs(72), testing::Each(nullptr)));
    // Tells the helper where the layer lies before the first update inside Show.
    geometry.MakeGeometry(&cloud, false, 0, false);
    Camera({0, 0, 6000}).Show(geometry, cloud);

    // Compared exactly, which works because halving 20000 again and again loses no bits in a
    // float.
    EXPECT_THAT(Distances(geometry), ElementsAre(10000, 5000, 2500, 1250, 625, 312.5f, 156.25f));
    std::vector<float> fades, depths;
    for (const Slice* slice : geometry.GetSlices())
    {
        fades.push_back(slice->fade);
        depths.push_back(slice->depth);
    }
    EXPECT_THAT(fades, ElementsAre(1, 1, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_THAT(depths, ElementsAre(5000, 5000, 2500, 1250, 625, 312.5f, 156.25f));

    geometry.SetDetailFadeStrength(1.5f);
    geometry.SetNearCloudFade(2);
    Camera({0, 0, 6000}).Show(geometry, cloud);
    // The fade of this slice was 0.5 above. The strength of 1.5 makes that 0.75, and the rest of
    // the product, 0.25, comes with the near cloud fade.
    EXPECT_EQ(geometry.GetSlices().back()->fade, 0.75f * 0.25f);

    // With no slices to hold, updating and making geometry must still work, and the list is empty
    // instead of full of nulls.
    geometry.Initialize(0, 20000);
    Camera({0, 0, 6000}).Show(geometry, cloud);
    EXPECT_TRUE(geometry.GetSlices().empty());
}

TEST(CloudGeometry, SlicesThatEndShortOfTheLayerAreLeftOut)
{
    const BoxCloud cloud;
    // The heights are 900 m and 11100 m, each 2000 m outside the layer that runs from 2900 m to
    // 9100 m. The slice at 1250 m has a depth of 1250 m and ends at 2500 m, beyond the gap, so it
    // stays. The next one, at 625 m, ends at 1250 m and is dropped.
    for (const float height : {2900 - 2000, 9100 + 2000})
    {
        CloudGeometryHelper geometry;
        geometry.Initialize(64, 20000);
        geometry.MakeGeometry(&cloud, false, 0, false);
        Camera({0, 0, height}).Show(geometry, cloud);
        EXPECT_EQ(Distances(geometry).back(), 1250) << "the nearest whose step ends beyond 2000 m";
    }
}

TEST(CloudGeometry, SlicesStayAnchoredInTheCloudsAndFadeBeforeTheyAreRecycled)
{
    const BoxCloud cloud;
    CloudGeometryHelper geometry;
    geometry.Initialize(64, 20000);
    Camera camera({0, 0, 6000});
    // The first passes let the helper learn the layer and turn its noise towards the view, so that
    // neither shows up as a change between the frames compared below.
    for (int settle = 0; settle < 3; ++settle)
        camera.Show(geometry, cloud);

    // Slices are recognised by their address and kept as copies, because the helper changes them
    // in place from frame to frame.
    std::map<const Slice*, Slice> before;
    Vector3 wind = Zero;
    int recycled = 0;
    for (int frame = 0; frame < 2000; ++frame)
    {
        // The camera and the wind share the motion: 14 km forward, then back.
        const float forward = frame < 1000 ? 14 : -14;
        camera.position.x += forward / 2;
        wind.x -= forward / 2;
        camera.Show(geometry, cloud, wind);

        const std::vector<float> distances = Distances(geometry);
        // Reversed iterators turn the far to near order into the ascending one that is_sorted
        // checks.
        ASSERT_TRUE(std::is_sorted(distances.rbegin(), distances.rend()));
        std::map<const Slice*, Slice> now;
        for (const Slice* slice : geometry.GetSlices())
        {
            now[slice] = *slice;
            const auto old = before.find(slice);
            // Not listed one frame ago, so the slice has just come into use and must still be
            // nearly transparent. Frame 0 has nothing to compare with, and its slices are neither
            // checked nor counted.
            if (old == before.end())
            {
                ASSERT_TRUE(frame == 0 || slice->fade < 0.1f) << "a slice pops in at " << slice->distance;
                recycled += frame > 0;
                continue;
            }
            // A slice that stays is fixed in the clouds: it comes nearer by exactly the motion of
            // the frame, keeps its noise, and changes its fade only gradually.
            ASSERT_NEAR(slice->distance, old->second.distance - forward, 0.01f);
            ASSERT_NEAR(slice->noiseOffsetX, old->second.noiseOffsetX, 0.1f);
            ASSERT_NEAR(slice->fade, old->second.fade, 0.1f);
        }
        before = now;
        if (frame == 999)
        {
            // After 1000 frames the camera has moved 7000 m forward and the wind 7000 m back, and
            // the offset counts both. The steps are whole numbers, small enough for a float to add
            // up exactly.
            EXPECT_EQ(geometry.GetOffset(), 14000);
        }
    }
    // Without this the loop could pass although no slice ever came into view, and the fade check
    // above would have tested nothing.
    EXPECT_GT(recycled, 50);
}

TEST(CloudGeometry, DrawsNoiseOffsetsInPairsFromItsOwnSeed)
{
    math::RandomNumberGenerator random;
    random.Seed(13561);
    std::vector<float> draws;
    // Has to draw and scale just as the helper does, because the offsets are compared exactly. Two
    // draws belong to each slice, x before y, so the slice made as number n, counted from 0, has
    // draws[2 * n] and draws[2 * n + 1].
    for (int i = 0; i < 40; ++i)
        draws.push_back(random.FRand(0, 1) * 8000);

    // The two slices of the third sequence start at 2000 m and 6000 m. The first of them is the third to be made.
    CloudGeometryHelper geometry;
    geometry.Initialize(4, 8000);
    geometry.Update(Zero, Zero, East, Up, 0, true);
    ASSERT_THAT(Distances(geometry), ElementsAre(2000));
    EXPECT_EQ(geometry.GetSlices()[0]->noiseOffsetX, draws[4]);
    EXPECT_EQ(geometry.GetSlices()[0]->noiseOffsetY, draws[5]);

    // Backing away recycles the slice of the first sequence, and then one of the third.
    geometry.Update({-3000, 0, 0}, Zero, East, Up, 0, true);
    ASSERT_THAT(Distances(geometry), ElementsAre(1000));
    // The four slices took draws 0 to 7 when they were made. The first to be recycled takes 8 and
    // 9, the second 10 and 11. That second one stood at 6000 m, was pushed to 9000 m by the 3000 m
    // step back, and came in again at 9000 - 8000 = 1000 m.
    EXPECT_EQ(geometry.GetSlices()[0]->noiseOffsetX, draws[10]);
}

TEST(CloudGeometry, NoiseStaysOnTheCloudsAsTheCameraTurnsAndSlides)
{
    const BoxCloud cloud;
    CloudGeometryHelper geometry;
    geometry.Initialize(64, 20000);

    // The noise of the farthest slice due east, where a grid point lies.
    const auto noiseAhead = [&](const Camera& camera)
    {
        camera.Show(geometry, cloud);
        geometry.MakeLayerGeometry(&cloud, geometry.GetSlices().front());
        for (const Vertex& vertex : geometry.GetVertices())
            if (vertex.azimuthIndex == 0 && vertex.ringIndex == 12)
                return Vector3(vertex.noiseU, vertex.noiseV, 0);
        // An ASSERT would return without a value, which a lambda that returns a vector cannot do,
        // so the failure is only recorded here.
        ADD_FAILURE() << "east is not in view";
        return Zero;
    };
    const Vector3 at(0, 0, 6000);
    // The result is dropped: this first pass only makes the helper learn the layer and face its
    // noise forward.
    noiseAhead(Camera(at));
    const Vector3 noise = noiseAhead(Camera(at));

    // Left to itself the noise would turn with the camera, here by 0.2 and 0.1 of its repeat length.
    EXPECT_LT((noiseAhead(Camera(at, 0.1f)) - noise).Magnitude(), 1e-3f);
    // Allows ten times the error of the turn above, which is still only a tenth of the 0.1 that
    // uncorrected noise would move.
    EXPECT_LT((noiseAhead(Camera(at, 0, 0.05f)) - noise).Magnitude(), 0.01f);
    const Vector3 home = noiseAhead(Camera(at));

    // The noise frame has turned its x axis downwards, and kept its y axis north.
    const Vector3 slid = noiseAhead(Camera(at + Vector3(0, 500, 50))) - home;
    // 50 m up is 50 / 5000 = 0.01 of the repeat length, negative since the noise's x axis points
    // down. 500 m north along its y axis is 500 / 5000 = 0.1.
    EXPECT_NEAR(slid.x, -0.01f, 1e-3f);
    EXPECT_NEAR(slid.y, 0.1f, 1e-3f);

    const float offset = geometry.GetSlices().front()->noiseOffsetX;
    geometry.SetChurn(3);
    // The camera stays where the last pass had it, so only the time counts: a churn of 3 over 10
    // units of time moves the noise by 30.
    geometry.Update(at + Vector3(0, 500, 50), Zero, East, Up, 10, false);
    EXPECT_NEAR(geometry.GetSlices().front()->noiseOffsetX, offset + 30, 0.1f);
}

// One helper goes through the whole list, so each update turns the noise on from the view before.
// The step from East to -East is a half turn, where the cross product of the two is zero and
// yields no axis. For -Up the view also runs along the up vector.
TEST(CloudGeometry, NoiseFacesTheViewAfterAnyTurn)
{
    CloudGeometryHelper geometry;
    geometry.Initialize(4, 8000);
    for (const Vector3& view : {-Up, East, -East, Vector3(0.6f, 0.8f, 0), Vector3(0, -0.8f, -0.6f)})
    {
        geometry.Update(Zero, Zero, view, Up, 0, false);
        // Both are of unit length, so a product of 1 means that they point the same way.
        EXPECT_NEAR(geometry.GetNoiseOrientation().Tz() * view, 1, 1e-5f) << view.x << ", " << view.y << ", " << view.z;
    }
}

TEST(CloudGeometry, NoiseSurvivesAViewDirectionThatRoundsAboveUnitLength)
{
    CloudGeometryHelper geometry;
    geometry.Initialize(4, 8000);
    // This is the next float above 1. An arc cosine of such a value is not a number, and a result
    // like that would spread into the noise offsets.
    geometry.Update(Zero, Zero, {std::nextafter(1.f, 2.f), 0, 0}, Up, 0, false);
    EXPECT_TRUE(std::isfinite(geometry.GetSlices().at(0)->noiseOffsetX));
}

TEST(CloudGeometry, RecoversFromAnyCameraJump)
{
    constexpr float Infinity = std::numeric_limits<float>::infinity();
    const BoxCloud cloud;
    const Camera home({0, 0, 6000});
    // Infinity gives a difference that is not a number as soon as it is subtracted from itself,
    // which is what two lost cameras in a row lead to.
    for (const float wild : {9e7f, -1e12f, 3e38f, Infinity, std::numeric_limits<float>::quiet_NaN()})
        for (const auto member : {&Camera::position, &Camera::view, &Camera::up})
        {
            SCOPED_TRACE(wild);
            CloudGeometryHelper geometry;
            geometry.Initialize(64, 20); // so fine that even the shortest jump crosses 1e8 steps
            Camera lost({1, 0, 6000});
            (lost.*member).x = wild;
            // Goes out, stays lost for a second frame, and comes back. The last pass at home
            // starts from a good camera again, and only the state after it is checked.
            for (const Camera& camera : {home, lost, lost, home, home})
            {
                camera.Show(geometry, cloud);
                for (Slice* slice : geometry.GetSlices())
                    geometry.MakeLayerGeometry(&cloud, slice);
            }

            ASSERT_FALSE(geometry.GetVertices().empty());
            for (const Slice* slice : geometry.GetSlices())
            {
                // Written as one condition that must hold, so a distance that is not a number
                // fails too. The bound on the noise likewise rejects offsets that kept a trace of
                // the jump.
                EXPECT_TRUE(slice->distance > 0 && slice->distance < 20);
                EXPECT_LT(std::abs(slice->noiseOffsetX) + std::abs(slice->noiseOffsetY), 1000);
            }
            // The sum is finite only if both terms are, so one check covers the two.
            EXPECT_TRUE(std::isfinite(geometry.GetOffset() + geometry.GetVertices()[0].noiseU));
        }
}

// The keyframer brings the wind's offset back by whole boxes, and tells by how far. Along the view the slices scroll,
// across it their noise slides, and the sheet's noise moves, by the wind's motion however far it blows in a frame:
// less than half a box, more, or more than a whole one.
TEST(CloudGeometry, SlicesAndNoiseMoveWithTheWindForAnyLengthOfFrame)
{
    constexpr float Hour = 1.f / 24;    // days, the length of a frame
    constexpr float NoiseAngle = -0.8f; // radians, as the cirrus has it
    for (const double km : {1.0, 29.0, 32.2, 45.0, 61.0})
        for (const float heading : {90.f, 0.f}) // the wind east, along the view, then north, across it
        {
            SCOPED_TRACE(testing::Message() << km << " km a frame, heading " << heading);
            test::BareCloud cloud; // 60 km square, repeating every 7 km of noise
            const double box = cloud.GetCloudWidth(), repeat = cloud.GetFractalRepeatLength();
            clouds::CloudKeyframer keyframer(&cloud, false);
            // An hour of 3600 s at this speed covers the wanted distance: 1 km a frame is 0.28
            // m/s.
            keyframer.SetWindSpeed(static_cast<float>(km * 1000 / 3600));
            keyframer.SetWindHeadingDegrees(heading);
            // Half a box is 30000 m. With 1 km a frame the wind reaches 30500 m, which is the same
            // place as -29500 m, one box back.
            cloud.SetWindOffset({29500, 29500, 0}); // so that the first frame brings it back

            CloudGeometryHelper slices;
            slices.Initialize(64, 20000);
            Cloud2DGeometryHelper sheet;
            sheet.Initialize(6, 320000);
            sheet.SetGrid(6, 9);
            sheet.Set2DNoiseTexturing(NoiseAngle, 1);
            const Camera camera({0, 0, 4000});                 // in the layer, looking east
            camera.Show(slices, cloud, cloud.GetWindOffset()); // which places the layer and faces the noise forward

            std::vector<Slice> slicesBefore;
            float offsetBefore = 0, sheetOffsetBefore = 0;
            Vector3 sheetNoiseBefore = Zero;
            for (int frame = 0; frame < 4; ++frame)
            {
                keyframer.Update(0.25f + static_cast<float>(frame) * Hour);
                // Has to come before Show, whose Update compares the wind with that of the last
                // frame. Without the notice a step back by a whole box of 60 km would count as
                // motion.
                slices.ExpectOffsetBroughtBack(keyframer.GetWindOffsetBroughtBack());
                sheet.ExpectOffsetBroughtBack(keyframer.GetWindOffsetBroughtBack());
                camera.Show(slices, cloud, cloud.GetWindOffset());
                camera.Show(sheet, cloud, cloud.GetWindOffset());
                // The sheet's first vertex is the centre of its rings, straight above the camera.
                // The camera does not move, so this noise changes through the wind alone.
                const Vector3 sheetNoise(sheet.GetVertices()[0].noiseU, sheet.GetVertices()[0].noiseV, 0);

                // The first update moves no wind.
                const double east = frame > 0 && heading == 90 ? km * 1000 : 0;
                const double north = frame > 0 && heading == 0 ? km * 1000 : 0;
                if (frame > 0)
                {
                    // The offset is the camera's motion along the view less the wind's. A wind
                    // that blows clouds away from the camera therefore lowers it.
                    EXPECT_NEAR(slices.GetOffset() - offsetBefore, -east, 1) << "the slices scroll, frame " << frame;
                    EXPECT_NEAR(sheet.GetOffset() - sheetOffsetBefore, -east, 1) << "frame " << frame;

                    // The noise lies on the clouds, which the wind carries the other way from the camera. Across the
                    // view the slices stay where they are.
                    const Vector3 ahead(static_cast<float>(-east), static_cast<float>(-north), 0);
                    const geometry::OrvelOrientation& frameOfNoise = slices.GetNoiseOrientation();
                    if (heading == 0)
                    {
                        ASSERT_EQ(slices.GetSlices().size(), slicesBefore.size());
                        for (std::size_t i = 0; i < slicesBefore.size(); ++i)
                        {
                            const Slice& slice = *slices.GetSlices()[i];
                            // Exact, because a wind across the view has no part along it and must
                            // not move the slices at all.
                            ASSERT_EQ(slice.distance, slicesBefore[i].distance);
                            // What remains after taking off the clouds' motion along the noise
                            // frame's own axes. It may be any whole number of repeats, since the
                            // noise looks the same after each, so the check below takes those out.
                            const double x =
                                slice.noiseOffsetX - slicesBefore[i].noiseOffsetX - frameOfNoise.Tx() * ahead;
                            const double y =
                                slice.noiseOffsetY - slicesBefore[i].noiseOffsetY - frameOfNoise.Ty() * ahead;
                            EXPECT_NEAR(WithinARepeat(x, repeat), 0, 1) << "the noise slides, frame " << frame;
                            EXPECT_NEAR(WithinARepeat(y, repeat), 0, 1) << "the noise slides, frame " << frame;
                        }
                    }

                    const double cosine = std::cos(NoiseAngle), sine = std::sin(NoiseAngle);
                    // The wind's motion turned by the noise angle, with its sign reversed, and
                    // divided by the repeat length, so that one repeat is 1. For 1 km east, u is
                    // -cos(-0.8) / 7 = -0.0995 and v is sin(-0.8) / 7 = -0.1025.
                    const double u = -(cosine * east + sine * north) / repeat;
                    const double v = -(cosine * north - sine * east) / repeat;
                    EXPECT_NEAR(WithinARepeat(sheetNoise.x - sheetNoiseBefore.x - u, 1), 0, 1e-4) << "frame " << frame;
                    EXPECT_NEAR(WithinARepeat(sheetNoise.y - sheetNoiseBefore.y - v, 1), 0, 1e-4) << "frame " << frame;
                }
                // The total since the start, give or take whole boxes. At 61 km a frame, frame 3
                // expects 183 km, which is three boxes and 3 km.
                EXPECT_NEAR(WithinARepeat(cloud.GetWindOffset().x - 29500 - east * frame, box), 0, 1);
                EXPECT_NEAR(WithinARepeat(cloud.GetWindOffset().y - 29500 - north * frame, box), 0, 1);

                slicesBefore.clear();
                for (const Slice* slice : slices.GetSlices())
                    slicesBefore.push_back(*slice);
                offsetBefore = slices.GetOffset();
                sheetOffsetBefore = sheet.GetOffset();
                sheetNoiseBefore = sheetNoise;
            }
        }
}

TEST(CloudGeometry, EveryRayInViewMeetsASliceWhereverThatLiesInCloud)
{
    const BoxCloud cloud;
    // The fixed seed repeats the same trials on each run, so a failing trial number can be looked
    // up again.
    std::mt19937 random(7);
    // The remainder runs from 0 to 1000, so both ends of the range can come up.
    const auto between = [&](float low, float high) { return low + (high - low) * (random() % 1001) / 1000; };

    int tested = 0;
    for (int trial = 0; trial < 150; ++trial)
    {
        // Every tenth trial looks straight up or straight down in turn, since random angles would
        // hardly ever hit the poles, where the bearing of the view is undefined.
        const float pitch = trial % 10 == 0 ? (trial % 20 == 0 ? Pi / 2 : -Pi / 2) : between(-Pi / 2, Pi / 2);
        Camera camera({between(-9000, 9000), 0, between(0, 12000)}, between(-Pi, Pi), pitch, between(-Pi, Pi));
        camera.width = between(0.2f, 1.5f);
        camera.height = between(0.2f, 1.5f);
        CloudGeometryHelper geometry;
        geometry.Initialize(32, 40000);
        // Keeps the true earth radius, which the height below is calculated with.
        geometry.SetAdjustCurvature(false);
        camera.Show(geometry, cloud);

        for (Slice* slice : geometry.GetSlices())
        {
            geometry.MakeLayerGeometry(&cloud, slice);
            // Width and height are tangents, so up to that much of the sideways and upward vectors
            // can be added to the view without leaving the picture.
            const Vector3 across = between(-1, 1) * camera.width * (camera.up ^ camera.view);
            Vector3 ray = camera.view + across + between(-1, 1) * camera.height * camera.up;
            ray.Normalize();

            // A band's straight edges bulge towards the poles by up to 0.006 in the sine.
            const float distance = slice->distance;
            // Adds the drop of the earth to the height along the straight ray, which gives the
            // height above the curved ground.
            const float height = camera.position.z + ray.z * distance + distance * distance / (2 * EarthRadius);
            // The layer's middle is at 6000 m and its edges 3100 m from it. The margin leaves out
            // rays too near an edge to be sure of: at 20 km that is 200 m.
            if (std::abs(height - 6000) > 3100 - 0.01f * distance)
                continue;
            ++tested;
            EXPECT_TRUE(Hits(geometry, camera.position, ray)) << "trial " << trial << ", " << distance << " m";
        }
    }
    // Many rays are skipped above, so this makes sure that enough were tested for the result to
    // mean something.
    EXPECT_GT(tested, 300);
}

TEST(CloudGeometry, KeepsToTheAzimuthsInView)
{
    // 18 azimuths are 20 degrees apart, and the view is 77 degrees wide.
    const struct
    {
        float heading, pitch;
        bool unlimited;
        unsigned first, last;
    } cases[] = {{Pi / 2, 0, false, 2, 7},  {Pi, 0, false, 7, 11},      {-Pi, 0, false, 7, 11}, {0, 0, false, 16, 20},
                 {0, Pi / 2, false, 0, 18}, {1, -Pi / 2, false, 0, 18}, {1, 0, true, 0, 18}};
    const BoxCloud cloud;
    for (const auto& c : cases)
    {
        CloudGeometryHelper geometry;
        geometry.SetNoFrustumLimit(c.unlimited);
        Camera(Zero, c.heading, c.pitch).Show(geometry, cloud);
        unsigned grid[4];
        geometry.GetCurrentGrid(grid[0], grid[1], grid[2], grid[3]);
        EXPECT_THAT(grid, ElementsAre(0, 0, c.first, c.last)) << c.heading << ", " << c.pitch;
    }
}

TEST(CloudGeometry, CutsASliceToTheLayerAndTheHorizon)
{
    // 20 bands put the rings 0.1 apart in the sine. The layer lies from 2900 m to 9100 m.
    const struct
    {
        const char* what;
        float height, distance;
        bool lowerBase, uncutTop;
        std::vector<int> rings;
    } cases[] = {
        {"from below", 10, 20000, false, false, {11, 15}},
        {"an open top", 10, 20000, false, true, {11, 20}},
        {"a lower base", 10, 20000, true, false, {9, 15}},
        {"inside", 6000, 1000, false, false, {0, 20}},
        {"from above", 12000, 4000, false, false, {0, 3}},
        {"too near", 10, 2000, false, false, {}},
        {"sunk below the horizon", 10, 400000, false, false, {}},
        {"below sea level, with no horizon", -10, 400000, false, false, {9, 10}},
    };
    const BoxCloud cloud;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CloudGeometryHelper geometry;
        geometry.SetGrid(20, 4);
        geometry.SetNoFrustumLimit(true);
        geometry.SetAdjustCurvature(false);
        geometry.SetManualLayers(true);
        geometry.SetManualSlice(0, c.distance, 1);
        geometry.Update({0, 0, c.height}, Zero, East, Up, 0, false);
        geometry.MakeGeometry(&cloud, c.lowerBase, 0, c.uncutTop);
        Slice* slice = geometry.GetSlices().at(0);
        geometry.MakeLayerGeometry(&cloud, slice);
        // A slice too near to reach the layer is not counted as active. The one sunk below the
        // horizon still is, although it has no vertices.
        EXPECT_EQ(geometry.GetNumActiveLayers(), c.distance == 2000 ? 0u : 1u);

        const std::vector<Vertex>& vertices = geometry.GetVertices();
        ASSERT_EQ(vertices.empty(), c.rings.empty());
        if (vertices.empty())
            continue;
        // The vertices are listed ring by ring, so the first and the last one show the whole
        // range.
        EXPECT_THAT(c.rings, ElementsAre(vertices.front().ringIndex, vertices.back().ringIndex));
        EXPECT_THAT(c.rings, ElementsAre(slice->firstRing, slice->lastRing));
        // One strip fills the band between two neighbouring rings, so there is one fewer than
        // there are rings.
        ASSERT_EQ(slice->quadStrips.size(), static_cast<std::size_t>(c.rings[1] - c.rings[0]));

        // Each strip begins at the vertex where the one before it ended.
        const std::vector<int>& indices = geometry.GetQuadStripIndices();
        std::size_t taken = 0;
        for (const int strip : slice->quadStrips)
        {
            EXPECT_TRUE(taken == 0 || indices.at(taken) == indices.at(taken - 1));
            taken += geometry.GetQuadStrips().at(strip).indexCount;
        }
        EXPECT_EQ(taken, indices.size());

        // Noted before the sphere's vertices are made. The same places in the index list must then
        // name the slice's first and last vertex.
        const std::size_t firstIndex = slice->firstIndex, lastIndex = slice->lastIndex;
        geometry.GenerateSphereVertices();
        EXPECT_EQ(indices.at(firstIndex), static_cast<int>(slice->firstVertex));
        EXPECT_EQ(indices.at(lastIndex), static_cast<int>(slice->lastVertex));
    }
}

template <class Geometry>
void ExpectSliceCoordinates(bool yVertical)
{
    const BoxCloud cloud;
    // Swaps the two axes, which is its own inverse. The same function serves to hand positions to
    // the helper and to read them back with z upwards.
    const auto swap = [&](const Vector3& v) { return yVertical ? Vector3(v.x, v.z, v.y) : v; };
    const Vector3 at(1000, -2000, 4000), wind(300, 700, 0);
    Camera camera(swap(at));
    // The constructor builds a camera with z upwards, so both directions are replaced to suit the
    // axes under test.
    camera.view = swap(East);
    camera.up = swap(Up);

    Geometry geometry;
    geometry.SetYVertical(yVertical);
    geometry.SetAdjustCurvature(false);
    geometry.SetManualLayers(true);
    geometry.Initialize(24, 100000);
    geometry.SetGrid(24, 12);
    geometry.SetManualSlice(0, 30000, 1);
    camera.Show(geometry, cloud, swap(wind));
    Slice* slice = geometry.GetSlices().front();
    geometry.MakeLayerGeometry(&cloud, slice);
    // A copy, because UpdateLayerGeometry leaves a different set of vertices in the helper: the
    // full sphere of unit radius, found by ring and azimuth.
    const std::vector<Vertex> band = geometry.GetVertices();
    ASSERT_FALSE(band.empty());

    geometry.UpdateLayerGeometry(&cloud, slice);
    for (const Vertex& vertex : band)
    {
        const Vector3 point = swap(PositionOf(vertex));
        EXPECT_NEAR((point - at).Magnitude(), 30000, 0.1f);
        // Measured from the corner of the box after the wind has been taken off. A point 30 km due
        // east, at x = 31000, has (31000 - 300 + 20000) / 40000 = 1.2675, so a coordinate may pass
        // 1.
        EXPECT_NEAR(vertex.cloudU, (point.x - 300 + 20000) / 40000, 1e-5f);
        EXPECT_NEAR(vertex.cloudV, (point.y - 700 + 10000) / 20000, 1e-5f);
        EXPECT_NEAR(vertex.cloudW, (point.z - 2000 + 70.53f) / 8000, 1e-5f) << "the earth sinks 70.53 m in 30 km";

        const Vertex& onSphere = geometry.GetVertices().at(vertex.ringIndex * 12 + vertex.azimuthIndex);
        // Scaled by the slice's distance and moved to the camera, the vertex on the sphere must
        // land on the slice's own vertex.
        EXPECT_LT((30000 * swap(PositionOf(onSphere)) + at - point).Magnitude(), 0.1f);
        EXPECT_EQ(onSphere.cloudW, vertex.cloudW);
        EXPECT_EQ(onSphere.noiseU, vertex.noiseU);
    }
}

TEST(CloudGeometry, SliceVerticesKnowTheirPlaceInTheCloud)
{
    for (const bool yVertical : {false, true})
    {
        ExpectSliceCoordinates<CloudGeometryHelper>(yVertical);
        ExpectSliceCoordinates<Cloud2DGeometryHelper>(yVertical);
    }
}

TEST(CloudGeometry, ColoursVerticesByTheirElevationDistanceAndAngleToTheLight)
{
    const BoxCloud cloud;
    const EchoSky air;
    const EchoTable table;
    const Camera camera({0, 0, 1000}, 2, 0.5f);
    CloudGeometryHelper geometry;
    geometry.Initialize(16, 40000);
    camera.Show(geometry, cloud);

    for (const bool sliceDepth : {false, true})
    {
        geometry.CalcInscatterFactors(&cloud, &air, &table, sliceDepth);
        // Without a sky this call must leave the inscatter of the one before as it is. It is given
        // the opposite flag, so overwriting would show in the km expected below.
        geometry.CalcInscatterFactors(&cloud, nullptr, &table, !sliceDepth);
        for (Slice* slice : geometry.GetSlices())
        {
            geometry.MakeLayerGeometry(&cloud, slice);
            for (const Vertex& vertex : geometry.GetVertices())
            {
                const Vector3 direction = (PositionOf(vertex) - camera.position) / slice->distance;
                // The helper asks a little above the true direction, by 0.01 in the sine. The
                // limit keeps the arc sine defined near the zenith, where the sum would exceed 1.
                const float elevation = std::asin(std::min(direction.z + 0.01f, 1.f));
                // The flag exchanges distance for depth in the inscatter only. The loss below is
                // expected for the full distance either way.
                const float km = (sliceDepth ? slice->depth : slice->distance) / 1000;
                const float cosine = direction * Vector3(air.GetDirectionToLight());
                ExpectColour(geometry.GetLoss(slice, vertex), {elevation, slice->distance / 1000, 1, 0});
                // The table's elevation, km, 2 and km, multiplied by the sky's cosine, 40, 1 and
                // 1.
                ExpectColour(geometry.GetInscatter(slice, vertex, nullptr, nullptr),
                             {elevation * cosine, km * 40, 2, km});
            }
        }
    }

    Slice* slice = geometry.GetSlices().front();
    geometry.MakeLayerGeometry(&cloud, slice);
    const Vertex vertex = geometry.GetVertices().at(0);
    const float elevation = std::asin((vertex.z - 1000) / slice->distance + 0.01f);
    // With no table given, the helper has to ask the sky itself, so its own answer is the
    // reference here.
    const float4 loss = air.GetIsotropicColourLossFactor(1, elevation, slice->distance / 1000, false, 0);
    geometry.EnablePrecalculatedGamma(2);
    geometry.CalcInscatterFactors(&cloud, &air, nullptr, false);
    // The gamma applies to the three colours and leaves the fourth component alone.
    ExpectColour(geometry.GetLoss(slice, vertex),
                 {std::pow(loss.x, 0.45f), std::pow(loss.y, 0.45f), std::pow(loss.z, 0.45f), loss.w});
}

TEST(CloudGeometry, ManualSlicesAreListedByDistanceAndACopyHasItsOwn)
{
    const BoxCloud cloud;
    auto geometry = std::make_unique<CloudGeometryHelper>();
    geometry->Initialize(4, 20000);
    {
        const test::CapturedOutput errors(std::cerr);
        geometry->SetManualSlice(0, 1, 1);
        EXPECT_EQ(errors.GetText(), "SetManualSlice called for non-manual cloud geometry.\n");
    }
    geometry->SetManualLayers(true);
    // Of the four calls two have an effect on the list. The slice at 5000 m has a fade of 0 and is
    // not shown, and index 4 lies past the end of the four slices made by Initialize and is
    // ignored.
    geometry->SetManualSlice(0, 1000, 1);
    geometry->SetManualSlice(1, 5000, 0);
    geometry->SetManualSlice(2, 6200, 0.5f);
    geometry->SetManualSlice(4, 9000, 1);
    Camera({500, 0, 6000}).Show(*geometry, cloud);

    const CloudGeometryHelper copy(*geometry);
    // Destroys the original before the copy is read, so slices shared between the two would be
    // dangling pointers here.
    geometry.reset();
    EXPECT_THAT(Distances(copy), ElementsAre(6200, 1000));

    // The near slice lies in cloud from pole to pole, the far one within 30 degrees of the horizontal.
    EXPECT_NEAR(copy.GetCoverage(&cloud), 2 * Pi * (Pi + Pi / 3), 1e-3f);
    ExpectColour(copy.GetFractalScales(&cloud), {0.005f, 0.01f, 0.025f, 0});
}

TEST(CloudGeometry, FitsTheEarthToTheCloudDistance)
{
    // The fitted radius lets a layer at the given height sink to the camera's level at 320 km:
    // (320000² - 20000²) / (2 * 20000) = 2550000. At 2000 m the formula gives more than the true
    // radius, which then applies. A set radius of 0 asks for the fitted one even without
    // adjustment. Height 0 would divide by zero and gets the upper limit of 1e9; 400 km exceeds
    // the distance, makes the formula negative, and gets the lower limit of 100.
    const struct
    {
        float setRadius;
        bool adjust;
        float height, radius;
    } cases[] = {{EarthRadius, true, 20000, 2550000},
                 {EarthRadius, true, 2000, EarthRadius},
                 {EarthRadius, false, 20000, EarthRadius},
                 {0, false, 20000, 2550000},
                 {0, true, 0, 1e9f},
                 {EarthRadius, true, 400000, 100}};
    Cloud2DGeometryHelper geometry;
    geometry.Initialize(6, 320000);
    for (const auto& c : cases)
    {
        geometry.SetEffectiveEarthRadius(c.setRadius);
        geometry.SetAdjustCurvature(c.adjust);
        EXPECT_FLOAT_EQ(geometry.GetEffectiveEarthRadius(c.height), c.radius) << c.height;
    }

    EXPECT_NEAR(geometry.GetVerticalShiftDueToCurvature(320000, 20000), -20000, 0.1f) << "down to the horizon";
    geometry.SetCurvedEarth(false);
    EXPECT_EQ(geometry.GetVerticalShiftDueToCurvature(320000, 20000), 0);

    // From 100 m the horizon is 35.7 km away, and 19 minutes of arc down.
    geometry.Update({0, 0, 100}, Zero, East, Up, 0, false);
    EXPECT_NEAR(geometry.GetHorizonDistance(), 35716, 1);
    EXPECT_NEAR(geometry.GetHorizonElevation(), -0.0056f, 1e-6f);
    // From below sea level there is no horizon to look down to, and the elevation is 0 instead of
    // the root of a negative number.
    geometry.Update({0, 0, -100}, Zero, East, Up, 0, false);
    EXPECT_EQ(geometry.GetHorizonElevation(), 0);
}

TEST(Cloud2DGeometry, IsAClosedSheetOnASphereOverTheCamera)
{
    const BoxCloud cloud(20000);
    Cloud2DGeometryHelper geometry;
    geometry.SetYVertical(true);
    geometry.Initialize(6, 320000);
    geometry.SetGrid(6, 9);
    geometry.Set2DNoiseTexturing(Pi / 2, 2);
    Camera({1000, 50, -3000}).Show(geometry, cloud, {400, 0, 600});

    const std::vector<Vertex>& vertices = geometry.GetVertices();
    // Seven rings of nine vertices each, ring 0 being nine times the same point above the camera.
    ASSERT_EQ(vertices.size(), 63u);
    for (int i = 0; i < 54; ++i)
    {
        const Vertex& vertex = vertices[i];
        EXPECT_EQ(vertex.ringIndex * 9 + vertex.azimuthIndex, i);
        // The division drops the remainder on purpose: vertex 13 is on ring 1, at 53333 m, and is
        // number 4 on it, at a bearing of 160 degrees. Bearing 0 points along z.
        const float radius = 320000.f * (i / 9) / 6, bearing = 2 * Pi * (i % 9) / 9;
        EXPECT_NEAR(vertex.x, 1000 + radius * std::sin(bearing), 0.5f);
        EXPECT_NEAR(vertex.z, -3000 + radius * std::cos(bearing), 0.5f);
        // The sheet lies on a sphere of the fitted radius plus the cloud base, 2550000 + 20000,
        // centred straight below the camera. In double, because a float is only good to a quarter
        // of a metre at this size.
        EXPECT_NEAR(std::hypot(double{radius}, vertex.y + 2550000.0), 2570000, 0.5);

        // Both are measured from the corner of the box, with the wind taken off. The quarter turn
        // of the noise makes u follow north and v follow minus east, and the 2 halves the one and
        // doubles the other.
        const float east = vertex.x - 400 + 20000, north = vertex.z - 600 + 10000;
        ExpectColour({vertex.cloudU, vertex.cloudV, vertex.noiseU, vertex.noiseV},
                     {east / 40000, north / 20000, north / 5000 / 2, -east / 5000 * 2});
    }

    // Seen from above, the strips' triangles add up to the outer ring's nonagon.
    const std::vector<int>& indices = geometry.GetQuadStripIndices();
    double area = 0;
    std::size_t first = 0;
    for (const Cloud2DGeometryHelper::QuadStrip& strip : geometry.GetQuadStrips())
    {
        for (std::size_t i = first + 2; i < first + strip.indexCount; ++i)
        {
            const auto corner = [&](std::size_t back) { return PositionOf(vertices.at(indices.at(i - back))); };
            // The vertical part of the cross product is twice the triangle's area on the ground
            // plan. Gaps in the sheet would make the sum too small, and overlaps too large.
            area += std::abs(((corner(1) - corner(0)) ^ (corner(2) - corner(0))).y) / 2;
        }
        // The second index of a strip lies on its outer edge.
        EXPECT_FLOAT_EQ(std::tan(strip.outerElevation) * strip.outerDistance, vertices[indices[first + 1]].y);
        first += strip.indexCount;
    }
    EXPECT_EQ(first, indices.size());
    // A nonagon of radius r consists of nine triangles of r * r * sin(40 degrees) / 2. The
    // outermost ring drawn is number 5 of 6.
    EXPECT_NEAR(area / (4.5 * std::sin(2 * Pi / 9) * std::pow(320000. * 5 / 6, 2)), 1, 1e-5);
}

TEST(Cloud2DGeometry, ColoursVerticesAlsoWhenLayersOutnumberTheGridsRings)
{
    const BoxCloud cloud(20000);
    const EchoSky air;
    const EchoTable table;
    const Camera camera({1000, 0, 2000});
    Cloud2DGeometryHelper geometry;
    geometry.Initialize(6, 320000);
    geometry.SetGrid(1, 18); // as it is already
    // Read before any geometry exists, so that the growth checked below includes what the colours
    // need.
    const unsigned bytes = geometry.GetMemoryUsage();
    camera.Show(geometry, cloud);
    geometry.CalcInscatterFactors(&cloud, &air, &table, false);
    EXPECT_GT(geometry.GetMemoryUsage(), bytes);

    // Goes by the indices and not by the vertices, so it checks the colours of exactly those that
    // are drawn.
    for (const int index : geometry.GetQuadStripIndices())
    {
        const Vertex& vertex = geometry.GetVertices()[index];
        const Vector3 way = (PositionOf(vertex) - camera.position) / 1000;
        const float km = way.Magnitude(), groundKm = std::hypot(way.x, way.y);
        // Takes height and ground distance separately, so the vertex straight overhead, with a
        // ground distance of 0, gives Pi / 2 and no division by zero.
        const float elevation = std::atan2(way.z, groundKm);
        const float cosine = way * Vector3(air.GetDirectionToLight()) / km;
        ExpectColour(geometry.GetLoss(nullptr, vertex), {elevation, km, 1, 0});
        // Read as products again: here the sky was asked with the distance along the ground and
        // with 2, where the slices had 40 and 1.
        ExpectColour(geometry.GetInscatter(nullptr, vertex, nullptr, nullptr),
                     {elevation * cosine, km * groundKm, 4, km});
    }

    unsigned rings = 0, azimuths = 0;
    geometry.SetGrid(5, 9);
    geometry.GetGrid(rings, azimuths);
    // A grid with fewer rings than layers is raised to the number of layers, while the azimuths
    // are taken as given.
    EXPECT_EQ(rings, 6u) << "the layer count";
    EXPECT_EQ(azimuths, 9u);

    geometry.SetManualLayers(true);
    geometry.ClearRealtimeSequences();
    EXPECT_EQ(geometry.GetCoverage(&cloud), 0);
}

TEST(Cloud2DGeometry, CountsMotionAlongTheViewFromTheSecondUpdate)
{
    Cloud2DGeometryHelper geometry;
    geometry.Initialize(6, 320000);
    geometry.Update({500, 0, 0}, Zero, East, Up, 0, false);
    geometry.Update({600, 70, 0}, {30, 0, 0}, East, Up, 0, false);
    // The first update only sets the starting point, so its 500 m do not count. Then the camera
    // moves 100 m along the view and the wind 30 m, which leaves 70. The 70 m sideways have no
    // part in it.
    EXPECT_EQ(geometry.GetOffset(), 70);
}

} // namespace
