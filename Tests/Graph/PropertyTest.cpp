/*
 * Checks what one declared property row generates: static information, a setter with limits and
 * hooks, and chains that stream or reset the rows by ordinal. Lamp declares the rows and counts
 * hook calls in redraws, while StreetLamp adds a row and overrides a setter to show which calls
 * are virtual. DefinitionOf turns an object's definition chain into bytes, which the tests compare
 * with the expected values laid end to end.
 */
#include "Graph/Meta/Reflection.h"
#include "Tests/Support/Bytes.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

using test::Bytes;

struct Tint
{
    float r, g, b, a;
};

struct Dimmable
{
    virtual void SetPower(float watts) = 0;
};

/// One row of every form.
class Lamp : public Dimmable
{
public:
    ORVEL_REFLECTED(Lamp, 0, 52);

    ORVEL_CATEGORY(Light, 0, 28);
    ORVEL_PROPERTY(7, float, Power, 60, Limits(0, 500).OnChange(&Self::Redraw), "In watts.");
    ORVEL_PROPERTY(14, const Tint&, Colour, (Tint{1, 1, 1, 0}), OnEverySet(&Self::Redraw), "Linear.");
    // The initial value 2 and the reset value 4 differ, so a test can tell construction from a
    // reset.
    ORVEL_PROPERTY(21, unsigned, Bulbs, 2, Limits(1, 8).ResetTo(4).OnChange(&Self::Redraw), "");
    ORVEL_ACTION(35, Dim);
    ORVEL_PROPERTY(42, bool, Shaded, false, OnChange(&Self::Redraw), "");
    ORVEL_STATE_PROPERTY(52, int, Age, 3, Stored().ResetTo(0), "");
    // Its ordinal 59 lies past the 52 given to ORVEL_REFLECTED, so the value 9 appears in neither
    // stream.
    ORVEL_PROPERTY(59, float const&, Price, 9, Stored(), "Beyond the chains.");

    int redraws = 0;

protected:
    void Redraw() { ++redraws; }
};

void Lamp::DoActionDim()
{
    // Going through the virtual setter applies the limits, the hook and any override.
    SetPower(Power / 2);
}

class StreetLamp : public Lamp
{
public:
    ORVEL_REFLECTED(StreetLamp, 7, 7);
    ORVEL_PROPERTY(7, float, Height, 5, OnChange(&Self::Redraw), "In metres.");

    // The added 1 leaves a trace: a streamed 10 is stored as 11 only if this override ran.
    void SetPower(float watts) override { Lamp::SetPower(watts + 1); }
};

template <class T>
std::string DefinitionOf(const T& object)
{
    std::ostringstream stream;
    object.StreamOutAutoPropertiesDefinition(stream);
    return stream.str();
}

TEST(Property, RowGivesTheStaticMembers)
{
    EXPECT_EQ(Lamp::GetOrdinalOfBulbs(), 21u);
    EXPECT_EQ(Lamp::GetOrdinalOfDim(), 35u);
    EXPECT_EQ(Lamp::BeginOrdinalOfCategoryLight(), 0u);
    EXPECT_EQ(Lamp::EndOrdinalOfCategoryLight(), 28u);
    EXPECT_STREQ(Lamp::GetInfoForPower(), "In watts.");
    EXPECT_EQ(Lamp::GetMinimumOfBulbs(), 1u);
    EXPECT_EQ(Lamp::GetMaximumOfPrice(), std::numeric_limits<float>::max());
    EXPECT_EQ(Lamp::GetMaximumOfPower(), 500);
}

TEST(Property, SetterClampsAndCallsTheHookOnlyOnAChange)
{
    // Redraws accumulate over the steps. 900 is clamped to 500 and counts as a change; INFINITY
    // then clamps to the same 500 and does not; NAN is ignored.
    const struct
    {
        float given, stored;
        int redraws;
    } steps[] = {{60, 60, 0}, {100, 100, 1}, {900, 500, 2}, {INFINITY, 500, 2}, {NAN, 500, 2}, {-1, 0, 3}};
    Lamp lamp;
    for (const auto& step : steps)
    {
        static_cast<Dimmable&>(lamp).SetPower(step.given);
        EXPECT_EQ(lamp.GetPower(), step.stored) << step.given;
        EXPECT_EQ(lamp.redraws, step.redraws) << step.given;
    }

    lamp.SetBulbs(static_cast<unsigned>(-1));
    EXPECT_EQ(lamp.GetBulbs(), 8u);
}

