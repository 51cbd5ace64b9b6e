#include "StandIns/D3DX/Sources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace standin
{
namespace
{

std::string TooLarge(std::size_t maxBytes)
{
    return "is larger than " + std::to_string(maxBytes) + " bytes";
}

/// Why a file that is there is not taken; empty when it is.
std::string Refuse(const struct stat& status, std::size_t maxBytes)
{
    if (!S_ISREG(status.st_mode))
        return "is not a regular file";
    return static_cast<std::uintmax_t>(status.st_size) > maxBytes ? TooLarge(maxBytes) : "";
}

} // namespace

std::optional<std::string> ReadFile(LPCSTR name, std::size_t maxBytes, std::string& refusal)
{
    // The kind and size come first, so that no device is opened. Opening a pipe would wait for a writer: one put in
    // the file's place between the two checks does not wait either, and the second check refuses it.
    struct stat status = {};
    if (stat(name, &status) != 0)
    {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        refusal = missing ? "" : std::string("cannot be read: ") + std::strerror(errno);
        // A link is there, even when what it leads to is not.
        if (missing && lstat(name, &status) == 0)
            refusal = "is a link to a file that is not there";
        return std::nullopt;
    }
    if (refusal = Refuse(status, maxBytes); !refusal.empty())
        return std::nullopt;
    const int file = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0)
    {
        refusal = std::string("cannot be opened: ") + std::strerror(errno);
        return std::nullopt;
    }
    if (fstat(file, &status) != 0)
        refusal = std::string("cannot be read: ") + std::strerror(errno);
    else
        refusal = Refuse(status, maxBytes);

    // The file may grow while it is read: a byte beyond the limit tells.
    std::string bytes;
    while (refusal.empty())
    {
        char buffer[1 << 16];
        const ssize_t part = read(file, buffer, std::min(sizeof buffer, maxBytes + 1 - bytes.size()));
        if (part < 0 && errno == EINTR)
            continue;
        if (part < 0)
            refusal = std::string("cannot be read: ") + std::strerror(errno);
        else if (part == 0)
            break;
        else if (bytes.append(buffer, static_cast<std::size_t>(part)).size() > maxBytes)
            refusal = TooLarge(maxBytes);
    }
    close(file);
    if (!refusal.empty())
        return std::nullopt;
    return bytes;
}

std::optional<std::string> ReadResource(HMODULE module, LPCSTR name)
{
    const HRSRC resource = FindResourceA(module, name, RT_RCDATA);
    if (!resource)
        return std::nullopt;
    return std::string(static_cast<const char*>(LockResource(LoadResource(module, resource))),
                       SizeofResource(module, resource));
}

} // namespace standin
