#include "ConversionRun.h"
#include "TestFiles.h"
#include "TestHosts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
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
namespace fs = std::filesystem;

constexpr const char* kTiming = "00:00:01,000 --> 00:00:02,000";

/// A run's messages, and the initial names its prompt was given.
struct RunLog
{
    std::vector<std::string> messages;
    std::vector<std::string> prompts;
};

RunLog RunOnDisk(ConversionSettings& settings, const std::optional<std::string>& confirmed)
{
    testhosts::CRecordingHost host(confirmed);
    ConversionRun(settings, host);
    return {host.m_messages, host.m_prompts};
}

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

std::string WithPath(std::string strText, const std::string& strPath)
{
    const std::size_t nAt = strText.find("%s");
    return nAt == std::string::npos ? strText : strText.replace(nAt, 2, strPath);
}

// Whole runs on files: the source is a fixture file or, when short, inline bytes.
struct RunCase
{
    const char* szName;
    const char* szFixture;
    std::string strSource;
    std::int32_t nOffset;
    std::string strOutput;
    const char* szMessage; // %s stands for the source path; null for none
};

std::ostream& operator<<(std::ostream& os, const RunCase& c)
{
    return os << c.szName;
}

class RunFilesTest : public ::testing::TestWithParam<RunCase>
{
};

TEST_P(RunFilesTest, WritesOutputAndMessage)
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

    EXPECT_EQ(log.prompts, std::vector<std::string>{"previous.txt"});
    EXPECT_EQ(settings.m_strOutput, strOutput);
    EXPECT_EQ(ReadBytes(strOutput), c.strOutput);
    std::vector<std::string> expected;
    if (c.szMessage != nullptr)
        expected.push_back(WithPath(c.szMessage, source.string()));
    EXPECT_EQ(log.messages, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, RunFilesTest,
    ::testing::Values(RunCase{"two_records", "two_records.srt", "", 0,
                              "{25}{87}Hello|world\r\n{1500}{1551}Bye\r\n", nullptr},
                      RunCase{"two_records_offset_one_second", "two_records.srt", "", 10,
                              "{50}{112}Hello|world\r\n{1525}{1576}Bye\r\n", nullptr},
                      RunCase{"bad_number_at_4", "bad_number_at_4.srt", "", 0,
                              "{25}{50}One\r\n{75}{100}Two\r\n{125}{150}Three\r\n",
                              "Invalid format: %s subtitle #4\n"},
                      RunCase{"bad_timing_at_12", "bad_timing_at_12.srt", "", 0,
                              "{25}{50}Ten\r\n{75}{100}Eleven\r\n",
                              "Invalid format: %s subtitle #12\n"},
                      RunCase{"empty", "empty.srt", "", 0, "", nullptr},
                      RunCase{"blank_lines_alone", "blank_lines.srt", "", 0, "", nullptr},
                      RunCase{"cut_after_timing", "cut_after_timing.srt", "", 0,
                              "{25}{50}First\r\n{75}{100}\r\n", nullptr},
                      RunCase{"no_final_line_end", "no_final_line_end.srt", "", 0,
                              "{25}{50}First\r\n{75}{100}Last line, no line end\r\n", nullptr},
                      RunCase{"first_record_without_number", nullptr, "Hello\n", 0, "",
                              "Invalid format: %s subtitle #1\n"},
                      RunCase{"bad_number_after_largest_number", nullptr,
                              std::string("2147483647\n") + kTiming + "\nA\n\nx\n", 0,
                              "{25}{50}A\r\n", "Invalid format: %s subtitle #-2147483648\n"},
                      RunCase{"text_too_long", nullptr,
                              std::string("1\n") + kTiming + "\nA\n\n7\n" + kTiming + "\n" +
                                  std::string(1100, 'x') + "\n\n3\n" + kTiming + "\nC\n",
                              0, "{25}{50}A\r\n", "Text too long: %s subtitle #7\n"},
                      RunCase{"bytes_pass_unchanged", nullptr,
                              std::string("1\n") + kTiming + "\n\xE9t\xE9\rB\r\n\xC3\xA9\n", 0,
                              "{25}{50}\xE9t\xE9\rB|\xC3\xA9\r\n", nullptr}),
    testfiles::CaseName());

