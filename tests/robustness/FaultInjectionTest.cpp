// Faults at the file boundary, on real files: whatever fails, the run ends with its problem, no
// file stays open, the source is left as it was, and the output is either the old one or the
// run's whole result, with no temporary file beside it.

#include "ConversionRun.h"
#include "FileAccess.h"
#include "TestFiles.h"
#include "TestHosts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
using testfiles::CTempDir;
using testfiles::ReadBytes;
using testfiles::WriteBytes;
namespace fs = std::filesystem;

constexpr const char* kTiming = "00:00:01,000 --> 00:00:02,000";

std::size_t OpenDescriptors()
{
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

/// A real file source that fails to read once nReadable bytes have been given.
class CFailingSource : public CByteSource
{
public:
    CFailingSource(std::unique_ptr<CByteSource> pFile, std::size_t nReadable)
        : m_pFile(std::move(pFile)), m_nLeft(nReadable)
    {
    }
    std::size_t Read(char* pBuffer, std::size_t nSize) override
    {
        const std::size_t nRead = m_pFile->Read(pBuffer, std::min(nSize, m_nLeft));
        m_nLeft -= nRead;
        return nRead;
    }
    bool Failed() const override { return m_nLeft == 0; }

private:
    std::unique_ptr<CByteSource> m_pFile;
    std::size_t m_nLeft;
};

/// A real file output whose nFailingWrite-th write (1-based) writes nothing and fails, or whose
/// close fails before the output is put in place (a full disk at the flush).
class CFailingSink : public CByteSink
{
public:
    CFailingSink(std::unique_ptr<CByteSink> pFile, int nFailingWrite, bool bCloseFails)
        : m_pFile(std::move(pFile)), m_nFailingWrite(nFailingWrite), m_bCloseFails(bCloseFails)
    {
    }
    bool Write(const char* pData, std::size_t nSize) override
    {
        if (++m_nWrites == m_nFailingWrite)
            return false;
        return m_pFile->Write(pData, nSize);
    }
    bool Close() override { return !m_bCloseFails && m_pFile->Close(); }

private:
    std::unique_ptr<CByteSink> m_pFile;
    int m_nWrites = 0;
    int m_nFailingWrite;
    bool m_bCloseFails;
};

struct Fault
{
    std::size_t nSourceReadable = std::string::npos;
    int nFailingWrite = 0;
    bool bCloseFails = false;
    bool bFolderVanishes = false; // the output's folder is removed once the path is confirmed
};

class CFaultyDiskFiles : public testhosts::CRecordingHost
{
public:
    CFaultyDiskFiles(const Fault& fault, const std::string& strConfirmed, fs::path vanishing)
        : CRecordingHost(strConfirmed), m_fault(fault), m_vanishing(std::move(vanishing))
    {
    }

    std::optional<std::string> PromptSavePath(const std::string& strInitialName) override
    {
        if (!m_vanishing.empty())
            fs::remove_all(m_vanishing);
        return CRecordingHost::PromptSavePath(strInitialName);
    }
    Opened<CByteSource> OpenSource(const std::string& strPath) override
    {
        auto file = CRecordingHost::OpenSource(strPath);
        if (file.pStream == nullptr)
            return file;
        return {std::make_unique<CFailingSource>(std::move(file.pStream), m_fault.nSourceReadable)};
    }
    Opened<CByteSink> OpenOutput(const std::string& strPath) override
    {
        auto file = CRecordingHost::OpenOutput(strPath);
        if (file.pStream == nullptr)
            return file;
        return {std::make_unique<CFailingSink>(std::move(file.pStream), m_fault.nFailingWrite,
                                               m_fault.bCloseFails)};
    }

private:
    Fault m_fault;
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
    Fault fault;
    std::optional<ProblemKind> problem; // cantRead names the source, cantWrite the output
    bool bSystemReason;                 // the problem carries the system's error number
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
    if (!c.fault.bFolderVanishes)
        WriteBytes(strOutput, kOldOutput);
    CFaultyDiskFiles host(c.fault, strOutput, c.fault.bFolderVanishes ? dir / "out" : fs::path());

    const std::size_t nOpenBefore = OpenDescriptors();
    ConversionRun(settings, host);

    EXPECT_EQ(OpenDescriptors(), nOpenBefore) << "a file was left open";
    EXPECT_EQ(ReadBytes(source), c.strSource) << "the source changed";
    EXPECT_EQ(settings.m_strOutput, strOutput);
    std::vector<Problem> expected;
    if (c.problem)
        expected.push_back(
            {.kind = *c.problem,
             .strPath = *c.problem == ProblemKind::cantRead ? source.string() : strOutput});
    std::vector<Problem> problems = host.m_problems;
    for (Problem& problem : problems)
        EXPECT_EQ(std::exchange(problem.nSystemError, 0) != 0, c.bSystemReason);
    EXPECT_EQ(problems, expected);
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
                  Fault{.nSourceReadable = kTwoRecords.find("lo world")}, ProblemKind::cantRead,
                  false, Kept::exact, ""},
        FaultCase{"read_fails_inside_timing_line", kTwoRecords,
                  Fault{.nSourceReadable = kTwoRecords.find("0:02,000")}, ProblemKind::cantRead,
                  false, Kept::exact, ""},
        FaultCase{"read_fails_after_second_number", kTwoRecords,
                  Fault{.nSourceReadable = kTwoRecords.find("\n", kTwoRecords.find("\n2") + 1)},
                  ProblemKind::cantRead, false, Kept::exact, "{25}{50}Hello world\r\n"},
        FaultCase{"read_fails_between_records", kTwoRecords,
                  Fault{.nSourceReadable = kTwoRecords.find("2\n")}, ProblemKind::cantRead, false,
                  Kept::exact, "{25}{50}Hello world\r\n"},
        FaultCase{"output_folder_vanishes", kTwoRecords, Fault{.bFolderVanishes = true},
                  ProblemKind::cantWrite, true, Kept::nothing, ""},
        FaultCase{"first_write_fails", ManyRecords(), Fault{.nFailingWrite = 1},
                  ProblemKind::cantWrite, false, Kept::old, ""},
        FaultCase{"write_fails_midway", ManyRecords(), Fault{.nFailingWrite = 2},
                  ProblemKind::cantWrite, false, Kept::old, ""},
        FaultCase{"disk_full_at_close", kTwoRecords, Fault{.bCloseFails = true},
                  ProblemKind::cantWrite, false, Kept::old, ""},
        FaultCase{"converts", kTwoRecords, Fault{}, std::nullopt, false, Kept::exact,
                  "{25}{50}Hello world\r\n{25}{50}Bye\r\n"}),
    [](const auto& info) { return std::string(info.param.szName); });

/// The command line's way with files: pipes and devices are written as they are.
class CAnyFileHost : public testhosts::CRecordingHost
{
public:
    explicit CAnyFileHost(const std::string& strConfirmed) : CRecordingHost(strConfirmed) {}
    Opened<CByteSink> OpenOutput(const std::string& strPath) override
    {
        return OpenOutputFile(strPath, FileKinds::any);
    }
};

TEST(FaultInjection, FullDeviceClosesEverything)
{
    CTempDir dir;
    const fs::path source = dir / "source.srt";
    const std::string strSource = ManyRecords();
    WriteBytes(source, strSource);
    ConversionSettings settings;
    settings.m_strSource = source.string();
    settings.m_strFrameRate = "25";
    CAnyFileHost host("/dev/full");

    const std::size_t nOpenBefore = OpenDescriptors();
    ConversionRun(settings, host);

    EXPECT_EQ(OpenDescriptors(), nOpenBefore) << "a file was left open";
    const Problem expected{
        .kind = ProblemKind::cantWrite, .strPath = "/dev/full", .nSystemError = ENOSPC};
    EXPECT_EQ(host.m_problems, std::vector<Problem>{expected});
    EXPECT_EQ(ReadBytes(source), strSource);
}
} // namespace
