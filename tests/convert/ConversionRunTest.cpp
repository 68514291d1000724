/*
 * Drives ConversionRun, which turns a SubRip source into MicroDVD lines at a given frame rate,
 * through CFaultInjectingHost, which records problems, prompts, events and misuses. A run checks
 * the frame rate, opens the source, prompts with the name in settings.m_strOutput, opens and
 * writes the output, then closes output and source. The event lists pin that order on every path,
 * and a confirmed name replaces m_strOutput. RunFilesTest and the Run tests build the host without
 * arguments and work on real files in a temporary folder. The others give the host source bytes
 * and FileFaults, then read its m_strOutput.
 */
#include "ConversionRun.h"
#include "FaultInjectingHost.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
using testfiles::CTempDir;
using testfiles::Fixture;
using testfiles::ReadBytes;
using testfiles::WriteBytes;
using testsupport::CFaultInjectingHost;
using testsupport::FileFaults;
namespace fs = std::filesystem;

// Covers one second to two. At 25 frames per second it gives {25}{50}, at 30 it gives {30}{60},
// and at 23.976 it gives {23}{47}, because 47.952 frames are cut to 47.
constexpr const char* kTiming = "00:00:01,000 --> 00:00:02,000";

/// A run's problems, and the initial names its prompt was given. The system's error numbers are
/// the file layer's choice: they are kept apart, so that a case can say whether there is one.
struct RunLog
{
    std::vector<Problem> problems; // with nSystemError 0
    std::vector<int> errors;       // each problem's system error number
    std::vector<std::string> prompts;
};

// A fresh host for each call, so nothing recorded carries over between runs; confirmed is the
// prompt's answer, and std::nullopt cancels it.
RunLog RunOnDisk(ConversionSettings& settings, const std::optional<std::string>& confirmed)
{
    CFaultInjectingHost host;
    host.m_confirmed = confirmed;
    ConversionRun(settings, host);
    RunLog log{host.m_problems, {}, host.m_prompts};
    for (Problem& problem : log.problems)
        log.errors.push_back(std::exchange(problem.nSystemError, 0));
    return log;
}

// A problem with the fields a case compares; nSystemError stays zero to match the zeroing in
// RunOnDisk.
Problem About(ProblemKind kind, const std::string& strPath, std::int32_t nRecord = 0,
              std::int64_t nLine = 0)
{
    return {.kind = kind, .strPath = strPath, .nRecord = nRecord, .nLine = nLine};
}

// The output name starts as previous.txt, the name the prompt is expected to offer, so a case can
// see whether a run replaced it.
ConversionSettings Settings(const std::string& strSource, const char* szRate = "25 (PAL)",
                            std::int32_t nOffset = 0)
{
    ConversionSettings settings;
    settings.m_strSource = strSource;
    settings.m_strOutput = "previous.txt";
    settings.m_strFrameRate = szRate;
    settings.m_nOffset = nOffset;
    return settings;
}

/// A problem with the source, whose path a case does not know beforehand.
struct SourceProblem
{
    ProblemKind kind;
    std::int32_t nRecord;
    std::int64_t nLine; ///< the source line of the fault
};

// Whole runs on files: the source is a fixture file or, when short, inline bytes.
struct RunCase
{
    const char* szName;
    const char* szFixture;
    std::string strSource;
    std::int32_t nOffset;
    std::string strOutput;
    std::optional<SourceProblem> problem;
};

std::ostream& operator<<(std::ostream& os, const RunCase& c)
{
    return os << c.szName;
}

class RunFilesTest : public ::testing::TestWithParam<RunCase>
{
};

// The source is a fixture copy or inline bytes written to source.srt, and the prompt is always
// answered with out.txt in the same folder.
TEST_P(RunFilesTest, WritesOutputAndReportsProblem)
{
    const RunCase& c = GetParam();
    CTempDir dir;
    const fs::path source = dir / "source.srt";
    if (c.szFixture != nullptr)
        fs::copy_file(Fixture("convert", c.szFixture), source);
    else
        WriteBytes(source, c.strSource);
    const std::string strOutput = (dir / "out.txt").string();
    ConversionSettings settings = Settings(source.string(), "25 (PAL)", c.nOffset);

    const RunLog log = RunOnDisk(settings, strOutput);

    // Exactly one prompt, offered the name held before the run.
    EXPECT_EQ(log.prompts, std::vector<std::string>{"previous.txt"});
    EXPECT_EQ(settings.m_strOutput, strOutput);
    EXPECT_EQ(ReadBytes(strOutput), c.strOutput);
    std::vector<Problem> expected;
    if (c.problem)
        expected.push_back(
            About(c.problem->kind, source.string(), c.problem->nRecord, c.problem->nLine));
    // At most one problem: a run stops at the first bad record, as text_too_long shows by leaving
    // out the record after it.
    EXPECT_EQ(log.problems, expected);
    // Source problems carry no system error.
    EXPECT_EQ(log.errors, std::vector<int>(expected.size(), 0));
}

