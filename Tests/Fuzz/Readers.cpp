/*
 * Builds a fixed list of readers, each a name, a sample of bytes and a function that reads a
 * stream and then works the object it filled. Describe joins three callables into such an entry:
 * one makes an object, one writes it as the sample, one reads and uses it. The samples are written
 * while the list is built, but the functions run later, as often as wanted. A stream may be cut
 * short or ask for large sizes, so sizes are bounded before the slowest work on clouds and tables.
 * The sky prototype and the colour sky are static and outlast the runs.
 */
#include "Tests/Fuzz/Readers.h"

#include "Clouds/CloudKeyframer.h"
#include "Clouds/TextureGenerator.h"
#include "Clouds/ThunderCloudNode.h"
#include "Geometry/Orientation.h"
#include "Math/VirtualVector.h"
#include "Sky/ColourFadeTable.h"
#include "Sky/ColourSkyNode.h"
#include "Sky/SkyNode.h"
#include "StandIns/D3DX/DdsReader.h"
#include "Tests/Support/Bytes.h"
#include "Tests/Support/IdleCloudCallback.h"

#include <algorithm>
#include <sstream>

namespace test
{

namespace
{

using namespace orvel;
using math::Vector3;

/// Forward within a step, over one step, over many, and back.
constexpr float Daytimes[] = {0.3f, 0.31f, 0.34f, 0.9f, 0.1f};

// A record may ask for a grid or table that is allowed, but slow. Those are read and left unused.
constexpr unsigned MostCells = 16 * 16 * 4;
constexpr unsigned HighestResolution = 16;
constexpr unsigned MostTexels = 256;
constexpr unsigned LargestLookupTable = 16;

/// Writing and reading use the same object, which `make` gives anew each time.
template <class Make, class Write, class ReadAndUse>
Reader Describe(const char* name, Make make, Write write, ReadAndUse readAndUse)
{
    // `make` may return an owning or a plain pointer. An owned object dies at the end of this
    // statement, a plain one stays.
    std::ostringstream sample;
    write(*make(), sample);
    // Captures by value, since the parameters are gone when the function runs. The pointer from
    // `make` lives to the end of the full expression, so the object outlasts the call that uses
    // it.
    return {name, sample.str(), [=](std::istream& stream) { readAndUse(*make(), stream); }};
}

std::istream& Rewind(std::istream& stream)
{
    // While the fail bit is set, seekg does nothing, so the flags must be cleared first.
    stream.clear();
    return stream.seekg(0);
}

template <class T>
std::unique_ptr<T> Make()
{
    return std::make_unique<T>();
}

/// A sky takes long to build its tables, so each is made once and then copied.
template <class SkyNode>
std::unique_ptr<SkyNode> MakeSky()
{
    // There is one prototype for each type of sky, built on the first call.
    static const auto prototype = []
    {
        auto sky = Make<SkyNode>();
        if constexpr (std::is_same_v<SkyNode, sky::SkyNode>)
            sky->SetLookupTableSize(LargestLookupTable);
        return sky;
    }();
    return std::make_unique<SkyNode>(*prototype);
}

// Gives a small cloud that is already generated, so a sample holds a filled grid. Its 8 * 8 * 4 =
// 256 cells are within MostCells, 1024, and its noise resolution of 4 is within HighestResolution.
template <class Cloud>
std::unique_ptr<Cloud> MakeCloud()
{
    auto cloud = Make<Cloud>();
    cloud->SetGrid(8, 8, 4);
    cloud->SetNoiseResolution(4);
    cloud->SetHumidity(0.7f);
    cloud->Generate();
    return cloud;
}

void UseTable(sky::InterpolatedFadeTable& table)
{
    // Reading may have changed the sizes, so they are checked here. A table of 16 by 16 texels
    // still passes.
    if (table.GetSkySize() > MostTexels || table.GetTableWidth() * table.GetTableHeight() > MostTexels)
        return;
    for (const float daytime : Daytimes)
    {
        table.GetSkyInterface()->SetDaytime(daytime);
        table.Update();
        table.GetIsotropicColourLossFactor(0.2f, 30);
        table.GetAmbientLight(1);
    }
}

template <class SkyNode>
void UseSky(SkyNode& node)
{
    node.TimeStep(4000);
    node.GetSkyColour({0.6f, 0, 0.8f, 0}, 0.5f);
    // The table is destroyed on return, before the node that it was given.
    sky::InterpolatedFadeTable table(&node, nullptr, 4, 4, 4, 100);
    table.Update();
    table.GetAmbientLight(1);
}

// Queries the cloud as it was read, whatever its size, and goes on to generate, light and draw it
// if its grid is small enough.
void UseCloud(clouds::CellularCloudNode& cloud)
{
    const Vector3 somewhere(300, -200, 4000), towardsSun(0.6f, 0, 0.8f), towardsSunset(0, -0.995f, 0.1f);
    cloud.GetCloudDensity(somewhere);
    cloud.GetLight(somewhere);

    // Generating raises a side of 0 to 1.
    std::uint64_t cells = 1;
    for (const unsigned side : {cloud.GetGridWidth(), cloud.GetGridLength(), cloud.GetGridHeight()})
        cells *= std::max(side, 1u);
    // Sides of 16, 16 and 4 give 1024 cells, which pass, and 16, 16 and 5 give 1280, which do not.
    // A grid of 0 by 8 by 4 counts as 32.
    if (cells > MostCells)
        return;

    cloud.Generate();
    cloud.ReLight(towardsSun);
    cloud.StartMarching();
    // The light moves after ReLight, so the partial update works with a direction that the cloud
    // was not yet lit from.
    cloud.SetLightDirection(towardsSunset);
    cloud.UpdatePartial(1);
    cloud.GetAmbient(somewhere);
    cloud.GetOpticalPathLength(somewhere, towardsSun);

    // Four bytes for each cell, at most 4096, used by both textures in turn.
    std::vector<unsigned char> texels(cells * 4);
    clouds::TextureGenerator::Make3DCloudTexture(&cloud, texels.data(), nullptr, nullptr, false, 0, true);
    clouds::TextureGenerator::Make2DCloudTexture(&cloud, texels.data());

    // The cast gives null for the other kinds of cloud, which are done here.
    if (auto* storm = dynamic_cast<clouds::ThunderCloudNode*>(&cloud))
    {
        storm->GenerateLightning();
        storm->StartSource(0);
        storm->TimeStep(0.1f);
        if (storm->GetNumLightSources() > 0)
            storm->GetLightSourceBrightness(0);
    }
}

/// A keyframer with all that it needs to run.
struct Weather
{
    Weather()
    {
        keyframer.SetUserKeyframes(true);
        keyframer.SetSkyInterface(skyNode.get());
        keyframer.SetRenderCallback(&callback);
    }