TEST(Property, VectorHookRunsUnlessTheArgumentIsTheFieldItself)
{
    Lamp lamp;
    // GetColour returns a reference to the field, so the setter sees its own address and skips the
    // hook. An equal Tint at another address does run it.
    lamp.SetColour(lamp.GetColour());
    EXPECT_EQ(lamp.redraws, 0);
    lamp.SetColour(Tint{1, 1, 1, 0});
    EXPECT_EQ(lamp.redraws, 1);
}

TEST(Property, InitNeitherClampsNorCompares)
{
    Lamp lamp;
    lamp.InitPower(1000);
    lamp.InitPower(1000);
    EXPECT_EQ(lamp.redraws, 2);
    EXPECT_EQ(lamp.GetPower(), 1000);
    lamp.DoActionDim();
    EXPECT_EQ(lamp.GetPower(), 500);
}

TEST(PropertyChain, WritesItsOwnRowsOfOneKindInOrdinalOrder)
{
    EXPECT_EQ(DefinitionOf(Lamp()), Bytes(60.f, 1.f, 1.f, 1.f, 0.f, 2u, false));
    // The chain covers the rows of the static type alone, so Lamp's values are absent here.
    EXPECT_EQ(DefinitionOf(StreetLamp()), Bytes(5.f));

    std::ostringstream state, upToColour;
    Lamp().StreamOutAutoPropertiesState(state);
    Lamp().Templ_AccumulateStreamOutDefinition<14 + 3>(upToColour);
    EXPECT_EQ(state.str(), Bytes(3));
    EXPECT_EQ(upToColour.str(), Bytes(60.f, 1.f, 1.f, 1.f, 0.f));
}

TEST(PropertyChain, ReadsThroughTheVirtualSetters)
{
    StreetLamp lamp;
    // The stream holds Power, Colour, Bulbs and Shaded. 99 bulbs are clamped to 8, the byte 2
    // reads as true, and each of the four rows calls the hook once.
    std::istringstream record(Bytes(10.f, 0.f, 0.f, 1.f, 1.f, 99u, char(2)));
    lamp.Lamp::StreamInAutoPropertiesDefinition(record);
    EXPECT_EQ(DefinitionOf<Lamp>(lamp), Bytes(11.f, 0.f, 0.f, 1.f, 1.f, 8u, true));
    EXPECT_EQ(lamp.redraws, 4);
}

TEST(PropertyChain, NaNOrShortReadLeavesThePropertyAsItWas)
{
    Lamp lamp;
    // Power rejects the NaN, then Colour finds three of its four floats and the stream fails.
    std::istringstream record(Bytes(NAN, 0.5f, 0.5f, 0.5f));
    lamp.StreamInAutoPropertiesDefinition(record);
    EXPECT_TRUE(record.fail());
    EXPECT_EQ(DefinitionOf(lamp), DefinitionOf(Lamp()));
    EXPECT_EQ(lamp.redraws, 0);
}

TEST(PropertyChain, ResetStoresOnlyTheDeclaredValuesAndCallsNoHook)
{
    Lamp lamp;
    lamp.SetPower(100);
    // Power has no ResetTo and keeps 100, and Age waits for the state reset.
    lamp.InitializePropertiesDefinition();
    EXPECT_EQ(lamp.GetPower(), 100);
    EXPECT_EQ(lamp.GetBulbs(), 4u);
    EXPECT_EQ(lamp.GetAge(), 3);
    EXPECT_EQ(lamp.redraws, 1);
    lamp.InitializePropertiesState();
    EXPECT_EQ(lamp.GetAge(), 0);
}

} // namespace