// An offset of 10 adds 25 frames at 25 frames per second, so {25}{87} becomes {50}{112}. A bad
// record stops the run with the earlier records written. An end mark followed only by line ends
// and more end marks ends the input without a problem.
const RunCase kRunFilesSourcesCases[] = {
    RunCase{"two_records", "two_records.srt", "", 0, "{25}{87}Hello|world\r\n{1500}{1551}Bye\r\n",
            std::nullopt},
    RunCase{"two_records_offset_one_second", "two_records.srt", "", 10,
            "{50}{112}Hello|world\r\n{1525}{1576}Bye\r\n", std::nullopt},
    RunCase{"bad_number_at_4", "bad_number_at_4.srt", "", 0,
            "{25}{50}One\r\n{75}{100}Two\r\n{125}{150}Three\r\n",
            SourceProblem{ProblemKind::invalidFormat, 4, 13}},
    RunCase{"bad_timing_at_12", "bad_timing_at_12.srt", "", 0, "{25}{50}Ten\r\n{75}{100}Eleven\r\n",
            SourceProblem{ProblemKind::invalidFormat, 12, 10}},
    RunCase{"empty", "empty.srt", "", 0, "", std::nullopt},
    RunCase{"blank_lines_alone", "blank_lines.srt", "", 0, "", std::nullopt},
    RunCase{"cut_after_timing", "cut_after_timing.srt", "", 0, "{25}{50}First\r\n{75}{100}\r\n",
            std::nullopt},
    RunCase{"no_final_line_end", "no_final_line_end.srt", "", 0,
            "{25}{50}First\r\n{75}{100}Last line, no line end\r\n", std::nullopt},
    // Cue boundaries as players find them.
    RunCase{"cue_without_blank_line", "cue_without_blank_line.srt", "", 0,
            "{25}{50}First\r\n{75}{100}Second\r\n", std::nullopt},
    RunCase{"blank_line_of_spaces", "blank_line_of_spaces.srt", "", 0,
            "{25}{50}First\r\n{75}{100}Second\r\n", std::nullopt},
    // A 0x1A ends the input; what it cut off is told.
    RunCase{"end_mark_in_middle", "end_mark_in_middle.srt", "", 0, "{25}{50}First\r\n",
            SourceProblem{ProblemKind::stoppedAtEndMark, 0, 5}},
    RunCase{"end_mark_at_end", nullptr, std::string("1\n") + kTiming + "\nA\n\x1A\r\n\x1A", 0,
            "{25}{50}A\r\n", std::nullopt},
    RunCase{"first_record_without_number", nullptr, "Hello\n", 0, "",
            SourceProblem{ProblemKind::invalidFormat, 1, 1}},
    // The window reads SubRip alone, MicroDVD being no SubRip.
    RunCase{"microdvd_source", nullptr, "{1}{1}25\n{25}{50}A\n", 0, "",
            SourceProblem{ProblemKind::invalidFormat, 1, 1}},
    RunCase{"bad_number_after_largest_number", nullptr,
            std::string("2147483647\n") + kTiming + "\nA\n\nx\n", 0, "{25}{50}A\r\n",
            SourceProblem{ProblemKind::invalidFormat, -2147483647 - 1, 5}},
    RunCase{"text_too_long", nullptr,
            std::string("1\n") + kTiming + "\nA\n\n7\n" + kTiming + "\n" + std::string(1100, 'x') +
                "\n\n3\n" + kTiming + "\nC\n",
            0, "{25}{50}A\r\n", SourceProblem{ProblemKind::textTooLong, 7, 7}},
    RunCase{"bytes_pass_unchanged", nullptr,
            std::string("1\n") + kTiming + "\n\xE9t\xE9\rB\r\n\xC3\xA9\n", 0,
            "{25}{50}\xE9t\xE9\rB|\xC3\xA9\r\n", std::nullopt}};