/// ASCII text as UTF-16 BE, without a mark.
std::string Utf16Be(std::string_view ascii)
{
    std::string strBytes;
    for (const char c : ascii)
        strBytes += {'\0', c};
    return strBytes;
}

// A byte-order mark at the very start is dropped, and the output begins with the UTF-8 mark;
// UTF-16 and UTF-32 reach the reader as UTF-8. The fixtures hold one text in four encodings.
constexpr const char* kMarkedOutput = "\xEF\xBB\xBF{25}{87}Gr\xC3\xBC\xC3\x9F"
                                      "e, "
                                      "\xE4\xB8\x96\xE7\x95\x8C|\xF0\x9F\x98\x80 smile\r\n"
                                      "{1500}{1551}Bye\r\n";

INSTANTIATE_TEST_SUITE_P(
    Marked, RunFilesTest,
    ::testing::Values(
        RunCase{"utf8", "marked_utf8.srt", "", 0, kMarkedOutput, nullptr},
        RunCase{"utf16le", "marked_utf16le.srt", "", 0, kMarkedOutput, nullptr},
        RunCase{"utf16be", "marked_utf16be.srt", "", 0, kMarkedOutput, nullptr},
        RunCase{"utf32le", "marked_utf32le.srt", "", 0, kMarkedOutput, nullptr},
        RunCase{"utf16_odd_length", "odd_length_utf16le.srt", "", 0,
                "\xEF\xBB\xBF{25}{50}Odd\xEF\xBF\xBD\r\n", nullptr},
        RunCase{"utf8_mark_alone", nullptr, "\xEF\xBB\xBF", 0, "\xEF\xBB\xBF", nullptr},
        RunCase{"utf16_mark_alone", nullptr, "\xFE\xFF", 0, "\xEF\xBB\xBF", nullptr},
        RunCase{"first_record_without_number", nullptr, "\xEF\xBB\xBFHello\n", 0, "\xEF\xBB\xBF",
                "Invalid format: %s subtitle #1\n"},
        RunCase{"utf16_unpaired_surrogates", nullptr,
                "\xFE\xFF" + Utf16Be(std::string("1\n") + kTiming + "\nA") + "\xD8\x3D" +
                    Utf16Be("B") + std::string("\xDE\x00", 2) + Utf16Be("\n"),
                0,
                "\xEF\xBB\xBF{25}{50}A\xEF\xBF\xBD"
                "B\xEF\xBF\xBD\r\n",
                nullptr},
        RunCase{"utf16_end_of_input_character", nullptr,
                "\xFE\xFF" + Utf16Be(std::string("1\n") + kTiming +
                                     "\nA\x1A"
                                     "B\n"),
                0, "\xEF\xBB\xBF{25}{50}A\r\n", nullptr},
        RunCase{"mark_in_text_is_text", nullptr,
                std::string("1\n") + kTiming +
                    "\nA\xEF\xBB\xBF"
                    "B\n",
                0,
                "{25}{50}A\xEF\xBB\xBF"
                "B\r\n",
                nullptr},
        RunCase{"mark_behind_a_blank_line_is_text", nullptr,
                std::string("\n\xEF\xBB\xBF"
                            "1\n") +
                    kTiming + "\nA\n",
                0, "", "Invalid format: %s subtitle #1\n"},
        RunCase{"utf8_mark_twice", nullptr,
                std::string("\xEF\xBB\xBF\xEF\xBB\xBF"
                            "1\n") +
                    kTiming + "\nA\n",
                0, "\xEF\xBB\xBF", "Invalid format: %s subtitle #1\n"}),
    testfiles::CaseName());

TEST(Run, InvalidRateStopsBeforeAnyFile)
{
    for (const char* szRate : {"9", "PAL", ""})
    {
        SCOPED_TRACE(szRate);
        ConversionSettings settings = Settings("/no/such/source.srt", szRate);
        const RunLog log = RunOnDisk(settings, "/no/such/out.txt");
        EXPECT_EQ(log.messages, std::vector<std::string>{"Invalid frame rate"});
        EXPECT_TRUE(log.prompts.empty());
        EXPECT_EQ(settings.m_strOutput, "previous.txt");
    }
}

