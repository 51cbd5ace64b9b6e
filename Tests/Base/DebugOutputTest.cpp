/*
 * Checks how log text is buffered and where it ends up. Sink records each piece that a
 * BufferedStringStreamBuf hands on, while the other tests write to the standard streams and
 * compare what reaches standard error or a log file.
 */
#include "Base/VisualStudioDebugOutput.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>

namespace
{

using Pieces = std::vector<std::string>;

struct Sink : orvel::base::BufferedStringStreamBuf
{
    using BufferedStringStreamBuf::BufferedStringStreamBuf;
    void OutputText(const std::string& text) override { pieces.push_back(text); }
    Pieces pieces;
};

const std::string Banner = "----------------\nBegin Log output\n----------------\n\n";

TEST(BufferedStringStreamBuf, HandsTextOnWhenFullOrFlushed)
{
    const struct
    {
        int size;
        Pieces written, flushed;
    } cases[] = {
        {0, {"a", "b", "c"}, {"a", "b", "c"}},
        {1, {"a", "b"}, {"a", "b", "c"}},
        {2, {"ab"}, {"ab", "c"}},
        {8, {}, {"abc"}},
    };
    for (const auto& c : cases)
    {
        Sink sink(c.size);
        std::ostream stream(&sink);
        stream << "abc";
        EXPECT_EQ(sink.pieces, c.written) << c.size;
        // The second flush finds nothing left and must not hand on an empty piece.
        stream << std::flush << std::flush;
        EXPECT_EQ(sink.pieces, c.flushed) << c.size;
    }
}

TEST(DebugOutput, LoadedLibrarySendsBothStreamsToTheDebugger)
{
    // Nothing here sets up an output, so the redirection must already be in place; text still
    // waiting in the stream would spoil the capture.
    std::cout.flush();
    testing::internal::CaptureStderr();
    std::cout << "information" << std::endl;
    std::cerr << "error" << std::endl;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "information\nerror\n");
}

TEST(DebugOutput, WritesALogFileAndGivesTheStreamsBack)
{
    const std::string path = testing::TempDir() + "brumelo-" + std::to_string(getpid()) + ".log";
    const std::streambuf* previous = std::cout.rdbuf();
    {
        const VisualStudioDebugOutput output(false, true, path.c_str(), 16);
        std::cerr << "rain" << std::endl;
    }
    // The block above has ended the output's life, which also completes the log file read below.
    // Both streams are compared with one pointer because they shared a buffer beforehand.
    EXPECT_EQ(std::cout.rdbuf(), previous);
    EXPECT_EQ(std::cerr.rdbuf(), previous);

    std::ifstream log(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(log), {}), Banner + "rain\n");
    std::filesystem::remove(path);
}

TEST(DebugOutput, GoesOnWithoutALogFileThatCannotBeOpened)
{
    testing::internal::CaptureStderr();
    // The temporary dies at the end of this statement, so its text is out before the capture is
    // read.
    VisualStudioDebugOutput(true, true, "no/such/folder/x.log", 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), Banner);
}

} // namespace