INSTANTIATE_TEST_SUITE_P(Sources, RunFilesTest, ::testing::ValuesIn(kRunFilesSourcesCases),
                         testfiles::CaseName());

/// ASCII text as UTF-16 BE, without a mark.
std::string Utf16Be(std::string_view ascii)
{
    std::string strBytes;
    for (const char c : ascii)
        strBytes += {'\0', c};
    return strBytes;
}

// A byte-order mark at the very start is dropped, and MicroDVD output has none, whatever the
// source had; UTF-16 and UTF-32 reach the reader as UTF-8. The fixtures hold one text in four
// encodings.
constexpr const char* kMarkedOutput = "{25}{87}Gr\xC3\xBC\xC3\x9F"
                                      "e, "
                                      "\xE4\xB8\x96\xE7\x95\x8C|\xF0\x9F\x98\x80 smile\r\n"
                                      "{1500}{1551}Bye\r\n";

// One text in four encodings must give one output. A mark is dropped only at the very start, so a
// mark behind a blank line, or a second mark, is text and leaves the first record without its
// number. An end mark inside UTF-16 text stops the run just as in UTF-8.
const RunCase kRunFilesMarkedCases[] = {
    RunCase{"utf8", "marked_utf8.srt", "", 0, kMarkedOutput, std::nullopt},
    RunCase{"utf16le", "marked_utf16le.srt", "", 0, kMarkedOutput, std::nullopt},
    RunCase{"utf16be", "marked_utf16be.srt", "", 0, kMarkedOutput, std::nullopt},
    RunCase{"utf32le", "marked_utf32le.srt", "", 0, kMarkedOutput, std::nullopt},
    RunCase{"utf16_odd_length", "odd_length_utf16le.srt", "", 0, "{25}{50}Odd\xEF\xBF\xBD\r\n",
            std::nullopt},
    RunCase{"utf8_mark_alone", nullptr, "\xEF\xBB\xBF", 0, "", std::nullopt},
    RunCase{"utf16_mark_alone", nullptr, "\xFE\xFF", 0, "", std::nullopt},
    RunCase{"first_record_without_number", nullptr, "\xEF\xBB\xBFHello\n", 0, "",
            SourceProblem{ProblemKind::invalidFormat, 1, 1}},
    RunCase{"utf16_unpaired_surrogates", nullptr,
            "\xFE\xFF" + Utf16Be(std::string("1\n") + kTiming + "\nA") + "\xD8\x3D" + Utf16Be("B") +
                std::string("\xDE\x00", 2) + Utf16Be("\n"),
            0,
            "{25}{50}A\xEF\xBF\xBD"
            "B\xEF\xBF\xBD\r\n",
            std::nullopt},
    RunCase{"utf16_end_of_input_character", nullptr,
            "\xFE\xFF" + Utf16Be(std::string("1\n") + kTiming +
                                 "\nA\x1A"
                                 "B\n"),
            0, "{25}{50}A\r\n", SourceProblem{ProblemKind::stoppedAtEndMark, 0, 3}},
    RunCase{"mark_in_text_is_text", nullptr,
            std::string("1\n") + kTiming +
                "\nA\xEF\xBB\xBF"
                "B\n",
            0,
            "{25}{50}A\xEF\xBB\xBF"
            "B\r\n",
            std::nullopt},
    RunCase{"mark_behind_a_blank_line_is_text", nullptr,
            std::string("\n\xEF\xBB\xBF"
                        "1\n") +
                kTiming + "\nA\n",
            0, "", SourceProblem{ProblemKind::invalidFormat, 1, 2}},
    RunCase{"utf8_mark_twice", nullptr,
            std::string("\xEF\xBB\xBF\xEF\xBB\xBF"
                        "1\n") +
                kTiming + "\nA\n",
            0, "", SourceProblem{ProblemKind::invalidFormat, 1, 1}}};

INSTANTIATE_TEST_SUITE_P(Marked, RunFilesTest, ::testing::ValuesIn(kRunFilesMarkedCases),
                         testfiles::CaseName());

