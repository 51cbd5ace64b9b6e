/*
 * Fills lookup tables and display images by asking a sky, or a source of optical lengths, for
 * values and handing them to a TexelWriter, which puts them into the caller's memory in the chosen
 * form. The functions that take a start and a count cut these to the table with Range. All of
 * those but the sunlight table, which asks the sky directly, then go through RayQuery, which
 * marches along a ray once for all its distances where the sky allows it. The remaining functions
 * write their whole table.
 */
#include "Sky/TextureGenerator.h"

#include "Sky/FloatBits.h"
#include "Sky/Sky.h"
#include "Sky/SkyMarch.h"
#include "Sky/TexelWriter.h"

#include <limits>
#include <optional>

namespace orvel::sky::TextureGenerator
{

namespace
{

/// The texels that a start and a count select in a table.
struct Range
{
    // Clamping the start first keeps `size - begin` from wrapping below zero. With size 10, start
    // 6 and count 0 give 6 to 10, and start 12 gives the empty range 10 to 10.
    Range(unsigned start, unsigned count, unsigned size)
        : begin(std::min(start, size)), end(begin + std::min(count == 0 ? size : count, size - begin))
    {
    }

    // Must stay declared before `end`: members are initialised in order of declaration, and the
    // initialiser of `end` reads `begin`.
    unsigned begin;
    unsigned end;
};

TexelWriter ImageWriter(void* target, ColourFormat format, bool floatOutput)
{
    return {target, format, floatOutput ? TexelWriter::FourFloats : TexelWriter::FourBytes};
}

/// Rows run from straight up to straight down.
float ElevationSineOfRow(unsigned row, unsigned rows)
{
    return 1 - 2 * StepShare(row, rows);
}

// Leaves w as it was, unlike a plain product with the brightness, which scales all four
// components.
float4 Brighten(const float4& colour, float brightness)
{
    return WithW(colour * brightness, colour.w);
}

/// Answers a whole row of a table at a time: by one march if the sky allows it, and otherwise query by query.
class RayQuery
{
public:
    enum Quantity
    {
        Loss,
        Inscatter
    };

    RayQuery(const SkyInterface& sky, Quantity quantity, bool earthTest)
        : m_sky(sky), m_quantity(quantity), m_earthTest(earthTest)
    {
        // The march is set up once and serves every later Evaluate. A null answer leaves `m_march`
        // empty, which is what selects the slower path there.
        if (const Sky* marched = SkyMarch::AsMarchedSky(sky))
            m_march.emplace(*marched, earthTest, 0);
    }

    // Writes one result for each of the ray's distances, so `results` needs room for `ray.count`
    // values.
    void Evaluate(const SkyMarch::Ray& ray, float4* results)
    {
        if (!m_march)
            std::transform(ray.distancesKm, ray.distancesKm + ray.count, results,
                           [&](float km) { return Ask(ray, km); });
        else if (m_quantity == Loss)
            m_march->GetLoss(ray, results);
        else
            m_march->GetInscatter(ray, results);
    }

    // Asks for a ray with a single distance, BeyondTheAirKm. The sine also moves the viewer: at
    // altitude 1 km with a slope of 0.5 km, a ray straight down starts at 0.5 km and one straight
    // up at 1.5 km.
    float4 EvaluateToSpace(float elevationSine, float altitudeKm, float altitudeSlopeKm)
    {
        float4 result;
        Evaluate({altitudeKm + altitudeSlopeKm * elevationSine, ArcSine(elevationSine), &BeyondTheAirKm, 1}, &result);
        return result;
    }

private:
    float4 Ask(const SkyMarch::Ray& ray, float distanceKm) const
    {
        if (m_quantity == Loss)
            return m_sky.GetIsotropicColourLossFactor(ray.altitudeKm, ray.elevation, distanceKm, m_earthTest, 0);
        return m_sky.GetIsotropicInscatterFactor(ray.altitudeKm, ray.elevation, distanceKm, m_earthTest, 0);
    }

