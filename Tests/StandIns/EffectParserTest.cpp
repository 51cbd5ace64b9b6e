#include "StandIns/D3DX/EffectParser.h"

#include <gmock/gmock.h>

namespace
{

/// The lines `before` i `after`, for i from 0 to `count` - 1, and then a technique.
std::string MakeEffect(const std::string& before, const std::string& after, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += before + std::to_string(i) + after + "\n";
    return text + "float last;\ntechnique t { pass p { } }\n";
}

// A million lines are a few MB, which a parser linear in its text reads in a moment. One that compares each
// parameter with all before it would not finish within the test's time-out, and one that calls itself for each
// # line would overflow its stack.
TEST(EffectParser, TakesTimeAndStackLinearInTheText)
{
    constexpr int Lines = 1000000;
    const struct
    {
        const char* name;
        std::string text;
        std::size_t parameters;
    } cases[] = {
        {"parameters", MakeEffect("float p", ";", Lines), Lines + 1},
        {"initialised parameters", MakeEffect("float p", " = 1;", Lines), Lines + 1},
        {"# lines", MakeEffect("#pragma once_more ", "", Lines), 1},
    };
    for (const auto& c : cases)
    {
        const standin::EffectDesc effect = standin::EffectParser::Parse(c.text);
        EXPECT_EQ(effect.parameters.size(), c.parameters) << c.name;
        EXPECT_EQ(effect.parameters.back().name, "last") << c.name;
    }
}

} // namespace
