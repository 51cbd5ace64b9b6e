/*
 * Checks the cloud nodes built on the cellular grid: their saved records, change notices,
 * geometry, copying, memory and locking. DefinitionOf and StateOf turn a node into bytes, so whole
 * nodes can be compared at once, and test::PackVolume does the same for what a renderer would see.
 * LookEverywhere is the common probe after anything that may leave buffers missing or of the wrong
 * size. Expected numbers are mostly worked out from the box and the grid.
 */
#include "Clouds/ThunderCloudNode.h"
#include "Tests/Clouds/CloudFixtures.h"
#include "Tests/Support/Bytes.h"
#include "Tests/Support/CapturedOutput.h"
#include "Tests/Support/CountingMemory.h"

#include <thread>

namespace
{

using namespace orvel::clouds;
using orvel::base::SmartPtr;
using orvel::graph::meta::Node;
using orvel::math::Vector3;
using test::Bytes;
using test::IsNear;
using test::ToTriple;

std::string DefinitionOf(const Node& node)
{
    std::ostringstream stream;
    stream << node;
    return stream.str();
}

std::string StateOf(const Node& node)
{
    std::ostringstream stream;
    node.RecursiveStateStreamOut(stream, false);
    return stream.str();
}

/// Calls everything that reads a buffer, inside the grid and around it.
void LookEverywhere(CellularCloudNode& node)
{
    // Keeps messages about odd input out of the test's own output; the text is not examined.
    const test::CapturedOutput errors(std::cerr);
    // These run from before the grid to far beyond it. The height index is a quarter of the cell,
    // so 63 looks at layer 15 and -5 at layer -1.
    for (const int cell : {-5, 0, 7, 31, 63, 5000})
    {
        const Vector3 position(cell * 900.0f, cell * -400.0f + 9000, cell * 300.0f);
        // The fourth value is set beforehand because a cloud may leave it unwritten, as BareCloud
        // does.
        float density, light, ambient, secondary = 0;
        node.GetGridValues(density, light, ambient, secondary, cell, cell, cell / 4);
        for (const float value :
             {density, light, ambient, secondary, node.GetLight(position), node.GetAmbient(position),
              node.GetSecondaryLight(position), node.GetCloudDensity(position)})
            EXPECT_TRUE(value >= 0 && value <= 1) << value;
        // This writes, so a node that has been looked at no longer holds the cells it was
        // generated with.
        node.Seed(cell, cell, true);
        EXPECT_GE(node.GetOpticalPathLength(position, Vector3(0.6f, 0, 0.8f)), 0);
    }
    test::PackVolume(node);
}

TEST(CloudNodeRecords, HoldTheValuesOfEachClassInOrder)
{
    // The first three lines are the node's own 108 bytes and the fourth is the grid's 31, with one
    // byte for a bool and four for the rest.
    const std::string cellular = Bytes(0.5f, 0.f, 0.f, 2000.f, 80000.f, 80000.f, 6000.f) +
                                 Bytes(0.18f, 1.f, 1.f, 0.87f, 1.f, 1.f, true, 0.001f, 0.3f, 1, 3.f, false) +
                                 Bytes(0.18f, 4.f, 150.f, 0.f, false, 1.f, 0.f, 0.f, 0.f, 0.f, false) +
                                 Bytes(0u, 0u, 0u, 0.4f, 1u, true, 32u, 3u, false, false);
    // Each derived class appends to the record of its base, so a longer record always starts with
    // the shorter one.
    const std::string fast = cellular + Bytes(0.f, 0.01f);
    const std::string thunder =
        fast + Bytes(24u, 0.5235f, 0.26175f, 0.7f, 0.45f, 1.2564f, 0.3141f, 0.f, 0.f, 0.f, 0.f, 80000.f, 30000.f);
    EXPECT_EQ(cellular.size(), 139u);
    EXPECT_EQ(DefinitionOf(CellularCloudNode()), cellular);
    EXPECT_EQ(DefinitionOf(FastCloudNode()), fast);
    EXPECT_EQ(DefinitionOf(ThunderCloudNode()), thunder);

    ThunderCloudNode node;
    std::istringstream state(Bytes(0.25f, 0.5f, true));
    node.RecursiveStateStreamIn(state, false);
    // The first float read, 0.25, gives way to the second, and both come out as 0.5.
    EXPECT_EQ(StateOf(node), Bytes(0.5f, 0.5f, true));
}

TEST(CloudNodeRecords, CutAtAnyLengthLeaveANodeThatWorks)
{
    test::CloudRig rig;
    rig.grid = {8, 8, 4};
    rig.separate = false;
    rig.diffusivity = 0.25f;
    ThunderCloudNode source;
    rig.Apply(source);
    // Differs from the default of 24, so that the comparison of records below can tell a loaded
    // value from an untouched one.
    source.SetMaxBranches(5);
    source.SetLightningEnabled(true);
    std::ostringstream saved;
    source.SaveGrid(saved);

    // A saved grid begins with the definition record and the state record, so this cuts those as well.
    const std::string whole = saved.str();
    for (std::size_t length = 0; length <= whole.size(); ++length)
    {
        ThunderCloudNode node;
        // Even lengths load over a lit grid of another size and odd ones into a fresh node, since
        // leftover buffers and absent ones fail in different ways.
        if (length % 2 == 0)
        {
            node.SetGrid(16, 8, 2);
            node.Generate();
            node.ReLight();
        }
        std::istringstream stream(whole.substr(0, length));
        node.LoadGrid(stream);
        // Only the full length may leave the stream in order; one byte less has to be reported.
        EXPECT_EQ(stream.fail(), length < whole.size()) << length;
        if (!stream.fail())
        {
            EXPECT_EQ(DefinitionOf(node) + StateOf(node), DefinitionOf(source) + StateOf(source));
        }

        // Comes before Generate on purpose, to light whatever a broken load has left behind.
        node.ReLightPartial(0.7f);
        EXPECT_TRUE(node.Generate() && node.ReLight()) << length;
        EXPECT_TRUE(node.TimeStep(0.1f));
        LookEverywhere(node);
    }
}

TEST(CellularCloudNode, SettersMarkWorkAndTellClients)
{
    struct Client : CloudClientInterface
    {
        void Regenerate() override { heard += "generate "; }
        void Relight() override { heard += "light "; }
        void Rerender() override { heard += "render "; }
        std::string heard;
    } client;
    using Cloud = FastCloudNode;
    // The steps run in order on one node and build on each other. The secondary response costs a
    // mere render while its light is separate, but the same setter asks for new light once a later
    // step has merged the two.
    const struct
    {
        void (*change)(Cloud&);
        const char* heard;
        bool rebuild, relight;
    } steps[] = {
        {[](Cloud& c) { c.SetCloudWidth(1000); }, "generate ", true, true},
        {[](Cloud& c) { c.SetCloudWidth(2000); }, "", false, false},
        {[](Cloud& c) { c.SetThreadSafety(true); }, "generate ", true, true},
        {[](Cloud& c) { c.SetExtinction(0.5f); }, "light ", false, true},
        {[](Cloud& c) { c.SetDiffusivity(0.5f); }, "light ", false, true},
        {[](Cloud& c) { c.SetCentreX(100); }, "render ", false, false},
        {[](Cloud& c) { c.SetSecondaryLightResponse(2); }, "render ", false, false},
        {[](Cloud& c) { c.SetSeparateSecondaryLight(false); }, "generate ", true, true},
        {[](Cloud& c) { c.SetSecondaryLightResponse(1); }, "light render ", false, true},
        {[](Cloud& c) { c.SetDaytime(0.5f), c.SetCacheNoise(true), c.Generate(); }, "", false, false},
        {[](Cloud& c) { c.StartMarching(), c.SetRecalculate(false); }, "", false, true},
    };

    Cloud node;
    node.SetGrid(8, 8, 2);
    node.AddClient(&client);
    for (const auto& step : steps)
    {
        // The cases have no names, so a failure is reported with the step's index.
        SCOPED_TRACE(&step - steps);
        // All work is finished and the notices cleared before the change, so what is seen
        // afterwards comes from this step alone.
        node.Generate();
        node.ReLight();
        client.heard.clear();
        step.change(node);
        EXPECT_EQ(client.heard, step.heard);
        EXPECT_EQ(node.NeedsRecalculation(), step.rebuild);
        EXPECT_EQ(node.NeedsRelight(), step.relight);
    }
    // One for the first build and one after each of the three steps that ask for a rebuild. The
    // other calls to Generate find nothing to do and must not count.
    EXPECT_EQ(node.GetGenerationNumber(), 4);
}

// Setting a grid or a noise size limits the octaves to what fits, so a preset that began with the
// noise would have it cut to the size of the old grid.
TEST(CellularCloudNode, PresetsSetTheGridBeforeTheNoise)
{
    const struct
    {
        void (CellularCloudNode::*apply)();
        unsigned side, height, resolution;
        float humidity, baseZ, cellMetres, fractalCells;
    } presets[] = {{&CellularCloudNode::DoActionCumulus, 256, 16, 8, 0.37f, 1000, 156.25f, 2.5f},
                   {&CellularCloudNode::DoActionStratus, 128, 8, 8, 0.63f, 1000, 312.5f, 2},
                   {&CellularCloudNode::DoActionCirrus, 512, 4, 32, 0.4f, 10000, 390.625f, 2}};
    for (const auto& preset : presets)
    {
        CellularCloudNode node;
        (node.*preset.apply)();
        EXPECT_THAT(DefinitionOf(node),
                    testing::EndsWith(Bytes(preset.side, preset.side, preset.height, preset.humidity, 1u, true,
                                            preset.resolution, 3u, false, false)));
        EXPECT_EQ(node.GetCloudBaseZ(), preset.baseZ);
        // Both fractal lengths are multiples of the cell size. For cumulus that is 2.5 * 156.25 =
        // 390.625 and 30 * 156.25 = 4687.5.
        EXPECT_FLOAT_EQ(node.GetFractalOffsetScale(), preset.fractalCells * preset.cellMetres);
        EXPECT_FLOAT_EQ(node.GetFractalRepeatLength(), 30 * preset.cellMetres);
    }
}

TEST(CellularCloudNode, PositionsMapToCellsOfTheBox)
{
    struct Open : CellularCloudNode
    {
        using CellularCloudNode::GetCoordsFromPosition;
        using CellularCloudNode::ProjectToEdge;
    } node;
    node.SetGrid(8, 16, 2); // cells of 10 km by 5 km by 3 km
    node.SetWrap(false);
    node.Generate();
    node.SetCentreX(100);
    node.SetWindOffset(Vector3(1, 2, 3));
    node.Seed(0, 9, true);

    Vector3 minimum, maximum;
    node.GetExtents(minimum, maximum);
    EXPECT_THAT(ToTriple(maximum), IsNear({40100, 40000, 8000}, 0));
    // The box is 80 km wide about x = 100 and so starts at -39900. The wind shifts the origin by
    // (1, 2, 3) but not the extents.
    EXPECT_THAT(ToTriple(node.GetOrigin()), IsNear({-39899, -39998, 2003}, 0));
    EXPECT_THAT(ToTriple(node.GetInverseScales()), IsNear({1.25e-5f, 1.25e-5f, 1 / 6000.f}, 1e-10f));
    // Falling 0.5 for each unit east, the ray drops the 1000 m to the base after 2000 m, long
    // before it meets a side.
    EXPECT_THAT(ToTriple(Open::ProjectToEdge(Vector3(0, 0, 3000), Vector3(1, 0, -0.5f), minimum, maximum)),
                IsNear({2000, 0, 2000}, 0));

    unsigned x, y, z;
    // The wind plays no part here. The height is 3001 above the base, just inside layer 1;
    // measured from the shifted origin it would be 2998 and still layer 0.
    node.GetCoordsFromPosition(Vector3(50, 6000, 5001), x, y, z);
    EXPECT_EQ(std::tuple(x, y, z), std::tuple(3u, 9u, 1u));

    // Rounding towards zero stretches the first cell one cell beyond the box.
    for (const auto& [east, density] : {std::pair(-35000.f, 1), {-45000, 1}, {-55000, 0}, {45000, 0}})
        EXPECT_EQ(node.GetCloudDensity(Vector3(east, 6000, 2500)), density) << east;
    // Samples lie 3000 apart times the direction's length, here 750 in height, and each one in a
    // cloud adds the full 3000. Layer 0 reaches from -1000 to 5000 with both ends left out, so the
    // samples from -250 to 4250 count, which makes seven.
    EXPECT_EQ(node.GetOpticalPathLength(Vector3(-35000, 6000, -5500), Vector3(0, 0, 0.25f)), 7 * 3000);
    // The start counts as well: -35000 and -32000 are in cell 0, and -29000 is already in cell 1.
    EXPECT_EQ(node.GetOpticalPathLength(Vector3(-35000, 6000, 2500), Vector3(1, 0, 0)), 2 * 3000);
    node.SetWrap(true);
    EXPECT_EQ(node.GetCloudDensity(Vector3(45000, 6000, 2500)), 1);
    // Each step is exactly one box width, so every sample wraps back into the seeded cell and only
    // the limit of 256 samples ends the walk.
    EXPECT_EQ(node.GetOpticalPathLength(Vector3(-35000, 6000, 2500), Vector3(80000 / 3000.f, 0, 0)), 256 * 3000);
}

TEST(CellularCloudNode, AssignmentCopiesTheGridAloneAndNothingInDerivedClasses)
{
    ThunderCloudNode thunder;
    thunder.SetGrid(16, 32, 4);
    thunder.SetNoiseResolution(4);
    thunder.SetNoiseOctaves(3);
    thunder.SetHumidity(0.7f);
    thunder.SetExtinction(3);
    // The cast picks the constructor that takes a Node. Without it the copy constructor would
    // match better, and that one copies the whole cloud.
    CellularCloudNode cellular(static_cast<const Node&>(thunder));
    cellular.SetCloudBaseZ(5);
    const SmartPtr<Node> clone = cellular.Clone();
    const std::string record = DefinitionOf(*clone);
    // The first 108 bytes are a new node's, so neither the extinction of 3 nor the cloud base of 5
    // has come across, while the grid's sizes, humidity and noise have.
    EXPECT_EQ(record, DefinitionOf(CellularCloudNode()).substr(0, 108) +
                          Bytes(32u, 16u, 4u, 0.7f, 1u, true, 4u, 3u, false, false));

    // For the derived classes nothing is copied, so a clone equals a newly created node.
    EXPECT_EQ(DefinitionOf(*SmartPtr<Node>(thunder.Clone())), DefinitionOf(*SmartPtr<Node>(thunder.Creator())));
    EXPECT_EQ(DefinitionOf(FastCloudNode(static_cast<const Node&>(thunder))), DefinitionOf(FastCloudNode()));
}

TEST(CellularCloudNode, CopyIsTheSameCloudAndOutlivesItsSource)
{
    test::CloudRig rig;
    rig.separate = false;
    rig.time = 0.3f;
    auto source = std::make_unique<ThunderCloudNode>();
    rig.ApplyAndLight(*source);
    const test::TexelBytes texels = test::PackVolume(*source);
    const std::string records = DefinitionOf(*source) + StateOf(*source);

    ThunderCloudNode copy(*source);
    // The source goes before the first comparison, so a copy that still pointed into its buffers
    // would be caught.
    source.reset();
    EXPECT_FALSE(copy.NeedsRecalculation() || copy.NeedsRelight());
    EXPECT_EQ(DefinitionOf(copy) + StateOf(copy), records);
    EXPECT_EQ(test::PackVolume(copy), texels);
    // Building everything again must give the same texels, which shows that the copy also has what
    // the generation starts from.
    copy.StartMarching();
    copy.UpdatePartial(1);
    EXPECT_EQ(test::PackVolume(copy), texels);
}

TEST(CellularCloudNode, DetachesItsChildrenAndFreesItsMemoryHoweverItDies)
{
    // Declared before the nodes so that it outlives them, since they return their blocks to it as
    // late as in their destructors.
    test::CountingMemory memory;
    const SmartPtr<Node> child = new Node;
    const auto use = [&](ThunderCloudNode& node)
    {
        node.SetResourceInterface(&memory);
        node.AddChild(child);
        node.SetGrid(32, 8, 4);
        // Taken once the grid is sized but before anything is built, so the difference below is
        // due to the buffers alone.
        const unsigned bare = node.GetMemoryUsage();
        node.Generate();
        node.ReLight();
        EXPECT_GE(memory.GetLiveBlocks(), 5u);
        // The grid has 32 * 8 * 4 = 1024 cells, or 32 words of bits. The bound allows three bytes
        // for each cell and eight for each word.
        EXPECT_GE(node.GetMemoryUsage() - bare, 3 * 1024 + 8 * 32u);
    };
    const auto expectGone = [&]
    {
        EXPECT_EQ(child->GetNumParents(), 0u);
        EXPECT_EQ(memory.GetLiveBlocks(), 0u);
    };

    // The temporary pointer is the only owner, so the node is destroyed at the end of this
    // statement, before the check.
    use(*SmartPtr<ThunderCloudNode>(new ThunderCloudNode));
    expectGone();
    {
        ThunderCloudNode onStack;
        use(onStack);
    }
    expectGone();

    ThunderCloudNode prepared;
    use(prepared);
    prepared.PrepareToDestroy();
    expectGone();
    // The node is still alive here without any buffers, and lookups must cope with that until its
    // destructor runs.
    LookEverywhere(prepared);
}

// The sanitizers are the real judges of this one.
TEST(CellularCloudNode, NoOrderOfCallsLeavesABuffer)
{
    using Cloud = CellularCloudNode;
    // Some entries toggle, so that repeated draws keep changing something. The height goes from
    // 6000 to 0 and back, which also tries a box without volume, and two entries pass NAN where a
    // number is expected.
    void (*const calls[])(Cloud&) = {
        [](Cloud& c) { c.SetGrid(8, 8, 1); },
        [](Cloud& c) { c.SetGrid(64, 8, 8); },
        [](Cloud& c) { c.SetGrid(8, 64, 8); },
        [](Cloud& c) { c.SetNoiseResolution(c.GetNoiseResolution() == 4 ? 8 : 4); },
        [](Cloud& c) { c.SetSeparateSecondaryLight(!c.GetSeparateSecondaryLight()); },
        [](Cloud& c) { c.SetCloudHeight(6000 - c.GetCloudHeight()); },
        [](Cloud& c) { c.SetLightDirection(Vector3(0.99f, 0.1f, 0.1f)); },
        [](Cloud& c) { c.SetLightDirection(Vector3(0, NAN, 0)); },
        [](Cloud& c) { c.Generate(); },
        [](Cloud& c) { c.ReLight(Vector3(0, 0.6f, 0.8f)); },
        [](Cloud& c) { c.ReLightPartial(0.6f); },
        [](Cloud& c) { c.UpdatePartial(0.8f); },
        [](Cloud& c) { c.UpdatePartial(NAN); },
    };
    // The default seed is fixed, so a run that fails will fail again in the same way.
    std::minstd_rand random;
    for (int run = 0; run < 40; ++run)
    {
        const std::unique_ptr<Cloud> node(run % 2 ? new FastCloudNode : new Cloud);
        for (int i = 0; i < 12; ++i)
        {
            calls[random() % std::size(calls)](*node);
            // Looks after each call and not just at the end, because a later call could replace a
            // bad buffer before anyone read it.
            LookEverywhere(*node);
        }
    }
}

TEST(CellularCloudNode, ThreadSafeLookupWaitsForTheLighting)
{
    // Cancels nothing, but has another thread ask for the light while the grid is still dark.
    struct Intruder final : orvel::graph::standardnodes::ShowProgressInterface
    {
        void StartProgress(Node*, const char*) override
        {
            // Progress may start more than once, and assigning to a thread that is still joinable
            // would end the program.
            if (!thread.joinable())
                thread = std::thread([this] { seen = node.GetLight(Vector3(0, 0, 5000)); });
        }
        // Gives the other thread a chance to ask while the lighting is under way.
        void SetProgress(Node*, float) override { std::this_thread::yield(); }
        void EndProgress(Node*) override {}
        bool CancelRequested(Node*) override { return false; }

        CellularCloudNode node;
        std::thread thread;
        float seen = 0;
    } intruder;
    intruder.node.SetThreadSafety(true);
    intruder.node.SetGrid(128, 128, 8);
    intruder.node.Generate();
    // Set only after Generate, so that the thread starts during the lighting and not while the
    // grid is being built.
    intruder.node.SetResourceInterface(&intruder);
    intruder.node.ReLight();
    // The join must come before the value is read, as it is what makes the other thread's write
    // visible here.
    intruder.thread.join();
    EXPECT_EQ(intruder.seen, 1);
}

} // namespace
