/// Packs cloud values, noise and the light of lightning into texels.
///
/// A texel has four channels, always named in this order: density, direct light, secondary light, ambient light.
/// Where they lie is one setting for the whole process, so call SetBits right before each fill. Texels are numbered
/// x fastest, then y, then z. A buffer always holds the whole texture: a partial fill writes to its own place in it.
#pragma once

#include "Clouds/CloudInterface.h"
#include "Clouds/LightningRenderInterface.h"
#include "Graph/StandardNodes/ShowProgressInterface.h"

namespace orvel::clouds::TextureGenerator
{

/// Gives each channel its mask within a 32-bit word; a mask of 0 keeps the one before.
/// The setting starts as 0x00FF0000, 0x000000FF, 0x0000FF00, 0xFF000000, 4, false.
/// @param bytesPerTexel  1 to 4
/// @param highBytes      a texel is the highest bytes of the word, not the lowest
ORVEL_API void SetBits(unsigned density, unsigned light, unsigned secondary, unsigned ambient, unsigned bytesPerTexel,
                       bool highBytes);

/// Packs a block of the volume texture, which has one texel for each cell of the grid. Always true.
/// @param swapYZ            texels run x, then z, then y
/// @param maxLayers         0, or a number of layers above the grid's height: the texture then reaches below the grid
/// @param clearOuterLayers  the bottom and the top layer of the grid get no density
ORVEL_API bool PartialCloudTextureFill(CloudInterface* cloud, unsigned first, unsigned count, unsigned char* buffer,
                                       bool swapYZ, unsigned maxLayers, bool clearOuterLayers);

/// Packs the whole volume texture, or only `maxLayers` layers if that is not 0. False while the cloud has work pending.
/// @param progress  may be null; it is told about `node`
ORVEL_API bool Make3DCloudTexture(CloudInterface* cloud, unsigned char* buffer,
                                  graph::standardnodes::ShowProgressInterface* progress, graph::meta::Node* node,
                                  bool swapYZ, unsigned maxLayers, bool clearOuterLayers);

/// Packs a volume texture of any size by sampling a box. Its bottom layer is dark and its top layer fully lit, both
/// without density. False while the cloud has work pending; true also after a cancel.
/// @param width, length, height  the texture's sizes in the order of its texels, so with `swapYZ` length is vertical
ORVEL_API bool Make3DCloudTexture(CloudInterface* cloud, unsigned width, unsigned length, unsigned height,
                                  const math::Vector3& minimum, const math::Vector3& maximum, unsigned char* buffer,
                                  graph::standardnodes::ShowProgressInterface* progress, graph::meta::Node* node,
                                  bool swapYZ);

/// Packs a block of the layer as seen from below, one texel for each column of the grid. The density channel holds the
/// column's opacity. False while the cloud has work pending.
ORVEL_API bool Partial2DCloudTextureFill(CloudInterface* cloud, unsigned first, unsigned count, unsigned char* buffer);
ORVEL_API bool Make2DCloudTexture(CloudInterface* cloud, unsigned char* buffer);

/// Textures that tile, `size` texels along each axis. The first three channels hold the x, y and z of a fractal
/// random vector, mapped from -1..1 to 0..1. With no octaves the vector is 0.
/// @param frequency    lattice cells along each axis in the first octave
/// @param persistence  the amplitude of an octave relative to the one before
ORVEL_API void Make2DNoiseTexture(unsigned char* buffer, unsigned size, unsigned frequency, unsigned octaves,
                                  float persistence);
ORVEL_API void Make3DNoiseTexture(unsigned char* buffer, unsigned size, unsigned octaves);

/// As Make2DNoiseTexture, but y is squeezed where x is small, which draws the noise out into streaks.
ORVEL_API void Make2DCirrusNoiseTexture(unsigned char* buffer, unsigned size, unsigned frequency, unsigned octaves);

/// Packs the light that one source casts on the next `count` texels of a box, into the channel with the source's
/// number. The other channels stay as they are. Always true.
/// @param done  the texels packed so far; it advances
ORVEL_API bool PartialMake3DLightningTexture(LightningRenderInterface* lightning, unsigned source, unsigned width,
                                             unsigned length, unsigned height, const math::Vector3& minimum,
                                             const math::Vector3& maximum, unsigned& done, unsigned count,
                                             unsigned char* buffer, bool);

/// Packs the light of all four sources at once, with the sizes and the order of Make3DCloudTexture. Always true.
ORVEL_API bool Make3DLightningTexture(LightningRenderInterface* lightning, unsigned width, unsigned length,
                                      unsigned height, const math::Vector3& minimum, const math::Vector3& maximum,
                                      unsigned char* buffer, graph::standardnodes::ShowProgressInterface* progress,
                                      graph::meta::Node* node, bool swapYZ);

} // namespace orvel::clouds::TextureGenerator
