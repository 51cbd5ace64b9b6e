/*
 * Checks what the scene graph relies on in SkyNode and ColourSkyNode: clocks driven by a visitor,
 * binary records, and the different kinds of copying. Records are built by hand with Header and
 * Bytes, go in through Read and come out through RecordOf, so layout and values are compared byte
 * by byte. Since reading goes through the setters, what comes out may differ from what went in.
 */
#include "Sky/SkyNode.h"

#include "Base/SmartPtr.h"
#include "Graph/Meta/Group.h"
#include "Graph/Meta/TimeStepVisitor.h"
#include "Sky/ColourSkyNode.h"
#include "Tests/Sky/Colours.h"
#include "Tests/Support/Bytes.h"

#include <sstream>

namespace
{

using namespace orvel::graph::meta;
using namespace orvel::sky;
using namespace test;
using orvel::base::SmartPtr;

std::string RecordOf(const Node& node)
{
    std::ostringstream stream;
    stream << node;
    node.RecursiveStateStreamOut(stream, false);
    return stream.str();
}

// Two integers, 0 and the length of the name, then the name itself without a terminator, then the
// integer 1.
std::string Header(const std::string& name)
{
    return Bytes(0, static_cast<int>(name.size())) + name + Bytes(1);
}

bool Read(Node& node, const std::string& record)
{
    std::istringstream stream(record);
    return static_cast<bool>(stream >> node);
}

TEST(SkyNode, GraphStepsTheClocks)
{
    const SmartPtr<SkyNode> physical = static_cast<SkyNode*>(SkyNode::Creator());
    const SmartPtr<ColourSkyNode> coloured = static_cast<ColourSkyNode*>(ColourSkyNode::Creator());
    Group group;
    group.AddChild(physical.get());
    group.AddChild(coloured.get());
    physical->SetTimeMultiplier(-3);

    TimeStepVisitor sixHours;
    sixHours.SetTimeStep(21600);
    group.Accept(sixHours);
    // Six hours times -3 are 18 hours back from noon on day 277, which is 18:00 on day 276. The
    // coloured sky keeps its own multiplier and counts in days, so it shows a quarter.
    EXPECT_EQ(physical->GetSky()->GetTimeInSeconds(), (276 * 24 + 18) * 3600);
    EXPECT_EQ(coloured->GetSky()->GetDaytime(), 0.25f);
    EXPECT_EQ(physical->testSkyNode() + coloured->testSkyNode(), 2);
}

TEST(SkyNode, RecordHoldsTheMultiplierAndTheAir)
{
    const float4 wavelengths(700, 500, 400, 0), mie(0.1f, 0.2f, 0.3f, 0);
    const auto record = [&](const float4& rayleigh, int steps, float ozoneLevel, const float4& ozone)
    {
        return Header("orvel::sky::SkyNode") + Bytes(60.0f, 2.0f, rayleigh, true, wavelengths, mie, 0.0f, steps,
                                                     ozoneLevel, 30.0f, -5.0f, ozone, 16u, false, true);
    };

    // Values arrive through the setters, which clamp some and derive others.
    SkyNode node;
    // Zeroed before reading, because the exponent stands behind the Mie coefficients in the
    // record; they have to come back as written.
    node.SetMieWavelengthExponent(0);
    ASSERT_TRUE(Read(node, record(mie, 99, 0.1f, mie)));
    const float4 rayleigh(Sky::RayleighFromWavelength(700), Sky::RayleighFromWavelength(500),
                          Sky::RayleighFromWavelength(400), 0);
    // 99 steps become 50 and the ozone level 0.1 becomes 0.05. The Rayleigh and ozone values read
    // are replaced, the first derived from the wavelengths, the second from the level.
    EXPECT_EQ(RecordOf(node), record(rayleigh, 50, 0.05f, float4(0.0006f, 0.0004f, 0.0001f, 0) * 0.05f));
}

TEST(SkyNode, AssignmentCopiesTheAirAndCopyConstructionEverything)
{
    SkyNode source;
    source.SetSteps(5);
    source.SetTimeMultiplier(2);
    source.SetHourOfTheDay(7);

    SkyNode assigned;
    assigned = source;
    const SkyNode converted(static_cast<const Node&>(source));
    const std::unique_ptr<Node> clone(source.Clone());
    // Assignment, construction from a Node and Clone carry over the steps, but leave the
    // multiplier and the hour at their defaults of 1 and 12.
    for (const SkyNode* node : {&std::as_const(assigned), &converted, static_cast<const SkyNode*>(clone.get())})
    {
        EXPECT_EQ(node->GetSteps(), 5);
        EXPECT_EQ(node->GetTimeMultiplier(), 1);
        EXPECT_EQ(node->GetHourOfTheDay(), 12);
    }
    // Assigning a node of another kind must change nothing.
    static_cast<Node&>(assigned) = Group();
    EXPECT_EQ(assigned.GetSteps(), 5);

    const float4 colour = source.GetHorizonColour(0);
    const SkyNode copy(source);
    source.SetSteps(1);
    // Rebuilding the source's tables would alter the copy's colour if the two shared them.
    source.InitLookupTables();
    EXPECT_EQ(copy.GetTimeMultiplier(), 2);
    EXPECT_TRUE(IsNear(copy.GetHorizonColour(0), colour));
}

TEST(ColourSkyNode, RecordHoldsTheColoursTwiceAndTheSecondSetCounts)
{
    const std::string header = Header("orvel::sky::ColourSkyNode");
    const std::string colours = Bytes(float4(1, 2, 3, 4), float4(5, 6, 7, 8), float4(9, 8, 7, 6), float4(5, 4, 3, 2));
    ColourSkyNode node;
    // The 64 zero bytes are the first set, four colours of 16 bytes. The second set overrides it,
    // and writing repeats that one twice.
    ASSERT_TRUE(Read(node, header + std::string(64, '\0') + colours));
    EXPECT_EQ(RecordOf(node), header + colours + colours);
    EXPECT_TRUE(IsNear(node.GetHazeColour(), {9, 8, 7, 6}));

    node.SetHaze(7);
    const std::unique_ptr<Node> clone(node.Clone());
    EXPECT_EQ(RecordOf(*clone), RecordOf(node));
    // Haze is not part of the record, and neither cloning nor assignment carries it: the clone has
    // the default 1, and node keeps its 7 below.
    EXPECT_EQ(static_cast<ColourSkyNode&>(*clone).GetHaze(), 1);

    node.SetZenith({0, 0, 0, 0});
    node = *clone;
    EXPECT_EQ(RecordOf(node), header + colours + colours);
    EXPECT_EQ(node.GetHaze(), 7);

    ColourSkyNode converted(*clone);
    EXPECT_EQ(RecordOf(converted), RecordOf(node));
    node.SetZenith({0, 0, 0, 0});
    converted = node;
    EXPECT_EQ(RecordOf(converted), RecordOf(node));
    EXPECT_EQ(converted.GetHaze(), 1);
}

template <class SkyNodeType>
void ExpectToSurviveEveryCut(SkyNodeType& node)
{
    const std::string record = RecordOf(node);
    for (std::size_t size = 0; size < record.size(); ++size)
    {
        // Every cut must be reported as a failure and leave a sky that can still step and shine.
        // The values read before a cut equal those already held, so the record at the end is
        // unchanged.
        EXPECT_FALSE(Read(node, record.substr(0, size))) << size;
        node.TimeStep(60);
        ASSERT_TRUE(IsFiniteAndNotNegative(node.GetAmbientLight(1))) << size;
    }
    EXPECT_EQ(RecordOf(node), record);
}

TEST(SkyNode, BothNodesSurviveTheirRecordsCutAtEveryLength)
{
    SkyNode physical;
    physical.SetLookupTableSize(16);
    physical.SetOzoneLevel(0.02f);
    ExpectToSurviveEveryCut(physical);
    ColourSkyNode coloured;
    ExpectToSurviveEveryCut(coloured);
}

} // namespace
