/*
 * Pins down what a caller of RunInChildProcess gets: a value equal to the one the work returned,
 * or a CompileError. Each case passes a callable and a deadline, then compares the result or the
 * message of the exception. Whether the work throws, dies or runs out of time, the failure arrives
 * in that one type, so a single handler is enough.
 */
#include "StandIns/D3DX/ChildProcess.h"

#include "StandIns/D3DX/CompileError.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <csignal>

using standin::CompileError;
using standin::Deadline;
using standin::RunInChildProcess;
using standin::StartTimeLimit;
using testing::HasSubstr;
using testing::ThrowsMessage;

namespace
{

TEST(ChildProcess, HandsBackWhatTheWorkMade)
{
    // 100000 words of 4 bytes are 400000 bytes, while a Linux pipe holds 64 KiB by default, so the
    // parent has to read while the child is still writing.
    std::vector<unsigned> words(100000);
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<unsigned>(i * 2654435761u);
    EXPECT_EQ(RunInChildProcess([&] { return words; }, StartTimeLimit()), words) << "more than a pipe holds at once";

    const std::map<std::string, std::vector<float>> constants = {{"", {}}, {"weights", {0.5f, -0.0f, 1e-30f}}};
    EXPECT_EQ(RunInChildProcess([&] { return constants; }, StartTimeLimit()), constants);
    const std::vector<std::vector<unsigned>> shaders = {{1, 2}, {}, {3}};
    EXPECT_EQ(RunInChildProcess([&] { return shaders; }, StartTimeLimit()), shaders);
    EXPECT_EQ(RunInChildProcess([] { return std::string("a\0b", 3); }, StartTimeLimit()), std::string("a\0b", 3));
}

TEST(ChildProcess, TurnsAnExceptionOrACrashOfTheWorkIntoACompileError)
{
    // _exit(0) ends the child with a status of success but without a result, and that has to count
    // as a crash too.
    const struct
    {
        std::function<std::string()> work;
        const char* error;
    } cases[] = {
        {[]() -> std::string { throw CompileError("ERROR: 3: 'x' : undeclared"); }, "ERROR: 3: 'x' : undeclared"},
        {[]() -> std::string { throw std::length_error("basic_string::_M_create"); }, "basic_string::_M_create"},
        {[]() -> std::string { throw 1; }, "ERROR: the compiler failed"},
        {[]() -> std::string { return std::raise(SIGSEGV) ? "" : "raised"; }, "ERROR: the compiler crashed"},
        {[]() -> std::string { std::abort(); }, "ERROR: the compiler crashed"},
        {[]() -> std::string { _exit(0); }, "ERROR: the compiler crashed"},
    };
    for (const auto& c : cases)
        EXPECT_THAT([&] { RunInChildProcess(c.work, StartTimeLimit()); },
                    ThrowsMessage<CompileError>(HasSubstr(c.error)))
            << c.error;
}

// The steps of one task share its deadline: a child that hangs ends there, and after it none starts.
TEST(ChildProcess, EndsAtTheDeadlineOfTheWholeTask)
{
    // Both calls use this one point in time: hang uses up the 200 ms, so finish meets a deadline
    // that has passed and fails although its work is instant.
    const Deadline soon = Deadline::clock::now() + std::chrono::milliseconds(200);
    const auto hang = []() -> std::string
    {
        pause();
        return "";
    };
    const auto finish = [] { return std::string("finished"); };
    const auto outOfTime = ThrowsMessage<CompileError>(HasSubstr("did not finish within 5 s"));
    EXPECT_THAT([&] { RunInChildProcess(hang, soon); }, outOfTime);
    EXPECT_THAT([&] { RunInChildProcess(finish, soon); }, outOfTime);
}

} // namespace
