#pragma once

#include "StandIns/Direct3D9/DeviceControl.h"
#include "StandIns/Host/Script.h"

#include <cstring>
#include <sstream>

namespace test
{

/// A host with the plug-in started in it, on a small display.
class Game : public standin::Host
{
public:
    static constexpr int Width = 96, Height = 72;

    Game() { SetDisplaySize(Width, Height); }

    /// Runs the lines of a script, and gives the results that they would print.
    std::vector<std::string> Run(const std::string& script)
    {
        std::vector<std::string> results;
        std::istringstream lines(script);
        standin::Script(*this).Run(lines, "test", [&](const std::string& result) { results.push_back(result); });
        return results;
    }

    std::uint32_t AskWord(const std::string& query) { return std::stoul(Run(query).at(0), nullptr, 16); }

    float AskFloat(const std::string& query)
    {
        const std::uint32_t bits = AskWord(query);
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    standin::Picture::Colour AskColour(const std::string& query)
    {
        const std::uint32_t packed = AskWord(query);
        const auto byte = [=](int shift) { return static_cast<std::uint8_t>(packed >> shift); };
        return {byte(16), byte(8), byte(0)};
    }

    standin::Picture GetPicture(int image = 1) { return GetImages().GetPicture(image); }
    standin::DeviceControl& GetControl() { return standin::Control(GetDevice()); }
};

} // namespace test
