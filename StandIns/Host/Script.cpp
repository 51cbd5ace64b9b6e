/*
 * Runs script text against a host. A line loses its comment, is matched against the table of host
 * statements, and goes to the plug-in when none of them fits. The type letters of the matching row
 * decide how its arguments are parsed, and its function then reads them by index. Host statements
 * give no result, while a plug-in command may. The help text is built from the same table, so a
 * new row appears there as well.
 */
#include "StandIns/Host/Script.h"

#include "StandIns/Direct3D9/DeviceControl.h"
#include "StandIns/Host/Arguments.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <sstream>

namespace standin
{
namespace
{

using Path = std::filesystem::path;

// One row of the table: the text that selects a statement, the form of its arguments, its help and
// the function that carries it out.
struct HostStatement
{
    const char* text;
    // One letter for each argument: L is read as an integer, F as a float and S as text. The S
    // takes in commas too, which is how "NAME, VALUE" arrives as a single text.
    const char* types;
    // For the help only; parsing goes by the types.
    const char* parameters;
    const char* help;
    // The directory is where relative file names start. Statements that name no file ignore it.
    void (*run)(Host& host, const Arguments& arguments, const Path& directory);
};

void PlaceCamera(Host& host, const Arguments& given, const Path&)
{
    // The values fill Host::Camera in its declared order: x, y (up), z, heading, pitch.
    host.SetCamera({given.GetFloat(0), given.GetFloat(1), given.GetFloat(2), given.GetFloat(3), given.GetFloat(4)});
}

void WriteImage(Host& host, const Arguments& given, const Path& directory)
{
    // An absolute file name takes the place of the directory, by the rules of the path operator.
    host.GetImages().GetPicture(given.GetInteger(0)).WritePng(directory / given.GetText());
    std::fprintf(stderr, "Wrote %s\n", given.GetText().c_str());
}

/// Decimal, or hexadecimal after 0x, without a sign.
DWORD ParseWord(const std::string& text)
{
    // A bare "0x" is too short to count as hexadecimal. It is read as decimal, stops at the x and
    // is refused below.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    char* end = nullptr;
    // The type is wider than 32 bits so that an excess can be seen: 4294967296 is read in full and
    // then refused, where a DWORD would hold 0.
    const unsigned long long value = std::strtoull(digits.c_str(), &end, hex ? 16 : 10);
    // The test of the first character refuses a sign or a blank, which strtoull would accept: "+5"
    // would pass as 5. The test of the end refuses trailing characters, as in "12z".
    if (digits.empty() || !std::isxdigit(static_cast<unsigned char>(digits[0])) ||
        end != digits.c_str() + digits.size() || value > UINT32_MAX)
        throw std::runtime_error('"' + text + "\" is not a 32-bit number");
    return static_cast<DWORD>(value);
}

/// A state's NAME, VALUE, as a game leaves it on the device after drawing its own scene.
template <class Type>
std::pair<Type, DWORD> ReadNamedValue(const std::string& text, std::optional<Type> (*find)(std::string_view),
                                      const char* kind)
{
    // "ALPHAFUNC, 5" splits at index 9. Without a comma the whole text is the name, so an unknown
    // name is reported before a missing value.
    const std::size_t comma = text.find(',');
    const std::string name(Trim(std::string_view(text).substr(0, comma)));
    const std::optional<Type> state = find(name);
    if (!state)
        throw std::runtime_error(std::string("the device keeps no ") + kind + ' ' + name);
    if (comma == std::string::npos)
        throw std::runtime_error("expected 2 arguments, got 1");
    return {*state, ParseWord(std::string(Trim(std::string_view(text).substr(comma + 1))))};
}

void SetRenderState(Host& host, const Arguments& given, const Path&)
{
    const auto [state, value] = ReadNamedValue(given.GetText(), FindRenderState, "render state");
    host.GetDevice()->SetRenderState(state, value);
}

/// Fails for a unit or stage that the device does not have.
void Check(HRESULT result, const char* what)
{
    if (FAILED(result))
        throw std::runtime_error(std::string("the device refuses ") + what);
}

void SetSamplerState(Host& host, const Arguments& given, const Path&)
{
    const auto [state, value] = ReadNamedValue(given.GetText(), FindSamplerState, "sampler state");
    // The unit was parsed separately as the L of "LS", so the text holds only the name and the
    // value.
    Check(host.GetDevice()->SetSamplerState(given.GetInteger(0), state, value), "this sampler");
}

void SetStageState(Host& host, const Arguments& given, const Path&)
{
    const auto [state, value] = ReadNamedValue(given.GetText(), FindStageState, "texture stage state");
    Check(host.GetDevice()->SetTextureStageState(given.GetInteger(0), state, value), "this texture stage");
}

void SetViewport(Host& host, const Arguments& given, const Path&)
{
    const auto at = [&](std::size_t index) { return static_cast<DWORD>(given.GetInteger(index)); };
    // The last two values are the depth range, always the full 0 to 1.
    const D3DVIEWPORT9 viewport{at(0), at(1), at(2), at(3), 0, 1};
    Check(host.GetDevice()->SetViewport(&viewport), "a viewport beyond its render target");
}

// Rows are tried from the top and the first match runs. No text here is the start of another, so
// the order matters only to the help; a row that breaks this must stand before the shorter one.
const HostStatement HostStatements[] = {
    {"host display", "LL", "WIDTH, HEIGHT", "pixels, 960, 720 by default; before the plug-in first asks for them",
     [](Host& host, const Arguments& given, const Path&)
     { host.SetDisplaySize(given.GetInteger(0), given.GetInteger(1)); }},
    {"host camera", "FFFFF", "X, Y, Z, HEADING, PITCH",
     "metres east, up, north; degrees clockwise from north; -90 to 90", PlaceCamera},
    {"host read", "LS", "IMAGE, FILE", "a file into an image",
     [](Host& host, const Arguments& given, const Path& directory)
     { host.GetImages().Read(given.GetInteger(0), directory / given.GetText()); }},
    {"host write", "LS", "IMAGE, FILE", "an image as an RGB PNG", WriteImage},
    {"host drop", "L", "IMAGE", "deletes an image",
     [](Host& host, const Arguments& given, const Path&) { host.GetImages().Drop(given.GetInteger(0)); }},
    {"host state", "S", "NAME, VALUE",
     "a render state as a game leaves it, such as ALPHAFUNC; a float state takes its bits", SetRenderState},
    {"host make", "LLL", "IMAGE, WIDTH, HEIGHT", "a render-target image, as a game makes its own",
     [](Host& host, const Arguments& given, const Path&)
     {
         // A refusal comes back as null and becomes an error here, which stops the script.
         if (!host.GetImages().MakeRenderTarget(given.GetInteger(0), given.GetInteger(1), given.GetInteger(2),
                                                D3DFMT_A8R8G8B8))
             throw std::runtime_error("the device makes no such image");
     }},
    {"host sampler", "LS", "UNIT, NAME, VALUE", "a sampler state, such as MAXMIPLEVEL, as for host state",
     SetSamplerState},
    {"host stage", "LS", "STAGE, NAME, VALUE", "a texture stage state, such as COLOROP, as for host state",
     SetStageState},
    {"host viewport", "LLLL", "X, Y, WIDTH, HEIGHT", "pixels of the render target that a game draws into", SetViewport},
    {"host lose", "", "", "the device is lost", [](Host& host, const Arguments&, const Path&) { host.LoseDevice(); }},
    {"host reset", "", "", "render-target images go, and the device is reset",
     [](Host& host, const Arguments&, const Path&) { host.ResetDevice(); }},
};

// Turns type letters into words for the help: "LF" gives "INT, FLOAT". Any letter other than F
// counts as INT.
std::string DescribeTypes(const Command& command)
{
    std::string text;
    for (const char type : command.parameterTypes)
        text += std::string(text.empty() ? "" : ", ") + (type == 'F' ? "FLOAT" : "INT");
    return text;
}

} // namespace

std::optional<std::string> Script::RunLine(std::string_view line)
{
    // The comment goes first, so that blanks before it can be trimmed too. A line that held
    // nothing else is then empty and does nothing.
    line = Trim(WithoutComment(line));
    if (line.empty())
        return std::nullopt;

    for (const HostStatement& statement : HostStatements)
    {
        if (const auto rest = After(statement.text, line))
        {
            statement.run(m_host, Arguments(*rest, statement.types), m_directory);
            return std::nullopt;
        }
    }

    // An unknown command throws here, and so does a misspelt host statement.
    return m_host.GetPlugIn().RunLine(line);
}

void Script::Run(std::istream& lines, const std::string& name, const std::function<void(const std::string&)>& onResult)
{
    // Declared outside the try block, so that the handler can still name the line. It goes up only
    // after a line has run, so it stays at the line that failed.
    int number = 1;
    try
    {
        for (std::string line; std::getline(lines, line); ++number)
            if (const auto result = RunLine(line))
                onResult(*result);
        // The loop ends both at the end of the input and on a read error, and only the former sets
        // eof. A file that was never opened ends up here with number still at 1.
        if (!lines.eof())
            throw std::runtime_error("cannot read the script");
    }
    catch (const std::exception& error)
    {
        // For a script "demo" that fails on its third line, the message starts with "demo:3: ".
        throw std::runtime_error(name + ':' + std::to_string(number) + ": " + error.what());
    }
}

// Needs only a loaded plug-in, not a host, so the help can be shown without a device.
std::string Script::GetHelp(const PlugIn& plugIn)
{
    constexpr int UsageWidth = 50;
    std::ostringstream text;
    const auto addRow = [&](const std::string& words, const std::string& parameters, const std::string& help)
    {
        std::ostringstream row;
        // The width is a minimum: a longer usage is not cut, but pushes its help to the right.
        row << std::left << std::setw(UsageWidth) << words + ' ' + parameters << ' ' << help;
        // The margin is added outside Trim, which is there for the padding of a row without help.
        text << "  " << Trim(row.str()) << '\n';
    };

    text << "Statements:\n";
    addRow("#", "TEXT", "a comment");
    for (const HostStatement& statement : HostStatements)
        addRow(statement.text, statement.parameters, statement.help);

    text << "\nCommands of the plug-in:\n";
    for (const Command& command : plugIn.GetCommands())
    {
        // A resultType of zero means that the command returns nothing, and only then is the
        // table's own help shown.
        const char* result = command.resultType == 'S' ? "prints a text" : "prints a number";
        addRow(command.text, DescribeTypes(command), command.resultType ? result : command.help);
    }
    return text.str();
}

} // namespace standin
