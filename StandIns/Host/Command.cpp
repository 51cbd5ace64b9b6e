#include "StandIns/Host/Command.h"

#include <algorithm>
#include <stdexcept>

namespace standin
{
namespace
{

// Every mix of integers and floats up to this many is compiled, so each one more doubles the code.
constexpr std::size_t MaxParameters = 7;

std::string TakeField(std::string_view& entry)
{
    const std::string field(entry.substr(0, entry.find('%')));
    entry.remove_prefix(std::min(field.size() + 1, entry.size()));
    return field;
}

/// Moves the arguments into the parameter pack one by one, which spells out the type of the function.
template <class Result, class... Bound>
Result Invoke(FARPROC procedure, const std::vector<Command::Argument>& arguments, Bound... bound)
{
    constexpr std::size_t next = sizeof...(Bound);
    if constexpr (next < MaxParameters)
    {
        if (next < arguments.size())
        {
            if (const float* real = std::get_if<float>(&arguments[next]))
                return Invoke<Result>(procedure, arguments, bound..., *real);
            return Invoke<Result>(procedure, arguments, bound..., std::get<std::int32_t>(arguments[next]));
        }
    }
    // By way of void (*)(), the one function type that converts to any other without a warning.
    return reinterpret_cast<Result (*)(Bound...)>(reinterpret_cast<void (*)()>(procedure))(bound...);
}

} // namespace

Command::Command(std::string_view entry, HMODULE module) : text(TakeField(entry))
{
    if (entry.substr(0, 1) != "?")
        parameterTypes = TakeField(entry);
    exportName = TakeField(entry);
    help = entry;
    procedure = GetProcAddress(module, exportName.c_str());

    if (!text.empty() && text.back() == '[' && !parameterTypes.empty())
    {
        text.pop_back();
        resultType = parameterTypes.front();
        parameterTypes.erase(0, 1);
    }

    if (!procedure)
        throw std::runtime_error("the plug-in does not export " + exportName);
    if (resultType == 'F' || parameterTypes.find_first_not_of("LDF") != std::string::npos ||
        parameterTypes.size() > MaxParameters)
        throw std::runtime_error("this host cannot pass the types of " + text);
}

Command::Result Command::Call(const std::vector<Argument>& arguments) const
{
    switch (resultType)
    {
    case '\0': Invoke<void>(procedure, arguments); return {};
    case 'S':
    {
        const char* result = Invoke<const char*>(procedure, arguments);
        return std::string(result ? result : "");
    }
    default: return Invoke<std::uint32_t>(procedure, arguments);
    }
}

} // namespace standin
