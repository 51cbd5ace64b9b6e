/*
 * Checks Win32 calls for mutexes, modules and resources. A module can be found by name only during
 * the lifetime of its object, so the test looks it up inside a scope and again after it.
 */
#include "StandIns/Win32/Module.h"

#include <gtest/gtest.h>

#include <future>

namespace
{

int Answer()
{
    return 42;
}

TEST(Win32, MutexWaitTimesOutWhileAnotherThreadOwnsIt)
{
    const HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
    const auto takeFromAnotherThread = [=]
    {
        // Releases what it takes, so the mutex is not left to a thread that has ended.
        const auto take = [=] { return WaitForSingleObject(mutex, 1) == WAIT_OBJECT_0 && ReleaseMutex(mutex); };
        // A mutex can be taken again by its owner, so the attempt needs a thread of its own, which
        // the async policy guarantees.
        return std::async(std::launch::async, take).get();
    };
    EXPECT_FALSE(takeFromAnotherThread());
    ReleaseMutex(mutex);
    EXPECT_TRUE(takeFromAnotherThread());
    CloseHandle(mutex);
}

TEST(Win32, ModuleOffersItsExportsAndResourcesWhileItLives)
{
    {
        const standin::Module module("Quiz.dll", {{"?Answer@@YAHXZ", standin::Procedure(Answer)}},
                                     {{RT_RCDATA, 7, "seven"}});
        // The different case is deliberate: module names are matched without regard to it.
        const HMODULE handle = GetModuleHandleA("QUIZ.DLL");
        EXPECT_EQ(reinterpret_cast<int (*)()>(GetProcAddress(handle, "?Answer@@YAHXZ"))(), 42);
        EXPECT_EQ(GetProcAddress(handle, "Answer"), nullptr);

        const HRSRC resource = FindResourceA(handle, MAKEINTRESOURCEA(7), RT_RCDATA);
        const auto* bytes = static_cast<const char*>(LockResource(LoadResource(handle, resource)));
        // The length comes from the resource size, not from a terminator.
        EXPECT_EQ(std::string(bytes, SizeofResource(handle, resource)), "seven");
        EXPECT_EQ(FindResourceA(handle, MAKEINTRESOURCEA(7), RT_STRING), nullptr);
    }
    EXPECT_EQ(GetModuleHandleA("Quiz.dll"), nullptr);
    EXPECT_EQ(LoadLibraryA("Quiz.dll"), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "?Answer@@YAHXZ"), nullptr);
}

} // namespace