// A refused rate is the only problem: it has no path and no error number, no prompt is shown, and
// the output name stays, even though neither path exists.
TEST(Run, InvalidRateStopsBeforeAnyFile)
{
    for (const char* szRate : {"9", "PAL", ""})
    {
        SCOPED_TRACE(szRate);
        ConversionSettings settings = Settings("/no/such/source.srt", szRate);
        const RunLog log = RunOnDisk(settings, "/no/such/out.txt");
        EXPECT_EQ(log.problems, std::vector<Problem>{{.kind = ProblemKind::invalidFrameRate}});
        EXPECT_EQ(log.errors, std::vector<int>{0});
        EXPECT_TRUE(log.prompts.empty());
        EXPECT_EQ(settings.m_strOutput, "previous.txt");
    }
}

// A missing file and a folder both count as not found, and the system's reason is kept. The run
// stops before the prompt, so neither the output name nor the output file changes.
TEST(Run, SourceThatCannotBeOpenedStopsBeforeThePrompt)
{
    CTempDir dir;
    for (const fs::path& source : {dir / "missing.srt", dir.Path()})
    {
        SCOPED_TRACE(source);
        ConversionSettings settings = Settings(source.string());
        const RunLog log = RunOnDisk(settings, (dir / "out.txt").string());
        EXPECT_EQ(log.problems,
                  std::vector<Problem>{About(ProblemKind::fileNotFound, source.string())});
        EXPECT_NE(log.errors.at(0), 0) << "the system's reason was lost";
        EXPECT_TRUE(log.prompts.empty());
        EXPECT_EQ(settings.m_strOutput, "previous.txt");
        EXPECT_FALSE(fs::exists(dir / "out.txt"));
    }
}

// The first run writes out.txt and makes it the remembered name. The second run, with another
// offset, is cancelled at a prompt offering that name, and the file keeps the first run's bytes.
TEST(Run, CancelLeavesEarlierOutputUntouched)
{
    CTempDir dir;
    const std::string strOutput = (dir / "out.txt").string();
    ConversionSettings settings = Settings(Fixture("convert", "two_records.srt").string());
    ASSERT_TRUE(RunOnDisk(settings, strOutput).problems.empty());
    const std::string strFirst = ReadBytes(strOutput);
    ASSERT_FALSE(strFirst.empty());

    settings.m_nOffset = 10;
    const RunLog log = RunOnDisk(settings, std::nullopt);
    EXPECT_EQ(log.prompts, std::vector<std::string>{strOutput});
    EXPECT_TRUE(log.problems.empty());
    EXPECT_EQ(settings.m_strOutput, strOutput);
    EXPECT_EQ(ReadBytes(strOutput), strFirst);
}

// A missing folder, a folder and /dev/full each fail with cantWrite and an error number, yet the
// confirmed name is still kept in the settings.
TEST(Run, OutputThatCannotBeWrittenIsReportedAndKept)
{
    CTempDir dir;
    for (const fs::path& output :
         {dir / "missing-folder" / "out.txt", dir.Path(), fs::path("/dev/full")})
    {
        SCOPED_TRACE(output);
        ConversionSettings settings = Settings(Fixture("convert", "two_records.srt").string());
        const RunLog log = RunOnDisk(settings, output.string());
        EXPECT_EQ(log.problems,
                  std::vector<Problem>{About(ProblemKind::cantWrite, output.string())});
        EXPECT_NE(log.errors.at(0), 0) << "the system's reason was lost";
        EXPECT_EQ(settings.m_strOutput, output.string());
    }
}

// Five spellings of the source are all refused, among them a symbolic link and a hard link. A hard
// link has a name of its own, so the check must compare the files, not the path text, and the
// source's bytes stay the same.
TEST(Run, SourceConfirmedAsOutputIsRefused)
{
    CTempDir dir;
    const fs::path source = dir / "source.srt";
    fs::copy_file(Fixture("convert", "two_records.srt"), source);
    const std::string strBefore = ReadBytes(source);
    fs::create_symlink(source, dir / "link.srt");
    fs::create_hard_link(source, dir / "hard.srt");
    fs::create_directory(dir / "sub");
    for (const fs::path& output :
         {source, dir / "." / "source.srt", dir / "sub" / ".." / "source.srt", dir / "link.srt",
          dir / "hard.srt"})
    {
        SCOPED_TRACE(output);
        ConversionSettings settings = Settings(source.string());
        const RunLog log = RunOnDisk(settings, output.string());
        EXPECT_EQ(log.problems,
                  std::vector<Problem>{About(ProblemKind::sourceIsOutput, output.string())});
        EXPECT_EQ(log.errors, std::vector<int>{0});
        EXPECT_EQ(settings.m_strOutput, output.string());
        EXPECT_EQ(ReadBytes(source), strBefore);
    }
}

