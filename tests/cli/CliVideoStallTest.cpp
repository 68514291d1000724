// quorvane-cli --frame-rate-from on a video whose disk stalls (a FUSE folder, CStallingFolder):
// the command answers at its deadline, without waiting for the stall, and ends at once when told.

#include "CliRun.h"
#include "StallingFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>

namespace
{
using testfiles::CTempDir;
using testfiles::Fixture;
namespace fs = std::filesystem;

// A stall lasts until the test ends, and at least two minutes. The command's deadline is 10 s: one
// that waited for the stall would still run at these limits.
constexpr std::chrono::seconds kAnswerLimit{25};
constexpr std::chrono::seconds kEndAfterSignalLimit{5};

struct StallCase
{
    const char* szName;
    const char* szVideo; ///< a file of the stalling folder
    const char* szStep;  ///< what the folder says once the video's request has come to the stall
};

std::ostream& operator<<(std::ostream& os, const StallCase& c)
{
    return os << c.szVideo;
}

const StallCase kStalls[] = {
    {"open", "open.mkv", "opening"},
    {"stat", "stat.mkv", "looking"},
};

/// The names in dir, not below it.
std::set<std::string> Entries(const CTempDir& dir)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.Path()))
        names.insert(entry.path().filename().string());
    return names;
}

// Besides the source and the folder: only the command's captured streams, no output and no
// temporary.
const std::set<std::string> kEntriesAfter = {"cli.err", "cli.out", "mount", "movie.srt"};

/// The source in a folder of its own beside the stalling folder, and the command started on
/// the case's video.
class CliVideoStallTest : public ::testing::TestWithParam<StallCase>
{
protected:
    void SetUp() override
    {
        fs::copy_file(Fixture("cli", "movie.srt"), m_dir / "movie.srt");
        m_pFolder =
            std::make_unique<CStallingFolder>(m_dir / "mount", Fixture("video", "rate_25.mkv"));
        SKIP_WITHOUT_STALLING_FOLDER(*m_pFolder);
        m_pCli = std::make_unique<CCliProcess>(m_dir, std::string("--frame-rate-from mount/") +
                                                          GetParam().szVideo + " movie.srt");
    }

    CTempDir m_dir;
    std::unique_ptr<CStallingFolder> m_pFolder;
    std::unique_ptr<CCliProcess> m_pCli;
};

TEST_P(CliVideoStallTest, AnswersAtTheDeadline)
{
    const auto result = m_pCli->WaitFor(kAnswerLimit);

    ASSERT_TRUE(result) << "still running " << kAnswerLimit.count() << " s after its start";
    EXPECT_EQ(result->nExit, 1);
    EXPECT_EQ(result->strErr, std::string("quorvane-cli: No video frame rate in: mount/") +
                                  GetParam().szVideo + " (took too long to read)\n");
    EXPECT_EQ(result->strOut, "");
    EXPECT_EQ(Entries(m_dir), kEntriesAfter);
}

TEST_P(CliVideoStallTest, EndsAtOnceOnSigterm)
{
    // Its helper is held in the kernel, in the folder's request.
    ASSERT_TRUE(m_pFolder->WaitForLine(GetParam().szStep));
    ASSERT_EQ(::kill(m_pCli->Pid(), SIGTERM), 0);
    const auto result = m_pCli->WaitFor(kEndAfterSignalLimit);

    ASSERT_TRUE(result) << "still running " << kEndAfterSignalLimit.count() << " s after SIGTERM";
    // The command keeps the signal's default action: ended by it, nothing said.
    EXPECT_EQ(result->nSignal, SIGTERM);
    EXPECT_EQ(result->strErr, "");
    EXPECT_EQ(result->strOut, "");
    EXPECT_EQ(Entries(m_dir), kEntriesAfter);
}

INSTANTIATE_TEST_SUITE_P(Stalls, CliVideoStallTest, ::testing::ValuesIn(kStalls),
                         testfiles::CaseName());

} // namespace
