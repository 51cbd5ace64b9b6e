/*
 * Turns cloud values and lightning into packed texels, either cell by cell from the cloud's grid
 * or by sampling positions in a box. Grid fills walk their block through Volume::ForEachRun, read
 * each run with a CellRow and pack it; box fills go through FillBySampling, which asks a lambda
 * for the four values at a position. The partial lightning fill has its own loop and writes a
 * single channel. Each fill copies the shared format once, so SetBits must come before the fill it
 * is meant for.
 */
#include "Clouds/TextureGenerator.h"

#include "Clouds/CellularCloudNode.h"
#include "Clouds/GridMath.h"
#include "Clouds/TexelFormat.h"
#include "Math/Units.h"

#include <cmath>
#include <vector>

namespace orvel::clouds::TextureGenerator
{

using graph::meta::Node;
using graph::standardnodes::ShowProgressInterface;
using math::Vector3;

namespace
{

constexpr unsigned AllTexels = ~0u;

TexelFormat currentFormat;

struct Texel
{
    unsigned x, y, z;
};

/// The sizes of a texture along the cloud's axes, and the order of its texels.
struct Volume
{
    unsigned CountTexels() const { return width * length * height; }

    /// Where a block ends once it is cut to the texture.
    unsigned EndOfBlock(unsigned first, unsigned count) const
    {
        // Compares count with what is left instead of adding it to first, since first + AllTexels
        // would wrap round: from 10 it gives 9. A block that starts past the end comes out empty.
        return first < CountTexels() ? first + std::min(count, CountTexels() - first) : first;
    }

    Texel Locate(unsigned index) const
    {
        // With width 4, length 3 and height 2, index 17 is x 1 in row 4. In the usual order that
        // is y 4 % 3 = 1 and z 4 / 3 = 1; with swapYZ it is y 4 / 2 = 2 and z 4 % 2 = 0.
        const unsigned row = index / width;
        return swapYZ ? Texel{index % width, row / height, row % height}
                      : Texel{index % width, row % length, row / length};
    }

    /// Calls `visit` for each part of a block that lies in one row, with its first index, that texel and its length.
    template <class Visit>
    void ForEachRun(unsigned first, unsigned count, Visit visit) const
    {
        for (unsigned index = first, end = EndOfBlock(first, count); index < end;)
        {
            const Texel texel = Locate(index);
            const unsigned run = std::min(width - texel.x, end - index);
            visit(index, texel, run);
            index += run;
        }
    }

    /// The corner of a texel when the texture spans a box.
    Vector3 GetPosition(const Texel& texel, const Vector3& minimum, const Vector3& maximum) const
    {
        return {Interpolate(minimum.x, maximum.x, Share(texel.x, width)),
                Interpolate(minimum.y, maximum.y, Share(texel.y, length)),
                Interpolate(minimum.z, maximum.z, Share(texel.z, height))};
    }

    unsigned width = 0, length = 0, height = 0;
    bool swapYZ = false;
};

struct CellValues
{
    float density = 0, light = 0, secondary = 0, ambient = 0;
};

Volume GetGridOf(const CloudInterface& cloud)
{
    Volume grid;
    cloud.GetGrid(grid.width, grid.length, grid.height);
    return grid;
}

/// The values of a run of cells along x. A cloud without secondary light leaves it 0.
class CellRow
{
public:
    // The cast gives null for other kinds of cloud, which Read then takes cell by cell. No run may
    // be longer than width.
    CellRow(const CloudInterface& cloud, unsigned width)
        : density(width), light(width), secondary(width), ambient(width), m_cloud(cloud),
          m_node(dynamic_cast<const CellularCloudNode*>(&cloud))
    {
    }

    void Read(unsigned x, unsigned y, unsigned z, unsigned count)
    {
        if (m_node &&
            m_node->GetGridRow(x, y, z, count, density.data(), light.data(), ambient.data(), secondary.data()))
            return;
        for (unsigned n = 0; n < count; ++n)
        {
            // The arrays are reused from run to run, so a cloud that leaves this alone would
            // otherwise show an earlier run's value.
            secondary[n] = 0;
            m_cloud.GetGridValues(density[n], light[n], ambient[n], secondary[n], static_cast<int>(x + n),
                                  static_cast<int>(y), static_cast<int>(z));
        }
    }