TEST(Run, SourceThatCannotBeOpenedStopsBeforeThePrompt)
{
    CTempDir dir;
    for (const fs::path& source : {dir / "missing.srt", dir.Path()})
    {
        SCOPED_TRACE(source);
        ConversionSettings settings = Settings(source.string());
        const RunLog log = RunOnDisk(settings, (dir / "out.txt").string());
        EXPECT_EQ(log.messages,
                  std::vector<std::string>{"File not found: " + source.string() + "\n"});
        EXPECT_TRUE(log.prompts.empty());
        EXPECT_EQ(settings.m_strOutput, "previous.txt");
        EXPECT_FALSE(fs::exists(dir / "out.txt"));
    }
}

TEST(Run, CancelLeavesEarlierOutputUntouched)
{
    CTempDir dir;
    const std::string strOutput = (dir / "out.txt").string();
    ConversionSettings settings = Settings(Fixture("convert", "two_records.srt").string());
    ASSERT_TRUE(RunOnDisk(settings, strOutput).messages.empty());
    const std::string strFirst = ReadBytes(strOutput);
    ASSERT_FALSE(strFirst.empty());

    settings.m_nOffset = 10;
    const RunLog log = RunOnDisk(settings, std::nullopt);
    EXPECT_EQ(log.prompts, std::vector<std::string>{strOutput});
    EXPECT_TRUE(log.messages.empty());
    EXPECT_EQ(settings.m_strOutput, strOutput);
    EXPECT_EQ(ReadBytes(strOutput), strFirst);
}

TEST(Run, OutputThatCannotBeWrittenIsReportedAndKept)
{
    CTempDir dir;
    for (const fs::path& output :
         {dir / "missing-folder" / "out.txt", dir.Path(), fs::path("/dev/full")})
    {
        SCOPED_TRACE(output);
        ConversionSettings settings = Settings(Fixture("convert", "two_records.srt").string());
        const RunLog log = RunOnDisk(settings, output.string());
        EXPECT_EQ(log.messages,
                  std::vector<std::string>{"Can't write to file: " + output.string() + "\n"});
        EXPECT_EQ(settings.m_strOutput, output.string());
    }
}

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
        EXPECT_EQ(log.messages, std::vector<std::string>{
                                    "Can't overwrite the source file: " + output.string() + "\n"});
        EXPECT_EQ(settings.m_strOutput, output.string());
        EXPECT_EQ(ReadBytes(source), strBefore);
    }
}

