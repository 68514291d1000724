// Faults at the file boundary, on real files: whatever fails, the run ends with its problem, no
// file stays open, the source is left as it was, and the output is either the old one or the
// run's whole result, with no temporary file beside it.

#include "ConversionRun.h"
#include "FaultInjectingHost.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace
{
using testfiles::CTempDir;
using testfiles::ReadBytes;
using testfiles::WriteBytes;
using testsupport::CFaultInjectingHost;
using testsupport::FileFaults;
namespace fs = std::filesystem;

constexpr const char* kTiming = "00:00:01,000 --> 00:00:02,000";

std::size_t OpenDescriptors()
{
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

/// The disk host with the faults laid over its files; the output's folder vanishes once the path
/// is confirmed when told.
class CFaultyDiskFiles : public CFaultInjectingHost
{
public:
    CFaultyDiskFiles(const FileFaults& faults, fs::path vanishing)
        : CFaultInjectingHost(faults), m_vanishing(std::move(vanishing))
    {
    }

    std::optional<std::string> PromptSavePath(const std::string& strInitialName) override
    {
        if (!m_vanishing.empty())
            fs::remove_all(m_vanishing);
        return CFaultInjectingHost::PromptSavePath(strInitialName);
    }

private:
    fs::path m_vanishing;
};

/// Enough records that the output takes several writes, however large the writer's buffer.
std::string ManyRecords()
{
    std::string strSource;
    for (int i = 1; i <= 20000; ++i)
        strSource += std::to_string(i) + "\r\n" + kTiming + "\r\nSome subtitle text\r\n\r\n";
    return strSource;
}

constexpr const char* kOldOutput = "{1}{2}The output of an earlier run\r\n";

enum class Kept
{
    exact,  ///< the output holds strOutput
    old,    ///< the output holds what it held before the run
    nothing ///< no output file
};

struct FaultCase
{
    const char* szName;
    std::string strSource;
    FileFaults faults;
    bool bFolderVanishes;               // the output's folder is removed once the path is confirmed
    std::optional<ProblemKind> problem; // cantRead names the source, cantWrite the output
    int nSystemError;                   // the problem's
    Kept kept;
    std::string strOutput;
};

std::ostream& operator<<(std::ostream& os, const FaultCase& c)
{
    return os << c.szName;
}

class FaultInjectionTest : public ::testing::TestWithParam<FaultCase>
{
};

TEST_P(FaultInjectionTest, EndsWithItsProblemAndClosesEverything)
{
    const FaultCase& c = GetParam();
    CTempDir dir;
    const fs::path source = dir / "source.srt";
    WriteBytes(source, c.strSource);
    fs::create_directory(dir / "out");
    const std::string strOutput = (dir / "out" / "out.txt").string();
    ConversionSettings settings;
    settings.m_strSource = source.string();
    settings.m_strOutput = "previous.txt";
    settings.m_strFrameRate = "25";
    if (!c.bFolderVanishes)
        WriteBytes(strOutput, kOldOutput);
    CFaultyDiskFiles host(c.faults, c.bFolderVanishes ? dir / "out" : fs::path());
    host.m_confirmed = strOutput;

    const std::size_t nOpenBefore = OpenDescriptors();
    ConversionRun(settings, host);

    EXPECT_EQ(OpenDescriptors(), nOpenBefore) << "a file was left open";
    EXPECT_EQ(ReadBytes(source), c.strSource) << "the source changed";
    EXPECT_EQ(settings.m_strOutput, strOutput);
    std::vector<Problem> expected;
    if (c.problem)
        expected.push_back(
            {.kind = *c.problem,
             .strPath = *c.problem == ProblemKind::cantRead ? source.string() : strOutput,
             .nSystemError = c.nSystemError});
    EXPECT_EQ(host.m_problems, expected);
    EXPECT_EQ(host.m_misuses, std::vector<std::string>{});
    EXPECT_EQ(host.m_nOpen, 0);
    switch (c.kept)
    {
    case Kept::exact:
        EXPECT_EQ(ReadBytes(strOutput), c.strOutput);
        break;
    case Kept::old:
        EXPECT_EQ(ReadBytes(strOutput), kOldOutput);
        break;
    case Kept::nothing:
        EXPECT_FALSE(fs::exists(strOutput));
        break;
    }
    if (fs::exists(dir / "out"))
    {
        for (const auto& entry : fs::directory_iterator(dir / "out"))
            EXPECT_EQ(entry.path().filename(), "out.txt") << "a temporary file was left";
    }
}

const std::string kTwoRecords =
    std::string("1\n") + kTiming + "\nHello world\n\n2\n" + kTiming + "\nBye\n";

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultInjectionTest,
    ::testing::Values(
        // A read error is reported, and the record it cuts short is not written.
        FaultCase{"read_fails_inside_text", kTwoRecords,
                  FileFaults{.nReadable = kTwoRecords.find("lo world")}, false,
                  ProblemKind::cantRead, EIO, Kept::exact, ""},
        FaultCase{"read_fails_inside_timing_line", kTwoRecords,
                  FileFaults{.nReadable = kTwoRecords.find("0:02,000")}, false,
                  ProblemKind::cantRead, EIO, Kept::exact, ""},
        FaultCase{"read_fails_after_second_number", kTwoRecords,
                  FileFaults{.nReadable = kTwoRecords.find("\n", kTwoRecords.find("\n2") + 1)},
                  false, ProblemKind::cantRead, EIO, Kept::exact, "{25}{50}Hello world\r\n"},
        FaultCase{"read_fails_between_records", kTwoRecords,
                  FileFaults{.nReadable = kTwoRecords.find("2\n")}, false, ProblemKind::cantRead,
                  EIO, Kept::exact, "{25}{50}Hello world\r\n"},
        // The system's own reason: the folder for the temporary file is gone.
        FaultCase{"output_folder_vanishes", kTwoRecords, FileFaults{}, true, ProblemKind::cantWrite,
                  ENOENT, Kept::nothing, ""},
        FaultCase{"first_write_fails", ManyRecords(), FileFaults{.nFailingWrite = 1}, false,
                  ProblemKind::cantWrite, ENOSPC, Kept::old, ""},
        FaultCase{"write_fails_midway", ManyRecords(), FileFaults{.nFailingWrite = 2}, false,
                  ProblemKind::cantWrite, ENOSPC, Kept::old, ""},
        FaultCase{"disk_full_at_close", kTwoRecords,
                  FileFaults{.bCloseFails = true, .nWriteError = EDQUOT}, false,
                  ProblemKind::cantWrite, EDQUOT, Kept::old, ""},
        FaultCase{"converts", kTwoRecords, FileFaults{}, false, std::nullopt, 0, Kept::exact,
                  "{25}{50}Hello world\r\n{25}{50}Bye\r\n"}),
    [](const auto& info) { return std::string(info.param.szName); });

TEST(FaultInjection, FullDeviceClosesEverything)
{
    CTempDir dir;
    const fs::path source = dir / "source.srt";
    const std::string strSource = ManyRecords();
    WriteBytes(source, strSource);
    ConversionSettings settings;
    settings.m_strSource = source.string();
    settings.m_strFrameRate = "25";
    // The command line's way with files: a device is written as it is.
    CFaultInjectingHost host({}, FileKinds::any);
    host.m_confirmed = "/dev/full";

    const std::size_t nOpenBefore = OpenDescriptors();
    ConversionRun(settings, host);

    EXPECT_EQ(OpenDescriptors(), nOpenBefore) << "a file was left open";
    const Problem expected{
        .kind = ProblemKind::cantWrite, .strPath = "/dev/full", .nSystemError = ENOSPC};
    EXPECT_EQ(host.m_problems, std::vector<Problem>{expected});
    EXPECT_EQ(ReadBytes(source), strSource);
}
} // namespace