    std::vector<float> density, light, secondary, ambient;

private:
    const CloudInterface& m_cloud;
    const CellularCloudNode* m_node;
};

bool HasWorkPending(const CloudInterface& cloud)
{
    return cloud.NeedsRecalculation() || cloud.NeedsRelight();
}

/// Fills a texture that spans a box, slice by slice, until it is done or cancelled.
/// @param sample  gives the values at a position, and is also told whether that is in the bottom or the top layer
template <class Sample>
void FillBySampling(Volume volume, const Vector3& minimum, const Vector3& maximum, unsigned char* buffer,
                    ShowProgressInterface* progress, Node* node, Sample sample)
{
    // The sizes arrive in the order of the texels, so the slices are counted before the swap turns
    // length and height into the cloud's axes. Sizes 64, 8 and 32 with swapYZ make 32 slices of
    // 512 texels, then a length of 32 and a height of 8.
    const unsigned slices = volume.height;
    const unsigned texelsPerSlice = volume.width * volume.length;
    if (volume.swapYZ)
        std::swap(volume.length, volume.height);

    const TexelFormat format = GetFormat();
    if (progress)
        progress->StartProgress(node, "Making 3D Cloud Texture");
    for (unsigned slice = 0; slice < slices; ++slice)
    {
        if (progress)
        {
            progress->SetProgress(node, Share(slice, slices));
            // Leaves the loop and not the function, so that EndProgress still follows. The slices
            // not yet reached keep what the buffer held.
            if (progress->CancelRequested(node))
                break;
        }
        for (unsigned i = slice * texelsPerSlice; i < (slice + 1) * texelsPerSlice; ++i)
        {
            const Texel texel = volume.Locate(i);
            const CellValues values =
                sample(volume.GetPosition(texel, minimum, maximum), texel.z == 0, texel.z == volume.height - 1);
            format.Write(buffer, i, values.density, values.light, values.secondary, values.ambient);
        }
    }
    if (progress)
        progress->EndProgress(node);
}

} // namespace

TexelFormat GetFormat()
{
    return currentFormat;
}

void SetBits(unsigned density, unsigned light, unsigned secondary, unsigned ambient, unsigned bytesPerTexel,
             bool highBytes)
{
    const unsigned masks[] = {density, light, secondary, ambient};
    for (unsigned i = 0; i < 4; ++i)
    {
        // Besides keeping the earlier mask, this spares the loop below a 0, which stays even and
        // would never end.
        if (masks[i] == 0)
            continue;
        TexelFormat::Channel& channel = currentFormat.channels[i] = {0, masks[i]};
        // Moves the mask down to its lowest set bit: 0x7C00 becomes shift 10 and maximum 31. The
        // set bits must adjoin, as maximum is also the channel's largest value.
        for (; channel.maximum % 2 == 0; channel.maximum /= 2)
            ++channel.shift;
    }
    currentFormat.bytesPerTexel = std::clamp(bytesPerTexel, 1u, 4u);
    // Uses the limited size, so the shift is at most 24. Two high bytes give 16, which brings the
    // upper half of the word down before WriteWord copies it.
    currentFormat.skippedBits = highBytes ? 8 * (4 - currentFormat.bytesPerTexel) : 0;
}

bool PartialCloudTextureFill(CloudInterface* cloud, unsigned first, unsigned count, unsigned char* buffer, bool swapYZ,
                             unsigned maxLayers, bool clearOuterLayers)
{
    const Volume grid = GetGridOf(*cloud);
    // Locate divides by the width and ClampIndex needs a layer, so an empty grid has to stop here.
    if (grid.CountTexels() == 0)
        return true;

    // A texture that is taller than the grid has one extra layer above it and the rest below.
    const Volume texture{grid.width, grid.length, std::max(grid.height, maxLayers), swapYZ};
    // A grid of 16 layers with maxLayers 20 gets 3 below: texel layers 0 to 2 lie under the grid,
    // 3 to 18 are its own and 19 is above it.
    const unsigned layersBelow = maxLayers > grid.height ? maxLayers - grid.height - 1 : 0;

    const TexelFormat format = GetFormat();
    CellRow row(*cloud, grid.width);
    const auto packRun = [&](unsigned index, const Texel& texel, unsigned run)
    {
        // Below the grid the unsigned difference wraps and the cast makes it negative: layer 0
        // with 3 below becomes -3. Read then takes the nearest grid layer, and the density is
        // cleared afterwards.
        const int z = static_cast<int>(texel.z - layersBelow);
        row.Read(texel.x, texel.y, ClampIndex(z, grid.height), run);
        if (!IsInside(z, grid.height) || (clearOuterLayers && (z == 0 || z == static_cast<int>(grid.height) - 1)))
            row.density.assign(grid.width, 0);
        // The lowest and the highest layer of a texture that reaches below the grid get fixed
        // direct and secondary light; their ambient light stays that of the nearest grid layer.
        if (layersBelow != 0 && (texel.z == 0 || texel.z == texture.height - 1))
        {
            row.light.assign(grid.width, texel.z == 0 ? 0 : 1);
            row.secondary = row.light;
        }
        format.WriteRun(buffer, index, run,
                        {row.density.data(), row.light.data(), row.secondary.data(), row.ambient.data()});
    };
    texture.ForEachRun(first, count, packRun);
    return true;
}

bool Make3DCloudTexture(CloudInterface* cloud, unsigned char* buffer, ShowProgressInterface* progress, Node* node,
                        bool swapYZ, unsigned maxLayers, bool clearOuterLayers)
{
    if (HasWorkPending(*cloud))
        return false;

    const Volume grid = GetGridOf(*cloud);
    const unsigned count = maxLayers != 0 ? grid.width * grid.length * maxLayers : AllTexels;
    if (progress)
        progress->StartProgress(node, "Making Cloud 3D Texture");
    PartialCloudTextureFill(cloud, 0, count, buffer, swapYZ, maxLayers, clearOuterLayers);
    if (progress)
        progress->EndProgress(node);
    return true;
}

bool Make3DCloudTexture(CloudInterface* cloud, unsigned width, unsigned length, unsigned height, const Vector3& minimum,
                        const Vector3& maximum, unsigned char* buffer, ShowProgressInterface* progress, Node* node,
                        bool swapYZ)
{
    if (HasWorkPending(*cloud))
        return false;

    const auto sample = [&](const Vector3& position, bool bottom, bool top)
    {
        // Tested first, so a texture of a single layer is dark.
        if (bottom)
            return CellValues{0, 0, 0, 0};
        if (top)
            return CellValues{0, 1, 1, 1};
        return CellValues{cloud->GetCloudDensity(position), cloud->GetLight(position),
                          cloud->GetSecondaryLight(position), cloud->GetAmbient(position)};
    };
    FillBySampling({width, length, height, swapYZ}, minimum, maximum, buffer, progress, node, sample);
    return true;
}

bool Partial2DCloudTextureFill(CloudInterface* cloud, unsigned first, unsigned count, unsigned char* buffer)
{
    if (HasWorkPending(*cloud))
        return false;

    const Volume grid = GetGridOf(*cloud);
    const Volume texture{grid.width, grid.length, 1};
    Vector3 minimum, maximum;
    cloud->GetExtents(minimum, maximum);
    const float opticalDepth = cloud->GetOpticalDensity() * (maximum.z - minimum.z) * math::KmPerMetre;
    const auto layers = static_cast<float>(grid.height);
    // The share of light that passes one layer at full density: an optical depth of 2 over 4
    // layers gives exp(-0.5), about 0.61.
    const float layerTransmittance = std::exp(-opticalDepth / layers);

    const TexelFormat format = GetFormat();
    CellRow row(*cloud, grid.width);
    const auto packRun = [&](unsigned index, const Texel& texel, unsigned run)
    {
        // From the top down: the light of each layer is weakened by those below it, whatever their density.
        std::vector<CellValues> sums(run);
        for (unsigned z = grid.height; z-- > 0;)
        {
            row.Read(texel.x, texel.y, z, run);
            for (unsigned n = 0; n < run; ++n)
            {
                sums[n].density += row.density[n];
                sums[n].light = sums[n].light * layerTransmittance + row.light[n];
                sums[n].secondary = sums[n].secondary * layerTransmittance + row.secondary[n];
                sums[n].ambient = sums[n].ambient * layerTransmittance + row.ambient[n];
            }
        }
        for (const CellValues& sum : sums)
        {
            // The sum over the number of layers is the mean density: a sum of 1 over 4 layers at
            // depth 2 gives 1 - exp(-0.5), about 0.39. The test keeps a grid without layers from
            // dividing 0 by 0.
            const float opacity = sum.density != 0 ? 1 - std::exp(-sum.density * opticalDepth / layers) : 0;
            format.Write(buffer, index++, opacity, sum.light, sum.secondary, sum.ambient);
        }
    };
    texture.ForEachRun(first, count, packRun);
    return true;
}

bool Make2DCloudTexture(CloudInterface* cloud, unsigned char* buffer)
{
    return Partial2DCloudTextureFill(cloud, 0, AllTexels, buffer);
}

bool PartialMake3DLightningTexture(LightningRenderInterface* lightning, unsigned source, unsigned width,
                                   unsigned length, unsigned height, const Vector3& minimum, const Vector3& maximum,
                                   unsigned& done, unsigned count, unsigned char* buffer, bool)
{
    const TexelFormat format = GetFormat();
    if (source >= lightning->GetNumLightSources() || source >= format.channels.size())
        return true;

    const Volume volume{width, length, height};
    // The end is fixed before the loop, because done is the caller's own counter and moves with
    // every texel; the next call goes on from there.
    for (const unsigned end = volume.EndOfBlock(done, count); done < end; ++done)
    {
        const Vector3 position = volume.GetPosition(volume.Locate(done), minimum, maximum);
        format.WriteChannel(buffer, done, source, lightning->GetLightAt(source, position));
    }
    return true;
}

bool Make3DLightningTexture(LightningRenderInterface* lightning, unsigned width, unsigned length, unsigned height,
                            const Vector3& minimum, const Vector3& maximum, unsigned char* buffer,
                            ShowProgressInterface* progress, Node* node, bool swapYZ)
{
    const unsigned sources = lightning->GetNumLightSources();
    const auto sample = [&](const Vector3& position, bool, bool)
    {
        // GetLightAt takes only indices below the count, so absent sources give 0. Source 0 lands
        // in the density channel and source 3 in the ambient one.
        const auto light = [&](unsigned source)
        { return source < sources ? lightning->GetLightAt(source, position) : 0; };
        return CellValues{light(0), light(1), light(2), light(3)};
    };
    FillBySampling({width, length, height, swapYZ}, minimum, maximum, buffer, progress, node, sample);
    return true;
}

} // namespace orvel::clouds::TextureGenerator
