// Values beyond 32 bits wherever a file or a setting can bring them: numbers of any length, and
// offsets and stretches of any 32-bit value, through whole runs. The expected values come from
// exact big-integer arithmetic on the same double steps; under UBSan these also prove that no
// step overflows a signed type.

#include "ConversionRun.h"
#include "FaultInjectingHost.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace
{
using testfiles::CTempDir;
using testfiles::ReadBytes;
using testfiles::WriteBytes;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct RunOutput
{
    std::string strOutput;
    std::vector<Problem> problems; // the source named "in.srt"
};

RunOutput RunOn(const std::string& strSource, const char* szRate, std::int32_t nOffset,
                std::int32_t nStretch)
{
    CTempDir dir;
    WriteBytes(dir / "in.srt", strSource);
    ConversionSettings settings;
    settings.m_strSource = (dir / "in.srt").string();
    settings.m_strFrameRate = szRate;
    settings.m_nOffset = nOffset;
    settings.m_nTimeScale = nStretch;
    const std::string strOutput = (dir / "out.txt").string();
    RunOutput result;
    testsupport::CFaultInjectingHost host;
    host.m_confirmed = strOutput;
    ConversionRun(settings, host);
    result.problems = host.m_problems;
    result.strOutput = ReadBytes(strOutput);
    for (Problem& problem : result.problems)
        if (problem.strPath == settings.m_strSource)
            problem.strPath = "in.srt";
    return result;
}

// A record number of any length is taken modulo 2^32; the record after a bad one is counted on
// from it, wrapping too.
TEST(Overflow, RecordNumbersOfAnyLength)
{
    const struct
    {
        const char* szName;
        std::string strNumber;
        std::int32_t nNext; // the number the problem names for the bad record behind it
    } cases[] = {
        {"thousand ones", std::string(1000, '1'), -954437176},
        {"five thousand nines", std::string(5000, '9'), 0},
        {"negative five thousand nines", "-" + std::string(5000, '9'), 2},
        {"largest unsigned 32-bit", "4294967295", 0},
        {"negative thousand ones", "-" + std::string(1000, '1'), 954437178},
        {"leading zeros", std::string(3000, '0') + "42", 43},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szName);
        const RunOutput result =
            RunOn(c.strNumber + "\n00:00:01,000 --> 00:00:02,000\nA\n\nnot a number\n", "25", 0, 0);
        EXPECT_EQ(result.strOutput, "{25}{50}A\r\n");
        const Problem expected{.kind = ProblemKind::invalidFormat,
                               .strPath = "in.srt",
                               .nRecord = c.nNext,
                               .nLine = 5};
        EXPECT_EQ(result.problems, std::vector<Problem>{expected});
    }
}

// The largest and the most negative times a timing line can hold, under extreme settings.
TEST(Overflow, ExtremeOffsetsAndStretchesThroughWholeRuns)
{
    const struct
    {
        const char* szRate;
        std::int32_t nOffset;
        std::int32_t nStretch;
        const char* szOutput;
    } cases[] = {
        {"100", kMax, kMax, "{7615834}{618872942}\r\n"},
        {"100", kMin, kMin, "{1019320257}{1630576267}\r\n"},
        {"23.976", kMin, kMax, "{1355987635}{-94158362}\r\n"},
        {"10", kMax, kMin, "{821337}{-367549792}\r\n"},
        {"25", kMax, -36000, "{0}{0}\r\n"},
        {"29.97", 0, kMax, "{587907515}{-1224786228}\r\n"},
        {"25", kMax, 0, "{1082802821}{1072918094}\r\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.szRate) + " offset " + std::to_string(c.nOffset) + " stretch " +
                     std::to_string(c.nStretch));
        const RunOutput result =
            RunOn("1\n99:99:99,999 --> -9:-9:-9,-99\n", c.szRate, c.nOffset, c.nStretch);
        EXPECT_TRUE(result.problems.empty());
        EXPECT_EQ(result.strOutput, c.szOutput);
    }
}
} // namespace