    // Held by reference, also in copies of the query, so the sky must outlive them.
    const SkyInterface& m_sky;
    Quantity m_quantity;
    bool m_earthTest;
    std::optional<SkyMarch> m_march;
};

// Works through the range in pieces that each stay within one row, because a row shares one
// elevation and so one ray. A width of 0 comes with an empty range, so the loop never divides by
// it.
void FillFadeTable(const TexelWriter& writer, RayQuery query, unsigned height, unsigned width, float altitudeKm,
                   float maxDistanceKm, Range range)
{
    std::vector<float> distancesKm(width);
    for (unsigned column = 0; column < width; ++column)
        distancesKm[column] = StepShare(column, width) * maxDistanceKm;

    std::vector<float4> values(width);
    for (unsigned next = range.begin; next < range.end;)
    {
        const unsigned column = next % width;
        // The first and the last piece may be parts of a row. With width 4 and the range 6 to 11,
        // the pieces are 2 texels from column 2 and then 3 texels from column 0.
        const unsigned count = std::min(width - column, range.end - next);
        // The distances start at the piece's first column, but the results start at `values[0]`.
        // The row is worked out here, before the writes below move `next` on.
        query.Evaluate({altitudeKm, ArcSine(ElevationSineOfRow(next / width, height)), &distancesKm[column], count},
                       values.data());
        for (unsigned i = 0; i < count; ++i)
            writer.Write(next++, values[i]);
    }
}

/// The part of the sun's disc that shows, taken to grow linearly as its centre rises through the horizon.
float SunVisibility(float aboveHorizon, float sunRadius)
{
    // With the centre one radius above the horizon this gives 1, on the horizon 1 - 1/2 = 0.5, and
    // one radius below it 1 - 2/2 = 0. PositivePart holds it at 0 further down.
    return aboveHorizon >= sunRadius ? 1 : PositivePart(1 - (sunRadius - aboveHorizon) / (2 * sunRadius));
}

/// The images measure their azimuth from north towards west.
float4 ImageDirection(float azimuth, float elevation)
{
    // Since x points east and y north, an azimuth of a quarter turn at elevation 0 gives x = -1,
    // which is west.
    return {-std::sin(azimuth) * std::cos(elevation), std::cos(azimuth) * std::cos(elevation), std::sin(elevation), 0};
}

float4 Desaturate(const float4& colour, float greyness)
{
    // The weights add up to 1, so a colour that is already grey keeps its brightness. The dot
    // product leaves w out.
    constexpr float4 Luminance = {0.27f, 0.67f, 0.06f, 0};
    const float grey = float4::dot(colour, Luminance);
    return Blend(colour, {grey, grey, grey, 0}, greyness);
}

/// One pass in place, so each texel sees its predecessor already blurred. The ends are mirrored.
void Blur(std::vector<float4>& colours, const std::vector<float>& weights)
{
    const std::size_t size = colours.size();
    // A single colour has no neighbour to mirror, and both index 1 and `size - 2` would lie
    // outside the vector.
    if (size < 2)
        return;
    for (std::size_t i = 0; i < size; ++i)
    {
        // At either end the one neighbour stands in for both sides, so its weight counts twice.
        // The first weight from Make1DSkyImage is 0, so that texel takes its neighbour's colour
        // entirely.
        const std::size_t before = i > 0 ? i - 1 : 1;
        const std::size_t after = i + 1 < size ? i + 1 : size - 2;
        colours[i] = (weights[before] * colours[before] + weights[i] * colours[i] + weights[after] * colours[after]) /
                     (weights[before] + weights[i] + weights[after]);
    }
}

} // namespace

unsigned Get1DSkyChecksum(const SkyInterface* sky, float x)
{
    // The bits are added, not the value, so even 0 and -0 give different sums.
    return sky->GetAtmosphericPropertiesChecksum() + FloatBits(x);
}

bool Make1DSkyTexture(const SkyInterface* sky, unsigned size, void* target, ColourFormat format, float brightness,
                      float altitudeKm, unsigned start, unsigned count, unsigned texelBytes, float altitudeSlopeKm,
                      bool earthTest, bool)
{
    const TexelWriter writer(target, format, texelBytes);
    const Range range(start, count, size);
    RayQuery query(*sky, RayQuery::Inscatter, earthTest);
    // Every texel has its own elevation, so each needs its own ray; only the query's setup is
    // shared.
    for (unsigned i = range.begin; i < range.end; ++i)
        writer.Write(
            i, Brighten(query.EvaluateToSpace(ElevationSineOfRow(i, size), altitudeKm, altitudeSlopeKm), brightness));
    return true;
}

bool Make2DLossTexture(const SkyInterface* sky, unsigned height, unsigned width, void* target, ColourFormat format,
                       float altitudeKm, float maxDistanceKm, unsigned start, unsigned count, unsigned texelBytes, bool)
{
    // The false switches the earth test off for the loss, whatever the caller's last flag says.
    FillFadeTable({target, format, texelBytes}, {*sky, RayQuery::Loss, false}, height, width, altitudeKm, maxDistanceKm,
                  {start, count, height * width});
    return true;
}

bool Make2DInscatterTexture(const SkyInterface* sky, unsigned height, unsigned width, void* target, ColourFormat format,
                            float altitudeKm, float maxDistanceKm, unsigned start, unsigned count, unsigned texelBytes,
                            bool earthTest, bool)
{
    FillFadeTable({target, format, texelBytes}, {*sky, RayQuery::Inscatter, earthTest}, height, width, altitudeKm,
                  maxDistanceKm, {start, count, height * width});
    return true;
}

bool Make2DSkyLookupTexture(const OpticalLengthInterface* lengths, float planetRadiusKm, float sunRadiusArcMinutes,
                            unsigned altitudes, unsigned elevations, void* target, ColourFormat format,
                            bool floatOutput, bool scaleLengths, float maxAltitudeKm, bool halfOutput)
{
    if (!lengths)
        return false;

    // 180 degrees of 60 minutes each. A radius of 16 minutes becomes about 0.00465 radians.
    constexpr float ArcMinutesPerHalfTurn = 10800;
    constexpr float LargestByte = 255;
    const float sunRadius = sunRadiusArcMinutes * Pi / ArcMinutesPerHalfTurn;
    const float lengthScale = scaleLengths ? 0.5f : 1;
    // The components match `entry` below: air, visibility, haze, ozone. For bytes only the
    // visibility is stretched to 255, as the writer's own scale is 1 here; the haze is never
    // halved. For floats `scaleLengths` has no effect.
    const float4 scale = floatOutput ? float4(1, 1, 1, 1) : float4(lengthScale, LargestByte, 1, lengthScale);
    const TexelWriter::Form floatForm = halfOutput ? TexelWriter::FourHalves : TexelWriter::FourFloats;
    const TexelWriter writer(target, format, floatOutput ? floatForm : TexelWriter::FourBytes, {LargestByte, 1});

    for (unsigned row = 0; row < altitudes; ++row)
    {
        const float altitudeKm = StepShare(row, altitudes) * maxAltitudeKm;
        // The horizon sinks as the viewer rises: it is at 0 on the ground, and at about -0.056
        // radians from 10 km up on a planet of 6378 km radius.
        const float horizon = -ArcCosine(planetRadiusKm / (planetRadiusKm + altitudeKm));
        for (unsigned column = 0; column < elevations; ++column)
        {
            // Columns step evenly in the angle itself, not in its sine as the rows of the fade
            // tables do.
            const float elevation = (2 * StepShare(column, elevations) - 1) * HalfPi;
            const float air = lengths->GetOpticalLength(elevation, altitudeKm);
            const float ozone = lengths->GetOzoneOpticalLength(elevation, altitudeKm);
            const float haze = lengths->GetHazeFactorOpticalLength(elevation, altitudeKm);
            const float4 entry(air, SunVisibility(elevation - horizon, sunRadius), haze, ozone);
            writer.Write(row * elevations + column, entry * scale);
        }
    }
    return true;
}

bool Make1DDensityImage(const Sky* sky, int size, void* target, ColourFormat format, bool floatOutput)
{
    if (!sky)
        return false;

    const TexelWriter writer = ImageWriter(target, format, floatOutput);
    // As bytes, w becomes 255, which makes the image opaque.
    const float w = floatOutput ? 0 : 1;
    for (int i = 0; i < size - 1; ++i)
    {
        // Divides by `size`, not `size - 1`: with 4 texels the samples lie at 0, 1/4 and 1/2 of
        // the thickness, and the last texel is written apart as zeros.
        const float km = sky->GetAtmosphereThickness() * static_cast<float>(i) / static_cast<float>(size);
        writer.Write(
            i, {sky->GetDensityFactorAtAltitude(km), sky->GetOzoneAtAltitude(km), sky->GetHazeFactorAtAltitude(km), w});
    }
    // Without this check a size of 0 would write to index -1.
    if (size > 0)
        writer.Write(size - 1, {0, 0, 0, w});
    return true;
}

bool Make1DSkyImage(const SkyInterface* sky, int size, void* target, float4& average, float brightness, float greyness,
                    int blurPasses, ColourFormat format, bool floatOutput, float altitudeKm)
{
    if (!sky)
        return false;

    const float azimuth = sky->GetAzimuthToSunRadians() + HalfPi;
    std::vector<float4> colours;
    std::vector<float> weights;
    float4 sum(0, 0, 0, 0);
    float weightSum = 0;
    for (int i = 0; i < size; ++i)
    {
        // With size 4 the sines are -1, -0.5, 0 and 0.5, so the strip stops one step short of
        // straight up.
        const float sine = 2 * static_cast<float>(i) / static_cast<float>(size) - 1;
        const float4 colour = sky->GetSkyColour(ImageDirection(azimuth, ArcSine(sine)), altitudeKm);
        colours.push_back(Desaturate(colour, greyness) * brightness);
        // This is the cosine of the elevation, so colours near the horizon count most in both the
        // average and the blur.
        weights.push_back(std::sqrt(1 - sine * sine));
        sum += weights.back() * colours.back();
        weightSum += weights.back();
    }
    // The weights add up to 0 for an empty strip and for a single texel, which looks straight
    // down. The sum is then 0 as well and is used undivided. The caller's w is kept.
    average = WithW(weightSum > 0 ? sum / weightSum : sum, average.w);

    for (int pass = 0; pass < blurPasses; ++pass)
        Blur(colours, weights);

    const TexelWriter writer = ImageWriter(target, format, floatOutput);
    // The w that Desaturate and the brightness have changed is replaced by 1 here.
    for (std::size_t i = 0; i < colours.size(); ++i)
        writer.Write(i, WithW(colours[i], 1));
    return true;
}

bool Make2DSkyImage(const SkyInterface* sky, unsigned rows, unsigned columns, void* target, ColourFormat format,
                    float brightness, bool floatOutput, float altitudeKm)
{
    const TexelWriter writer = ImageWriter(target, format, floatOutput);
    for (unsigned row = 0; row < rows; ++row)
    {
        const float elevation = ArcSine(ElevationSineOfRow(row, rows));
        for (unsigned column = 0; column < columns; ++column)
        {
            // The last column ends one step short of a full turn, so the image joins up with its
            // first column without repeating it.
            const float azimuth = static_cast<float>(column) / static_cast<float>(columns) * TwoPi;
            writer.Write(row * columns + column,
                         sky->GetSkyColour(ImageDirection(azimuth, elevation), altitudeKm) * brightness);
        }
    }
    return true;
}

bool Make2DFastSky(const SkyInterface* sky, unsigned rows, unsigned rowLength, void* target, ColourFormat format,
                   float brightness, float altitudeKm, unsigned start, unsigned count, bool, unsigned texelBytes,
                   float altitudeSlopeKm)
{
    const TexelWriter writer(target, format, texelBytes);
    const Range range(start, count, rows * rowLength);
    RayQuery query(*sky, RayQuery::Inscatter, true);
    float4 light(0, 0, 0, 0);
    for (unsigned i = range.begin; i < range.end; ++i)
    {
        // One query serves a whole row. The test for the range's first texel is needed when it
        // starts inside a row: with rows of 8 and the range 5 to 15, the queries come at 5 and 8.
        if (i == range.begin || i % rowLength == 0)
            light = query.EvaluateToSpace(ElevationSineOfRow(i / rowLength, rows), altitudeKm, altitudeSlopeKm);
        writer.Write(i, light * brightness);
    }
    return true;
}

bool Make1DSunlightTexture(const SkyInterface* sky, const std::vector<float>& altitudesKm, void* target,
                           ColourFormat format, float brightness, unsigned start, unsigned count, unsigned texelBytes)
{
    // An infinite limit turns off the cap on bytes while the scale stays that of the unit range.
    constexpr TexelWriter::ByteRange Uncapped = {std::numeric_limits<float>::infinity(), TexelWriter::UnitRange.scale};
    const TexelWriter writer(target, format, texelBytes, Uncapped);
    const Range range(start, count, static_cast<unsigned>(altitudesKm.size()));
    for (unsigned i = range.begin; i < range.end; ++i)
        writer.Write(i, Brighten(sky->GetLocalIrradiance(altitudesKm[i]), brightness));
    return true;
}

} // namespace orvel::sky::TextureGenerator