// The default host reads and writes regular files alone, without ever waiting on another
// program: a pipe, a socket, a device or a folder is refused at once with the usual message.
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
    socketPath.string().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(nSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const struct
    {
        fs::path source;
        fs::path output;
        const char* szMessage;
        std::size_t nPrompts;
    } cases[] = {
        {fifo, dir / "out.txt", "File not found: ", 0},
        {socketPath, dir / "out.txt", "File not found: ", 0},
        {"/dev/zero", dir / "out.txt", "File not found: ", 0},
        {dir.Path(), dir / "out.txt", "File not found: ", 0},
        {source, fifo, "Can't write to file: ", 1},
        {source, "/dev/null", "Can't write to file: ", 1},
        {source, dir.Path(), "Can't write to file: ", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.source.string() + " -> " + c.output.string());
        ConversionSettings settings = Settings(c.source.string());
        testhosts::CRecordingHost host(c.output.string());
        auto run = std::async(std::launch::async, [&] { ConversionRun(settings, host); });
        if (run.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
        {
            // Both ends of the pipe let a waiting run go on, so that the test fails, not hangs.
            const int nFd = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            run.wait();
            close(nFd);
            ADD_FAILURE() << "the run waited on another program";
        }
        const std::string strNamed = c.nPrompts == 0 ? c.source.string() : c.output.string();
        EXPECT_EQ(host.m_messages, std::vector<std::string>{c.szMessage + strNamed + "\n"});
        EXPECT_EQ(host.m_prompts.size(), c.nPrompts);
    }
    close(nSocket);
    EXPECT_EQ(ReadBytes(source), std::string("1\n") + kTiming + "\nA\n");
}

// The run over files of our own, recording in order what it does with them.
class CFakeFiles : public CRunHost
{
public:
    std::optional<std::string> m_confirmed = "out.txt";
    std::string m_strSource;
    bool m_bSourceOpens = true;
    std::size_t m_nSourceReadable = std::string::npos; // bytes before reading fails
    bool m_bSameFile = false;
    bool m_bOutputOpens = true;
    int m_nFailingWrite = 0; // 1-based number of the write that fails; 0 for none
    bool m_bCloseFails = false;
    std::vector<std::string> m_events;

    std::unique_ptr<CByteSource> OpenSource(const std::string&) override
    {
        m_events.push_back("open source");
        if (!m_bSourceOpens)
            return nullptr;
        return std::make_unique<CSource>(*this);
    }
    bool IsSameFile(const std::string&, const std::string&) override { return m_bSameFile; }
    std::optional<std::string> PromptSavePath(const std::string& strName) override
    {
        m_events.push_back("prompt " + strName);
        return m_confirmed;
    }
    void ShowMessage(const std::string& strText) override
    {
        m_events.push_back("message " + strText);
    }
    std::unique_ptr<CByteSink> OpenOutput(const std::string&) override
    {
        m_events.push_back("open output");
        if (!m_bOutputOpens)
            return nullptr;
        return std::make_unique<CSink>(*this);
    }

private:
    class CSource : public CByteSource
    {
    public:
        explicit CSource(CFakeFiles& files)
            : m_files(files),
              m_data(std::string_view(files.m_strSource).substr(0, files.m_nSourceReadable))
        {
        }
        ~CSource() override { m_files.m_events.push_back("close source"); }
        std::size_t Read(char* pBuffer, std::size_t nSize) override
        {
            const std::size_t nCount = m_data.copy(pBuffer, nSize);
            m_data.remove_prefix(nCount);
            return nCount;
        }

    private:
        CFakeFiles& m_files;
        std::string_view m_data;
    };

    class CSink : public CByteSink
    {
    public:
        explicit CSink(CFakeFiles& files) : m_files(files) {}
        ~CSink() override
        {
            if (!m_bClosed)
                m_files.m_events.push_back("drop output");
        }
        bool Write(const char*, std::size_t) override
        {
            const bool bOk = ++m_nWrites != m_files.m_nFailingWrite;
            m_files.m_events.push_back(bOk ? "write" : "write fails");
            return bOk;
        }
        bool Close() override
        {
            m_bClosed = true;
            m_files.m_events.push_back(m_files.m_bCloseFails ? "close output fails"
                                                             : "close output");
            return !m_files.m_bCloseFails;
        }

    private:
        CFakeFiles& m_files;
        int m_nWrites = 0;
        bool m_bClosed = false;
    };
};

std::string ManyRecords(int nCount)
{
    std::string strSource;
    for (int i = 1; i <= nCount; ++i)
        strSource += std::to_string(i) + "\r\n" + kTiming + "\r\nSome subtitle text\r\n\r\n";
    return strSource;
}

struct FakeCase
{
    const char* szName;
    void (*configure)(CFakeFiles&, ConversionSettings&);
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
    CFakeFiles files;
    files.m_strSource = std::string("1\n") + kTiming + "\nA\n";
    ConversionSettings settings = Settings("in.srt");
    c.configure(files, settings);
    if (settings.m_strOutput == "cancel")
        files.m_confirmed.reset();
    const std::string strInitial = settings.m_strOutput;

    ConversionRun(settings, files);

    EXPECT_EQ(files.m_events, c.events);
    EXPECT_EQ(settings.m_strOutput, c.bOutputConfirmed ? "out.txt" : strInitial);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RunSequenceTest,
    ::testing::Values(
        FakeCase{"converts",
                 [](CFakeFiles&, ConversionSettings&) {},
                 {"open source", "prompt previous.txt", "open output", "write", "close output",
                  "close source"},
                 true},
        FakeCase{"invalid_rate",
                 [](CFakeFiles&, ConversionSettings& s) { s.m_strFrameRate = "100.5"; },
                 {"message Invalid frame rate"},
                 false},
        FakeCase{"source_not_found",
                 [](CFakeFiles& f, ConversionSettings&) { f.m_bSourceOpens = false; },
                 {"open source", "message File not found: in.srt\n"},
                 false},
        FakeCase{"cancelled",
                 [](CFakeFiles&, ConversionSettings& s) { s.m_strOutput = "cancel"; },
                 {"open source", "prompt cancel", "close source"},
                 false},
        FakeCase{"same_file",
                 [](CFakeFiles& f, ConversionSettings&) { f.m_bSameFile = true; },
                 {"open source", "prompt previous.txt",
                  "message Can't overwrite the source file: out.txt\n", "close source"},
                 true},
        FakeCase{"output_not_opened",
                 [](CFakeFiles& f, ConversionSettings&) { f.m_bOutputOpens = false; },
                 {"open source", "prompt previous.txt", "open output",
                  "message Can't write to file: out.txt\n", "close source"},
                 true},
        FakeCase{"bad_first_record",
                 [](CFakeFiles& f, ConversionSettings&) { f.m_strSource = "x"; },
                 {"open source", "prompt previous.txt", "open output",
                  "message Invalid format: in.srt subtitle #1\n", "close output", "close source"},
                 true},
        FakeCase{"bad_timing_after_a_record",
                 [](CFakeFiles& f, ConversionSettings&) { f.m_strSource += "\n9\nx"; },
                 {"open source", "prompt previous.txt", "open output",
                  "message Invalid format: in.srt subtitle #9\n", "write", "close output",
                  "close source"},
                 true},
        FakeCase{"write_fails",
                 [](CFakeFiles& f, ConversionSettings&) { f.m_nFailingWrite = 1; },
                 {"open source", "prompt previous.txt", "open output", "write fails", "drop output",
                  "message Can't write to file: out.txt\n", "close source"},
                 true},
        FakeCase{"close_fails",
                 [](CFakeFiles& f, ConversionSettings&) { f.m_bCloseFails = true; },
                 {"open source", "prompt previous.txt", "open output", "write",
                  "close output fails", "message Can't write to file: out.txt\n", "close source"},
                 true},
        FakeCase{"first_of_many_writes_fails",
                 [](CFakeFiles& f, ConversionSettings&)
                 {
                     f.m_strSource = ManyRecords(10000);
                     f.m_nFailingWrite = 1;
                 },
                 {"open source", "prompt previous.txt", "open output", "write fails", "drop output",
                  "message Can't write to file: out.txt\n", "close source"},
                 true},
        FakeCase{"write_fails_midway",
                 [](CFakeFiles& f, ConversionSettings&)
                 {
                     f.m_strSource = ManyRecords(10000);
                     f.m_nFailingWrite = 2;
                 },
                 {"open source", "prompt previous.txt", "open output", "write", "write fails",
                  "drop output", "message Can't write to file: out.txt\n", "close source"},
                 true},
        FakeCase{"read_fails_between_records",
                 [](CFakeFiles& f, ConversionSettings&)
                 {
                     f.m_strSource += "\n2\n" + std::string(kTiming) + "\nB\n";
                     f.m_nSourceReadable = f.m_strSource.find("\n2\n");
                 },
                 {"open source", "prompt previous.txt", "open output", "write", "close output",
                  "close source"},
                 true}),
    testfiles::CaseName());

// Memory in, memory out: how fuzzers and tools drive whole runs without a file.
class CMemoryFiles : public testhosts::CRecordingHost
{
public:
    CMemoryFiles(const std::string& strSource, std::string& strOutput)
        : CRecordingHost("out.txt"), m_strSource(strSource), m_strOutput(strOutput)
    {
    }
    std::unique_ptr<CByteSource> OpenSource(const std::string&) override
    {
        return std::make_unique<CMemorySource>(m_strSource);
    }
    bool IsSameFile(const std::string&, const std::string&) override { return false; }
    std::unique_ptr<CByteSink> OpenOutput(const std::string&) override
    {
        return std::make_unique<CStringSink>(m_strOutput);
    }

private:
    const std::string& m_strSource;
    std::string& m_strOutput;
};

TEST(Run, WholeConversionInMemory)
{
    const std::string strSource = ManyRecords(3);
    std::string strOutput;
    CMemoryFiles memory(strSource, strOutput);
    ConversionSettings settings = Settings("in.srt", "30");
    ConversionRun(settings, memory);
    EXPECT_TRUE(memory.m_messages.empty());
    EXPECT_EQ(strOutput, "{30}{60}Some subtitle text\r\n"
                         "{30}{60}Some subtitle text\r\n"
                         "{30}{60}Some subtitle text\r\n");
}
} // namespace
