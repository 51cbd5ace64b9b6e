#include "StandIns/D3DX/ChildProcess.h"

#include "StandIns/D3DX/CompileError.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>

namespace standin
{
namespace
{

// A compilation takes milliseconds. The limit ends a child that hangs: glslang on some text, or a lock that another
// thread of the parent held when it forked.
constexpr std::chrono::seconds TimeLimit(5);

CompileError OutOfTime()
{
    return CompileError("ERROR: the compiler did not finish within " + std::to_string(TimeLimit.count()) + " s");
}

constexpr char Finished = 'F', Failed = 'E';

void WriteAll(int pipe, const std::string& bytes)
{
    for (std::size_t written = 0; written < bytes.size();)
    {
        const ssize_t part = write(pipe, bytes.data() + written, bytes.size() - written);
        if (part < 0 && errno != EINTR)
            return;
        written += static_cast<std::size_t>(std::max<ssize_t>(part, 0));
    }
}

/// The child's side. Its crash is for the parent to report, so it dies without a report of the sanitizers or the
/// fuzzer and without a core file. It leaves by _exit, which runs no destructor and flushes none of the parent's
/// buffered output.
[[noreturn]] void Serve(const std::function<std::string()>& work, int pipe)
{
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP})
        std::signal(signal, SIG_DFL);
    const rlimit noCoreFile{0, 0};
    setrlimit(RLIMIT_CORE, &noCoreFile);
    dup2(open("/dev/null", O_WRONLY | O_CLOEXEC), STDERR_FILENO);

    std::string reply(1, Finished);
    try
    {
        reply += work();
    }
    catch (const std::exception& error)
    {
        reply = Failed + std::string(error.what());
    }
    catch (...)
    {
        reply = Failed + std::string("ERROR: the compiler failed");
    }
    std::string framed;
    crossing::Put(framed, reply);
    WriteAll(pipe, framed);
    _exit(0);
}

/// All that the child writes until it ends, or nothing if it is still writing at the time limit.
std::optional<std::string> ReadAll(int pipe, Deadline end)
{
    using Clock = Deadline::clock;
    std::string bytes;
    for (char buffer[1 << 16];;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd readable{pipe, POLLIN, 0};
        const int ready = poll(&readable, 1, static_cast<int>(std::max<decltype(left)>(left, 0)));
        const ssize_t part = ready > 0 ? read(pipe, buffer, sizeof buffer) : -1;
        if (part < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return std::nullopt;
        if (part <= 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(part));
    }
}

} // namespace

Deadline StartTimeLimit()
{
    return Deadline::clock::now() + TimeLimit;
}

void CheckTimeLimit(Deadline deadline)
{
    if (Deadline::clock::now() >= deadline)
        throw OutOfTime();
}

std::string RunInChildProcess(const std::function<std::string()>& work, Deadline deadline)
{
    CheckTimeLimit(deadline);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw CompileError("ERROR: no pipe to the compiler's process");
    const pid_t child = fork();
    if (child == 0)
    {
        close(ends[0]);
        Serve(work, ends[1]);
    }
    close(ends[1]);
    const std::optional<std::string> bytes = child > 0 ? ReadAll(ends[0], deadline) : std::nullopt;
    close(ends[0]);
    if (child < 0)
        throw CompileError("ERROR: the compiler's process did not start");

    if (!bytes) // out of time
        kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR)
    {
    }
    if (!bytes)
        throw OutOfTime();

    // A crash while writing leaves fewer bytes than the size in front of them announces.
    std::size_t size = 0;
    if (bytes->size() > sizeof size)
        crossing::Reader(*bytes).Take(size);
    if (size == 0 || bytes->size() != sizeof size + size)
        throw CompileError("ERROR: the compiler crashed");
    const std::string_view reply = std::string_view(*bytes).substr(sizeof size);
    if (reply[0] == Failed)
        throw CompileError(std::string(reply.substr(1)));
    return std::string(reply.substr(1));
}

} // namespace standin