// The default host reads and writes regular files alone, without ever waiting on another
// program: a pipe, a socket, a device or a folder is refused at once as the usual problem.
TEST(Run, DefaultHostRefusesFilesThatAreNotRegularWithoutWaiting)
{
    CTempDir dir;
    const fs::path source = dir / "source.srt";
    WriteBytes(source, std::string("1\n") + kTiming + "\nA\n");
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path socketPath = dir / "socket";
    const int nSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zeroed and at most sizeof sun_path - 1 bytes are copied, so the path stays
    // NUL-terminated.
    socketPath.string().copy(address.sun_path, sizeof address.sun_path - 1);
    // bind creates the socket file that a case then gives the run as its source.
    ASSERT_EQ(bind(nSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // A source that is not a regular file fails with fileNotFound before any prompt; an output
    // that is not a regular file fails with cantWrite after the one prompt.
    const struct
    {
        fs::path source;
        fs::path output;
        ProblemKind kind;
        std::size_t nPrompts;
    } cases[] = {
        {fifo, dir / "out.txt", ProblemKind::fileNotFound, 0},
        {socketPath, dir / "out.txt", ProblemKind::fileNotFound, 0},
        {"/dev/zero", dir / "out.txt", ProblemKind::fileNotFound, 0},
        {dir.Path(), dir / "out.txt", ProblemKind::fileNotFound, 0},
        {source, fifo, ProblemKind::cantWrite, 1},
        {source, "/dev/null", ProblemKind::cantWrite, 1},
        {source, dir.Path(), ProblemKind::cantWrite, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.source.string() + " -> " + c.output.string());
        ConversionSettings settings = Settings(c.source.string());
        CFaultInjectingHost host;
        host.m_confirmed = c.output.string();
        // The run goes to another thread, so a blocking open shows up as a timeout instead of a
        // test that never ends.
        auto run = std::async(std::launch::async, [&] { ConversionRun(settings, host); });
        if (run.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
        {
            // Both ends of the pipe let a waiting run go on, so that the test fails, not hangs.
            const int nFd = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            run.wait();
            close(nFd);
            ADD_FAILURE() << "the run waited on another program";
        }
        // The problem names the source when the run stopped before the prompt, and the output
        // otherwise.
        const std::string strNamed = c.nPrompts == 0 ? c.source.string() : c.output.string();
        ASSERT_EQ(host.m_problems.size(), 1u);
        EXPECT_EQ(host.m_problems[0].kind, c.kind);
        EXPECT_EQ(host.m_problems[0].strPath, strNamed);
        EXPECT_EQ(host.m_prompts.size(), c.nPrompts);
    }
    close(nSocket);
    // None of the runs wrote to the source.
    EXPECT_EQ(ReadBytes(source), std::string("1\n") + kTiming + "\nA\n");
}

// Numbers records 1 to nCount, each with the same timing and text, CRLF line ends and a blank line
// after it. Enough of them make a run write more than once, which write_fails_midway needs.
std::string ManyRecords(int nCount)
{
    std::string strSource;
    for (int i = 1; i <= nCount; ++i)
        strSource += std::to_string(i) + "\r\n" + kTiming + "\r\nSome subtitle text\r\n\r\n";
    return strSource;
}

/// A run over files in memory: the source's bytes and the faults laid over the files.
struct MemoryFiles
{
    // One record with LF line ends, unless a case changes it.
    std::string strSource = std::string("1\n") + kTiming + "\nA\n";
    FileFaults faults;
};

struct FakeCase
{
    const char* szName;
    // Each case's captureless lambda converts to this pointer and changes the files and settings
    // before the host is built.
    void (*configure)(MemoryFiles&, ConversionSettings&);
    std::vector<std::string> events;
    bool bOutputConfirmed;
};

std::ostream& operator<<(std::ostream& os, const FakeCase& c)
{
    return os << c.szName;
}

class RunSequenceTest : public ::testing::TestWithParam<FakeCase>
{
};

// Every way through the run: what it opens, says and closes, and in which order.
TEST_P(RunSequenceTest, OpensSaysAndCloses)
{
    const FakeCase& c = GetParam();
    MemoryFiles files;
    // The source is named in.srt and the prompt is answered with out.txt, the names that appear in
    // the expected events.
    ConversionSettings settings = Settings("in.srt");
    c.configure(files, settings);
    CFaultInjectingHost host(files.strSource, files.faults);
    // "cancel" is a marker name: it clears the host's answer so the prompt is cancelled, and it is
    // the name the prompt event shows.
    if (settings.m_strOutput == "cancel")
        host.m_confirmed.reset();
    // Kept before the run, since a confirmed prompt replaces the name with out.txt.
    const std::string strInitial = settings.m_strOutput;

    ConversionRun(settings, host);

    EXPECT_EQ(host.m_events, c.events);
    // The host records no misuse on any path.
    EXPECT_EQ(host.m_misuses, std::vector<std::string>{});
    EXPECT_EQ(settings.m_strOutput, c.bOutputConfirmed ? "out.txt" : strInitial);
}

const FakeCase kRunSequenceCases[] = {
    FakeCase{"converts",
             [](MemoryFiles&, ConversionSettings&) {},
             {"open source", "prompt previous.txt", "open output", "write", "close output",
              "close source"},
             true},
    FakeCase{"invalid_rate",
             [](MemoryFiles&, ConversionSettings& s) { s.m_strFrameRate = "100.5"; },
             {"problem invalidFrameRate"},
             false},
    FakeCase{"source_not_found",
             [](MemoryFiles& f, ConversionSettings&) { f.faults.sourceOpenError = ENOENT; },
             {"open source", "problem fileNotFound in.srt error " + std::to_string(ENOENT)},
             false},
    FakeCase{"cancelled",
             [](MemoryFiles&, ConversionSettings& s) { s.m_strOutput = "cancel"; },
             {"open source", "prompt cancel", "close source"},
             false},
    FakeCase{
        "same_file",
        [](MemoryFiles& f, ConversionSettings&) { f.faults.bSameFile = true; },
        {"open source", "prompt previous.txt", "problem sourceIsOutput out.txt", "close source"},
        true},
    FakeCase{"output_not_opened",
             [](MemoryFiles& f, ConversionSettings&) { f.faults.outputOpenError = EACCES; },
             {"open source", "prompt previous.txt", "open output",
              "problem cantWrite out.txt error " + std::to_string(EACCES), "close source"},
             true},
    FakeCase{"bad_first_record",
             [](MemoryFiles& f, ConversionSettings&) { f.strSource = "x"; },
             {"open source", "prompt previous.txt", "open output",
              "problem invalidFormat in.srt #1 line 1", "close output", "close source"},
             true},
    FakeCase{"bad_timing_after_a_record",
             [](MemoryFiles& f, ConversionSettings&) { f.strSource += "\n9\nx"; },
             {"open source", "prompt previous.txt", "open output",
              "problem invalidFormat in.srt #9 line 6", "write", "close output", "close source"},
             true},
    FakeCase{"write_fails",
             [](MemoryFiles& f, ConversionSettings&) { f.faults.nFailingWrite = 1; },
             {"open source", "prompt previous.txt", "open output", "write fails", "drop output",
              "problem cantWrite out.txt error " + std::to_string(ENOSPC), "close source"},
             true},
    FakeCase{"close_fails",
             [](MemoryFiles& f, ConversionSettings&) { f.faults.bCloseFails = true; },
             {"open source", "prompt previous.txt", "open output", "write", "close output fails",
              "problem cantWrite out.txt error " + std::to_string(ENOSPC), "close source"},
             true},
    FakeCase{"first_of_many_writes_fails",
             [](MemoryFiles& f, ConversionSettings&)
             {
                 // Ten thousand records, yet the very first write fails.
                 f.strSource = ManyRecords(10000);
                 f.faults.nFailingWrite = 1;
             },
             {"open source", "prompt previous.txt", "open output", "write fails", "drop output",
              "problem cantWrite out.txt error " + std::to_string(ENOSPC), "close source"},
             true},
    FakeCase{"write_fails_midway",
             [](MemoryFiles& f, ConversionSettings&)
             {
                 f.strSource = ManyRecords(10000);
                 // The second write fails, so one write has gone through, and the output is still
                 // dropped.
                 f.faults.nFailingWrite = 2;
             },
             {"open source", "prompt previous.txt", "open output", "write", "write fails",
              "drop output", "problem cantWrite out.txt error " + std::to_string(ENOSPC),
              "close source"},
             true},
    // The failure may have cut the record's text short: it is not written.
    FakeCase{"read_fails_behind_a_text_line",
             [](MemoryFiles& f, ConversionSettings&)
             {
                 f.strSource += "\n2\n" + std::string(kTiming) + "\nB\n";
                 // find gives the position of the blank line's newline, so the bytes up to the end
                 // of the first record's text line are readable and the blank line after it is
                 // not.
                 f.faults.nReadable = f.strSource.find("\n2\n");
             },
             {"open source", "prompt previous.txt", "open output",
              "problem cantRead in.srt error " + std::to_string(EIO), "close output",
              "close source"},
             true}};

INSTANTIATE_TEST_SUITE_P(Paths, RunSequenceTest, ::testing::ValuesIn(kRunSequenceCases),
                         testfiles::CaseName());

// Memory in, memory out: how fuzzers and tools drive whole runs without a file.
TEST(Run, WholeConversionInMemory)
{
    // Three records at rate 30: each one-to-two-second timing gives {30}{60}, and each text line
    // ends in CRLF.
    const std::string strSource = ManyRecords(3);
    CFaultInjectingHost memory(strSource, {});
    ConversionSettings settings = Settings("in.srt", "30");
    ConversionRun(settings, memory);
    EXPECT_TRUE(memory.m_problems.empty());
    EXPECT_EQ(memory.m_strOutput, "{30}{60}Some subtitle text\r\n"
                                  "{30}{60}Some subtitle text\r\n"
                                  "{30}{60}Some subtitle text\r\n");
}

// The output's additions: a first line with the rate, and a transform of each record's text.
struct OptionsCase
{
    const char* szName;
    std::string strSource;
    bool bRateHeader;
    bool bTransform; // brackets the text and ends it with an LF of its own
    std::string strOutput;
    std::vector<Problem> problems;
};

std::ostream& operator<<(std::ostream& os, const OptionsCase& c)
{
    return os << c.szName;
}

class RunOptionsTest : public ::testing::TestWithParam<OptionsCase>
{
};

TEST_P(RunOptionsTest, AddsToTheOutput)
{
    const OptionsCase& c = GetParam();
    CFaultInjectingHost memory(c.strSource, {});
    // At 23.976 the header line is {1}{1}23.976 and the timings become {23}{47}.
    ConversionSettings settings = Settings("in.srt", "23.976 (NTSC)");
    ConversionOptions options;
    options.bRateHeader = c.bRateHeader;
    // The transform receives the record's text with its lines joined by |, as A|b shows. Its own
    // LF comes out as a second CRLF, and an empty text becomes [].
    if (c.bTransform)
        options.transformText = [](std::string_view svText)
        { return "[" + std::string(svText) + "]\n"; };
    ConversionRun(settings, memory, options);
    EXPECT_EQ(memory.m_strOutput, c.strOutput);
    EXPECT_EQ(memory.m_problems, c.problems);
}

// The header comes first even for an empty source, ahead of where a dropped byte-order mark stood,
// and before a first record that fails.
INSTANTIATE_TEST_SUITE_P(
    Options, RunOptionsTest,
    ::testing::Values(
        OptionsCase{
            "none", "1\n00:00:01,000 --> 00:00:02,000\nA|b\n", false, false, "{23}{47}A|b\r\n", {}},
        OptionsCase{"header",
                    "1\n00:00:01,000 --> 00:00:02,000\nA\n",
                    true,
                    false,
                    "{1}{1}23.976\r\n{23}{47}A\r\n",
                    {}},
        OptionsCase{"header_of_empty_source", "", true, false, "{1}{1}23.976\r\n", {}},
        OptionsCase{"header_of_marked_source_first",
                    "\xEF\xBB\xBF"
                    "1\n00:00:01,000 --> 00:00:02,000\nA\n",
                    true,
                    false,
                    "{1}{1}23.976\r\n{23}{47}A\r\n",
                    {}},
        OptionsCase{
            "header_before_a_bad_first_record",
            "x\n",
            true,
            false,
            "{1}{1}23.976\r\n",
            {{.kind = ProblemKind::invalidFormat, .strPath = "in.srt", .nRecord = 1, .nLine = 1}}},
        OptionsCase{"transform_in_text_mode",
                    "1\n00:00:01,000 --> 00:00:02,000\nA\nb\n\n2\n00:00:03,000 --> "
                    "00:00:04,000\n\n",
                    false,
                    true,
                    "{23}{47}[A|b]\r\n\r\n{71}{95}[]\r\n\r\n",
                    {}},
        OptionsCase{"both",
                    "1\n00:00:01,000 --> 00:00:02,000\nA\n",
                    true,
                    true,
                    "{1}{1}23.976\r\n{23}{47}[A]\r\n\r\n",
                    {}}),
    testfiles::CaseName());

// A run that converts its text: what it opens, says and closes, and what is in place after it.
struct EncodingRunCase
{
    const char* szName;
    const char* szInput; // the set of unmarked sources
    std::string strSource;
    FileFaults faults;
    std::vector<std::string> events;
    std::string strOutput; // in place after the run; "old" when the run left it
};

std::ostream& operator<<(std::ostream& os, const EncodingRunCase& c)
{
    return os << c.szName;
}

class RunEncodingTest : public ::testing::TestWithParam<EncodingRunCase>
{
};

TEST_P(RunEncodingTest, ConvertsOrLeavesTheOldOutput)
{
    const EncodingRunCase& c = GetParam();
    // The output file starts as "old", so a run that drops its output leaves that content in
    // place.
    CFaultInjectingHost host(c.strSource, c.faults, testsupport::kAll, "old");
    ConversionSettings settings = Settings("in.srt");
    ConversionOptions options;
    // The output set is windows-1250 without a mark, shown in problems as Windows-1250; only the
    // set of unmarked sources varies by case.
    options.encoding = EncodingChoice{"Windows-1250", *ResolveOutputCharset("windows-1250", false),
                                      *ResolveInputCharset(c.szInput)};

    ConversionRun(settings, host, options);

    EXPECT_EQ(host.m_events, c.events);
    EXPECT_EQ(host.m_misuses, std::vector<std::string>{});
    EXPECT_EQ(host.m_strOutput, c.strOutput);
}

const std::string kEncodedSource =
    std::string("1\n") + kTiming + "\nA\n\n2\n" + kTiming + "\n\xE4\xB8\x96\xC5\xBC\n";

// noForm is told only after the output is closed, while notValid comes before the write. On the
// close_unconfirmed path, the unconfirmed write is told before the noForm count.
INSTANTIATE_TEST_SUITE_P(
    Encoding, RunEncodingTest,
    ::testing::Values(
        // Told once, with the line where the first one's text begins, once the output is in place.
        EncodingRunCase{"no_form",
                        "UTF-8",
                        kEncodedSource,
                        {},
                        {"open source", "prompt previous.txt", "open output", "write",
                         "close output", "problem noForm in.srt line 7 in Windows-1250 count 1",
                         "close source"},
                        "{25}{50}A\r\n{25}{50}?\xBF\r\n"},
        // What the lines before the fault were handed on goes nowhere: the old output stays.
        EncodingRunCase{"not_valid",
                        "UTF-8",
                        std::string("1\n") + kTiming + "\nA\n\n2\n" + kTiming + "\nB\x80\n",
                        {},
                        {"open source", "prompt previous.txt", "open output",
                         "problem notValid in.srt line 7 in UTF-8", "write", "drop output",
                         "close source"},
                        "old"},
        // A failed write or close below the converting layer is told with its reason, and no
        // count follows for an output that is not in place.
        EncodingRunCase{"write_fails",
                        "UTF-8",
                        kEncodedSource,
                        {.nFailingWrite = 1},
                        {"open source", "prompt previous.txt", "open output", "write fails",
                         "drop output", "problem cantWrite out.txt error " + std::to_string(ENOSPC),
                         "close source"},
                        "old"},
        EncodingRunCase{
            "close_fails",
            "UTF-8",
            kEncodedSource,
            {.bCloseFails = true},
            {"open source", "prompt previous.txt", "open output", "write", "close output fails",
             "problem cantWrite out.txt error " + std::to_string(ENOSPC), "close source"},
            "old"},
        // In place but not confirmed by the disk: the new content stays, and both are told.
        EncodingRunCase{"close_unconfirmed",
                        "UTF-8",
                        kEncodedSource,
                        {.bUnconfirmed = true, .nWriteError = EIO},
                        {"open source", "prompt previous.txt", "open output", "write",
                         "close output",
                         "problem unconfirmedWrite out.txt error " + std::to_string(EIO),
                         "problem noForm in.srt line 7 in Windows-1250 count 1", "close source"},
                        "{25}{50}A\r\n{25}{50}?\xBF\r\n"}),
    testfiles::CaseName());
} // namespace
