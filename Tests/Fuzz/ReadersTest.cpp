// What these catch is a crash, a hang, an exception or a report of the sanitizers.
#include "Tests/Fuzz/Readers.h"

#include "Tests/Support/CapturedOutput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{

class EveryReader : public testing::TestWithParam<std::size_t>
{
protected:
    void Read(const std::string& bytes) const
    {
        std::istringstream stream(bytes);
        EXPECT_NO_THROW(m_reader.readAndUse(stream)) << testing::PrintToString(bytes);
    }

    const test::Reader& m_reader = test::GetReaders()[GetParam()];
    const test::CapturedOutput m_complaints{std::cerr};
};

TEST_P(EveryReader, SurvivesItsOwnOutputCutAtEveryLength)
{
    for (std::size_t length = 0; length <= m_reader.sample.size(); ++length)
        Read(m_reader.sample.substr(0, length));
}

INSTANTIATE_TEST_SUITE_P(Readers, EveryReader, testing::Range<std::size_t>(0, test::GetReaders().size()),
                         [](const auto& reader) { return test::GetReaders()[reader.param].name; });

// Each case is an effect file that once crashed the process, behind the byte that picks its reader.
TEST(EffectReaders, SurviveWhatTheFuzzerFound)
{
    const test::CapturedOutput said{std::cout}, complaints{std::cerr};
    for (const auto& found : std::filesystem::directory_iterator(EFFECT_CASES_DIR))
    {
        std::ifstream stream(found.path(), std::ios::binary);
        const std::size_t reader = static_cast<unsigned char>(stream.get());
        ASSERT_LT(reader, test::GetEffectReaders().size()) << found.path();
        EXPECT_NO_THROW(test::GetEffectReaders()[reader].readAndUse(stream)) << found.path();
    }
}

} // namespace