    // Updates at each daytime, then adds a keyframe at 0.2 and updates just past it. The sort
    // comes between, since the new keyframe may be out of order.
    void Run()
    {
        for (const float daytime : Daytimes)
            keyframer.Update(daytime);
        keyframer.InsertKeyframe(0.2f);
        keyframer.SortKeyframes();
        keyframer.Update(0.21f);
    }

    // Members are built in this order and destroyed in reverse. The keyframer is last because it
    // is given pointers to the three others, which must exist before it and outlive it.
    std::unique_ptr<sky::SkyNode> skyNode = MakeSky<sky::SkyNode>();
    std::unique_ptr<clouds::FastCloudNode> cloud = MakeCloud<clouds::FastCloudNode>();
    IdleCloudCallback callback;
    clouds::CloudKeyframer keyframer{cloud.get(), false};
};

template <class Object>
void WriteChains(const Object& object, std::ostream& stream)
{
    object.StreamOutAutoPropertiesDefinition(stream);
    object.StreamOutAutoPropertiesState(stream);
}

// Takes the two chains in the order in which WriteChains puts them. Nothing tests the stream
// between them, so the state is tried even after the definition failed.
template <class Object>
void ReadChains(Object& object, std::istream& stream)
{
    object.StreamInAutoPropertiesDefinition(stream);
    object.StreamInAutoPropertiesState(stream);
}

const auto Insert = [](const auto& object, std::ostream& stream) { stream << object; };

template <class Cloud>
Reader DescribeSavedGrid(const char* name)
{
    // A saved grid begins with the node's definition and state records.
    return Describe(
        name, MakeCloud<Cloud>, [](const Cloud& cloud, std::ostream& stream) { cloud.SaveGrid(stream); },
        [](Cloud& cloud, std::istream& stream)
        {
            // A cloud that has its noise fills it anew as it reads, which takes long at a high resolution.
            Cloud withoutNoise;
            // A trial load, to learn the noise resolution that the record asks for. A resolution
            // of 16 goes on to the real load, 17 does not.
            withoutNoise.LoadGrid(stream);
            if (withoutNoise.GetNoiseResolution() > HighestResolution)
                return;

            // The trial used up the stream, so the second load has to start again from the first
            // byte.
            cloud.LoadGrid(Rewind(stream));
            UseCloud(cloud);
        });
}

Reader DescribeSkyNode()
{
    return Describe("SkyNode", MakeSky<sky::SkyNode>, Insert,
                    [](sky::SkyNode& node, std::istream& stream)
                    {
                        // The stream is not tested afterwards, so the node is put to use even when
                        // the read failed.
                        stream >> node;
                        // Set again after reading, so that UseSky works with this size whatever
                        // the read left.
                        node.SetLookupTableSize(LargestLookupTable);
                        UseSky(node);
                    });
}

/// Copying the colour sky's table would take longer than all the rest, so one serves every run.
sky::ColourSkyNode* GetColourSky()
{
    // What one run reads into the node is still there in the next, and the tables of
    // DescribeColourKeyframes use the same node.
    static sky::ColourSkyNode node;
    return &node;
}

Reader DescribeColourSkyNode()
{
    return Describe("ColourSkyNode", GetColourSky, Insert,
                    [](sky::ColourSkyNode& node, std::istream& stream)
                    {
                        stream >> node;
                        UseSky(node);
                    });
}

Reader DescribeColourKeyframes()
{
    return Describe(
        "ColourKeyframes",
        [] { return std::make_unique<sky::ColourFadeTable>(GetColourSky(), GetColourSky(), nullptr, 4, 4, 4, 100); },
        [](const sky::ColourFadeTable& table, std::ostream& stream) { table.Save(stream); },
        [](sky::ColourFadeTable& table, std::istream& stream)
        {
            table.Load(stream);
            UseTable(table);
            table.InsertKeyframe(0.2f);
            table.SortKeyframes();
            table.Update();
        });
}

Reader DescribeFadeTable()
{
    // Keeps a sky together with its table. The sky is declared first, so it exists when the table
    // is built and is destroyed after it.
    struct Table
    {
        std::unique_ptr<sky::SkyNode> skyNode = MakeSky<sky::SkyNode>();
        sky::InterpolatedFadeTable table{skyNode.get(), nullptr, 4, 4, 4, 100};
    };
    return Describe(
        "FadeTable", Make<Table>, [](const Table& made, std::ostream& stream) { WriteChains(made.table, stream); },
        [](Table& made, std::istream& stream)
        {
            ReadChains(made.table, stream);
            UseTable(made.table);
        });
}

Reader DescribeCloudKeyframes()
{
    return Describe(
        "CloudKeyframes", Make<Weather>,
        [](const Weather& weather, std::ostream& stream)
        {
            weather.keyframer.Save(stream);
            WriteChains(weather.keyframer, stream);
        },
        [](Weather& weather, std::istream& stream)
        {
            weather.keyframer.Load(stream);
            ReadChains(weather.keyframer, stream);
            weather.Run();
        });
}

Reader DescribeOrientation()
{
    return Describe("Orientation", Make<geometry::OrvelOrientation>, Insert,
                    [](geometry::OrvelOrientation& frame, std::istream& stream)
                    {
                        // A record that is cut short leaves the frame as it was made, so the calls
                        // below also run on a default frame.
                        stream >> frame;
                        Vector3 result;
                        frame.LocalRotate(0.5f, {0, 0, 1});
                        frame.GlobalToLocalPosition(result, {1, 2, 3});
                        frame.GetAircraft(result);
                    });
}

Reader DescribeVector()
{
    return Describe(
        "Vector", [] { return std::make_unique<math::Vector>(1.f, 2.f, 3.f); }, Insert,
        [](math::Vector& vector, std::istream& stream)
        {
            stream >> vector;
            vector.Append(vector.Magnitude());

            std::vector<float> four(4);
            // The view works on the memory of `four`, which must outlive it. It has 4 elements
            // where the sample was written from 3 values.
            math::VirtualVector view(4, four.data());
            Rewind(stream) >> view;
            view.Zero();
        });
}

Reader DescribeDds()
{
    // The signature and the header take 4 + 20 + 52 + 52 = 128 bytes. They describe 2 by 2 pixels
    // of 32 bits, so a row is 8 bytes and 16 bytes of pixels follow.
    const std::string header = "DDS " + Bytes(124, 0x100F, 2, 2, 8) + std::string(52, '\0') +
                               Bytes(32, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0x1000, 0, 0, 0, 0);
    return {"Dds", header + std::string(2 * 2 * 4, '\x7F'),
            [](std::istream& stream) { standin::ReadDds(std::string(std::istreambuf_iterator<char>(stream), {})); }};
}

} // namespace

// The position in the list is the number that inputs and tests use to pick a reader, so a new
// entry belongs at the end, or saved inputs change their meaning. Names serve as file names and as
// test names, so they must be unique and made of letters, digits or underscores.
const std::vector<Reader>& GetReaders()
{
    static const std::vector<Reader> readers = {
        DescribeSkyNode(),
        DescribeColourSkyNode(),
        DescribeColourKeyframes(),
        DescribeFadeTable(),
        DescribeSavedGrid<clouds::CellularCloudNode>("CellularCloudNode"),
        DescribeSavedGrid<clouds::FastCloudNode>("FastCloudNode"),
        DescribeSavedGrid<clouds::ThunderCloudNode>("ThunderCloudNode"),
        DescribeCloudKeyframes(),
        DescribeOrientation(),
        DescribeVector(),
        DescribeDds(),
    };
    return readers;
}

} // namespace test
