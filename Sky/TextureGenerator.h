/// Evaluates a sky over a grid, and writes the results as texels into the caller's memory.
///
/// `texelBytes` selects the form of a texel: 16 is four floats, 12 three floats, 8 four half floats, 6 three half
/// floats, and 4 four bytes in which 255 stands for 1. Any other size throws BadParameter before anything is written.
/// `floatOutput` selects four floats in place of four bytes.
///
/// `start` and `count` select a range of the table, cut off at its end; a count of 0 means as many as there are.
/// `target` is always the address of the table's texel 0. No function uses threads, whatever `useTbb` says.
#pragma once

#include "Sky/OpticalLengthInterface.h"
#include "Sky/SkyInterface.h"

#include <exception>
#include <vector>

namespace orvel::sky
{
class Sky;
}

namespace orvel::sky::TextureGenerator
{

enum ColourFormat
{
    RGBA = 0,
    BGRA = 1 ///< the first and the third component change places
};

class ORVEL_API BadParameter : public std::exception
{
public:
    const char* what() const noexcept override { return "A texel has 4, 6, 8, 12 or 16 bytes."; }
};

/// The bits of the nearest IEEE 754 half float. A tie goes to the even neighbour until a function of this namespace
/// has written half floats; from then on, between 2^-14 and 2^15, it goes away from zero. A finite value beyond the
/// largest half, 65504, gives that half with its sign; infinities and NaNs stay what they are.
ORVEL_API short ToFloat16(float value);

/// The sky's properties checksum plus the bits of `x`.
ORVEL_API unsigned Get1DSkyChecksum(const SkyInterface* sky, float x);

/// The isotropic inscatter out to space, from straight up to straight down in even steps of the elevation's sine.
/// @param altitudeSlopeKm  raises the viewer by this much times that sine
ORVEL_API bool Make1DSkyTexture(const SkyInterface* sky, unsigned size, void* target, ColourFormat format,
                                float brightness, float altitudeKm, unsigned start, unsigned count, unsigned texelBytes,
                                float altitudeSlopeKm, bool earthTest, bool useTbb);

/// The colour loss. Columns run from distance 0 to `maxDistanceKm`, and rows as the texels of Make1DSkyTexture.
/// The ground never ends these rays: the last flag has no effect.
ORVEL_API bool Make2DLossTexture(const SkyInterface* sky, unsigned height, unsigned width, void* target,
                                 ColourFormat format, float altitudeKm, float maxDistanceKm, unsigned start,
                                 unsigned count, unsigned texelBytes, bool flag);

/// The isotropic inscatter, on the grid of Make2DLossTexture.
ORVEL_API bool Make2DInscatterTexture(const SkyInterface* sky, unsigned height, unsigned width, void* target,
                                      ColourFormat format, float altitudeKm, float maxDistanceKm, unsigned start,
                                      unsigned count, unsigned texelBytes, bool earthTest, bool useTbb);

/// Air length, visibility of the sun, haze length and ozone length. Rows run from altitude 0 to `maxAltitudeKm`, and
/// columns from straight down to straight up. As bytes, the lengths are whole km up to 255.
/// @param scaleLengths  as bytes, halve the air and the ozone
/// @param halfOutput    with floatOutput, write half floats
/// @return false without `lengths`
ORVEL_API bool Make2DSkyLookupTexture(const OpticalLengthInterface* lengths, float planetRadiusKm,
                                      float sunRadiusArcMinutes, unsigned altitudes, unsigned elevations, void* target,
                                      ColourFormat format, bool floatOutput, bool scaleLengths, float maxAltitudeKm,
                                      bool halfOutput);

/// Density factor, ozone and haze factor, from the ground up through the atmosphere. The last texel is empty space.
/// @return false without a sky
ORVEL_API bool Make1DDensityImage(const Sky* sky, int size, void* target, ColourFormat format, bool floatOutput);

/// A strip of the sky's colour for display, from straight down upwards, at a right angle to the sun.
/// @param average   receives the weighted mean of the unblurred strip in x, y and z
/// @param greyness  0 for full colour, 1 for grey
/// @return false without a sky
ORVEL_API bool Make1DSkyImage(const SkyInterface* sky, int size, void* target, float4& average, float brightness,
                              float greyness, int blurPasses, ColourFormat format, bool floatOutput, float altitudeKm);

/// The whole sky for display. Rows run from straight up to straight down, and columns from north round by west.
ORVEL_API bool Make2DSkyImage(const SkyInterface* sky, unsigned rows, unsigned columns, void* target,
                              ColourFormat format, float brightness, bool floatOutput, float altitudeKm);

/// Each row repeats one texel of Make1DSkyTexture, with the earth test, and with the brightness applied to w as well.
/// `texelBytes` alone decides on half floats.
ORVEL_API bool Make2DFastSky(const SkyInterface* sky, unsigned rows, unsigned rowLength, void* target,
                             ColourFormat format, float brightness, float altitudeKm, unsigned start, unsigned count,
                             bool halfOutput, unsigned texelBytes, float altitudeSlopeKm);

/// The local irradiance at each altitude. As bytes, values above 1 wrap round.
ORVEL_API bool Make1DSunlightTexture(const SkyInterface* sky, const std::vector<float>& altitudesKm, void* target,
                                     ColourFormat format, float brightness, unsigned start, unsigned count,
                                     unsigned texelBytes);

} // namespace orvel::sky::TextureGenerator
