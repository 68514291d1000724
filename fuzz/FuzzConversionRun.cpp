// Whole conversion runs on arbitrary bytes, in memory. Input layout (FuzzedDataProvider): the
// frame-rate text first (ended by a backslash and one more byte), then the source; the offset,
// the stretch, the size of the source's read pieces and a fault at the file boundary come from
// the input's last bytes.
//
// Beyond "no crash", each input checks: the run ends with one of its outcomes and says so in its
// own words, with every file it opened closed; the output holds only complete lines "{%d}{%d}" +
// text + CR LF, with no LF and no 0x1A in the text; one line per record that a reader on the same
// bytes gives, with that record's frames and text; a second run, fed in other pieces, writes the
// same bytes; and under a fault at the output (a failed write, a failed flush or rename) the old
// output stays as it was and the run reports the fault, while a source that fails still puts the
// lines before the failure in place.

#include "ConversionRun.h"
#include "FrameTiming.h"
#include "SubRipReader.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{
/// Stops the fuzzer with the broken invariant; libFuzzer saves the input.
[[noreturn]] void Fail(const char* szWhat, const std::string& strDetail = {})
{
    std::fprintf(stderr, "invariant broken: %s %s\n", szWhat, strDetail.c_str());
    std::abort();
}

void Check(bool bHolds, const char* szWhat, const std::string& strDetail = {})
{
    if (!bHolds)
        Fail(szWhat, strDetail);
}

/// Hands out the bytes in pieces of at most nPiece, so buffer boundaries fall anywhere; fails
/// to read once nReadable bytes have gone, when that is before the end.
class CPiecewiseSource : public CMemorySource
{
public:
    CPiecewiseSource(std::string_view data, std::size_t nPiece,
                     std::size_t nReadable = std::string_view::npos)
        : CMemorySource(data.substr(0, nReadable), nPiece), m_bFails(nReadable < data.size())
    {
    }

    bool Failed() const override { return m_bFails && AllRead(); }

private:
    bool m_bFails;
};

/// What goes wrong at the file boundary, if anything.
enum class Fault
{
    none,
    cancel,        ///< the prompt is cancelled
    sameFile,      ///< the confirmed output is the source itself
    outputRefused, ///< the output cannot be opened
    writeFails,    ///< the m_nFailingWrite-th write fails, writing nothing
    commitFails,   ///< putting the output in place fails (a full disk at the flush, a rename)
    readFails,     ///< the source fails to read after m_nReadable bytes
};

constexpr const char* kOutputPath = "out.txt";
/// What the output held before the run: a fault at the output must leave it so.
constexpr const char* kOldOutput = "the output of an earlier run";

/// A run's host in memory; counts what is open so that every way out can be checked. The output
/// is put in place only by a successful close, as on disk.
class CMemoryRunFiles : public CRunHost
{
public:
    CMemoryRunFiles(std::string_view source, std::size_t nPiece, Fault fault, int nFailingWrite,
                    std::size_t nReadable, std::string strInitialOutput)
        : m_source(source), m_nPiece(nPiece), m_fault(fault), m_nFailingWrite(nFailingWrite),
          m_nReadable(fault == Fault::readFails ? nReadable : std::string_view::npos),
          m_strInitialOutput(std::move(strInitialOutput))
    {
    }

    std::optional<std::string> PromptSavePath(const std::string& strInitial) override
    {
        ++m_nPrompts;
        Check(strInitial == m_strInitialOutput, "prompt not given the last output path");
        return m_fault == Fault::cancel ? std::nullopt : std::optional<std::string>(kOutputPath);
    }
    void ShowMessage(const std::string& strText) override { m_messages.push_back(strText); }

    std::unique_ptr<CByteSource> OpenSource(const std::string&) override
    {
        ++m_nSourcesOpened;
        return std::make_unique<CCountedSource>(*this);
    }
    bool IsSameFile(const std::string&, const std::string&) override
    {
        return m_fault == Fault::sameFile;
    }
    std::unique_ptr<CByteSink> OpenOutput(const std::string&) override
    {
        ++m_nOutputsOpened;
        if (m_fault == Fault::outputRefused)
            return nullptr;
        return std::make_unique<CCountedSink>(*this);
    }

    std::string m_strOutput = kOldOutput; // what is in place
    std::string m_strWritten;             // what the run wrote, in place or not
    std::vector<std::size_t> m_writeEnds; // the written size after each write
    std::vector<std::string> m_messages;
    int m_nPrompts = 0;
    int m_nSourcesOpened = 0;
    int m_nOutputsOpened = 0;
    int m_nOpen = 0;

private:
    class CCountedSource : public CPiecewiseSource
    {
    public:
        explicit CCountedSource(CMemoryRunFiles& files)
            : CPiecewiseSource(files.m_source, files.m_nPiece, files.m_nReadable), m_files(files)
        {
            ++m_files.m_nOpen;
        }
        ~CCountedSource() override { --m_files.m_nOpen; }

    private:
        CMemoryRunFiles& m_files;
    };

    class CCountedSink : public CByteSink
    {
    public:
        explicit CCountedSink(CMemoryRunFiles& files) : m_files(files) { ++m_files.m_nOpen; }
        ~CCountedSink() override
        {
            if (!m_bClosed)
                --m_files.m_nOpen;
        }
        bool Write(const char* pData, std::size_t nSize) override
        {
            Check(!m_bClosed, "write after close");
            Check(!m_bFailed, "write after a failed write");
            if (m_files.m_fault == Fault::writeFails &&
                static_cast<int>(m_files.m_writeEnds.size()) + 1 == m_files.m_nFailingWrite)
            {
                m_bFailed = true;
                return false;
            }
            m_files.m_strWritten.append(pData, nSize);
            m_files.m_writeEnds.push_back(m_files.m_strWritten.size());
            return true;
        }
        bool Close() override
        {
            Check(!m_bClosed, "output closed twice");
            m_bClosed = true;
            --m_files.m_nOpen;
            Check(!m_bFailed, "an output closed after a failed write");
            if (m_files.m_fault == Fault::commitFails)
                return false;
            m_files.m_strOutput = m_files.m_strWritten;
            return true;
        }

    private:
        CMemoryRunFiles& m_files;
        bool m_bClosed = false;
        bool m_bFailed = false;
    };

    std::string_view m_source;
    std::size_t m_nPiece;
    Fault m_fault;
    int m_nFailingWrite;
    std::size_t m_nReadable;
    std::string m_strInitialOutput;
};

constexpr const char* kSourcePath = "in.srt";

struct RunResult
{
    std::string strOutput; // what is in place after the run
    std::string strWritten;
    std::vector<std::size_t> writeEnds;
    std::vector<std::string> messages;
    std::string strOutputSetting;
    bool bSourceOpened = false;
    bool bOutputOpened = false;
};

RunResult Run(const ConversionSettings& settings, std::string_view source, std::size_t nPiece,
              Fault fault = Fault::none, int nFailingWrite = 0,
              std::size_t nReadable = std::string_view::npos)
{
    ConversionSettings runSettings = settings;
    CMemoryRunFiles files(source, nPiece, fault, nFailingWrite, nReadable, settings.m_strOutput);
    RunResult result;
    ConversionRun(runSettings, files);
    Check(files.m_nOpen == 0, "a file left open");
    Check(files.m_nPrompts <= 1, "prompted more than once");
    result.messages = std::move(files.m_messages);
    result.strWritten = std::move(files.m_strWritten);
    Check(files.m_nSourcesOpened <= 1 && files.m_nOutputsOpened <= 1, "a file opened twice");
    result.strOutput = std::move(files.m_strOutput);
    result.writeEnds = std::move(files.m_writeEnds);
    result.strOutputSetting = runSettings.m_strOutput;
    result.bSourceOpened = files.m_nSourcesOpened == 1;
    result.bOutputOpened = files.m_nOutputsOpened == 1;
    return result;
}

/// What a reader on its own makes of the source: the lines a run must write, and how it ends.
struct Expected
{
    std::vector<std::string> lines;
    ReadResult final = readOk;
    std::int32_t nNumber = 0;
};

Expected ReadExpected(const ConversionSettings& settings, float fRate, std::string_view source,
                      std::size_t nReadable = std::string_view::npos)
{
    Expected expected;
    CSubRipReader reader;
    Check(reader.Open(std::make_unique<CPiecewiseSource>(source, source.size() + 1, nReadable)),
          "reader refused a source");
    SubtitleRecord record;
    while ((expected.final = reader.ReadRecord(record)) == readOk)
    {
        const std::size_t nLength = strnlen(record.szText, sizeof record.szText);
        Check(nLength < sizeof record.szText, "text without its zero byte");
        const std::int32_t nStart =
            TimeToFrame(record.nStartHours, record.nStartMinutes, record.nStartSeconds,
                        record.nStartMillis, settings.m_nOffset, settings.m_nTimeScale, fRate);
        const std::int32_t nEnd =
            TimeToFrame(record.nEndHours, record.nEndMinutes, record.nEndSeconds, record.nEndMillis,
                        settings.m_nOffset, settings.m_nTimeScale, fRate);
        expected.lines.push_back("{" + std::to_string(nStart) + "}{" + std::to_string(nEnd) + "}" +
                                 std::string(record.szText, nLength));
    }
    expected.nNumber = record.nNumber;
    reader.Close();
    return expected;
}

/// A frame number as written: "-" for negatives, no "+", no leading zeros, within 32 bits.
bool ParseFrame(std::string_view& rest)
{
    const std::size_t nEnd = rest.find('}');
    if (nEnd == std::string_view::npos || nEnd == 0)
        return false;
    const std::string_view digits = rest.substr(0, nEnd);
    std::int32_t nValue = 0;
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), nValue);
    if (parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size())
        return false;
    if (std::to_string(nValue) != digits)
        return false; // "-0", leading zeros
    rest.remove_prefix(nEnd + 1);
    return true;
}

/// Splits the output into its lines, checking each one's form; the text may hold lone CRs.
std::vector<std::string> OutputLines(std::string_view output)
{
    std::vector<std::string> lines;
    while (!output.empty())
    {
        const std::size_t nLineEnd = output.find("\r\n");
        Check(nLineEnd != std::string_view::npos, "last line without CR LF");
        const std::string_view line = output.substr(0, nLineEnd);
        output.remove_prefix(nLineEnd + 2);
        std::string_view rest = line;
        Check(rest.starts_with('{'), "line without start frame", std::string(line));
        rest.remove_prefix(1);
        Check(ParseFrame(rest) && rest.starts_with('{'), "bad start frame", std::string(line));
        rest.remove_prefix(1);
        Check(ParseFrame(rest), "bad end frame", std::string(line));
        Check(rest.find('\n') == std::string_view::npos, "LF in a text");
        Check(rest.find('\x1A') == std::string_view::npos, "0x1A in a text");
        lines.emplace_back(line);
    }
    return lines;
}

std::string Numbered(const char* szPrefix, std::int32_t nNumber)
{
    return std::string(szPrefix) + kSourcePath + " subtitle #" + std::to_string(nNumber) + "\n";
}

/// The frame-rate reader against the C library's, where the two read the same forms: both give
/// the nearest float, so validity and value must agree.
void CheckRateAgainstLibrary(const std::string& strRate, const FrameRate& rate)
{
    const char* pBegin = strRate.c_str();
    char* pEnd = nullptr;
    errno = 0;
    const float fLibrary = std::strtof(pBegin, &pEnd);
    const std::string_view consumed(pBegin, static_cast<std::size_t>(pEnd - pBegin));
    // Hexadecimal, infinity and not-a-number are the library's alone.
    if (consumed.find_first_of("xXiInN") != std::string_view::npos)
        return;
    // The text stops at its first zero byte for the library only.
    if (strRate.find('\0') != std::string::npos)
        return;
    Check(rate.bNumber == !consumed.empty(), "rate text read as a number by one reader only",
          strRate);
    const bool bLibraryValid = !consumed.empty() && fLibrary >= 10.0f && fLibrary <= 100.0f;
    Check(rate.bValid == bLibraryValid, "rate validity differs from strtof", strRate);
    if (rate.bValid)
        Check(rate.fRate == fLibrary, "rate value differs from strtof", strRate);
}
/// What the run must say for the way its reading ended.
std::vector<std::string> MessagesFor(const Expected& expected)
{
    switch (expected.final)
    {
    case readEnd:
        return {};
    case readBadNumber:
        return {
            Numbered("Invalid format: ",
                     static_cast<std::int32_t>(static_cast<std::uint32_t>(expected.nNumber) + 1u))};
    case readBadTiming:
        return {Numbered("Invalid format: ", expected.nNumber)};
    case readTextTooLong:
        return {Numbered("Text too long: ", expected.nNumber)};
    case readError:
        return {std::string("Can't read file: ") + kSourcePath + "\n"};
    case readOk:
        break;
    }
    Fail("reader ended with readOk");
}

/// A run under a fault, against the same run without it (clean).
void CheckFault(const ConversionSettings& settings, float fRate, std::string_view source,
                std::size_t nPiece, Fault fault, int nFailingWrite, std::size_t nReadable,
                const RunResult& clean)
{
    const RunResult faulty = Run(settings, source, nPiece, fault, nFailingWrite, nReadable);
    const std::string strCantWrite = std::string("Can't write to file: ") + kOutputPath + "\n";
    Check(faulty.bSourceOpened, "source not opened");
    switch (fault)
    {
    case Fault::none:
        return;
    case Fault::cancel:
        Check(faulty.messages.empty() && !faulty.bOutputOpened &&
                  faulty.strOutputSetting == settings.m_strOutput,
              "a cancel did more than close the source");
        return;
    case Fault::sameFile:
        Check(faulty.messages ==
                      std::vector<std::string>{std::string("Can't overwrite the source file: ") +
                                               kOutputPath + "\n"} &&
                  !faulty.bOutputOpened && faulty.strOutputSetting == kOutputPath,
              "the source confirmed as output was not refused");
        return;
    case Fault::outputRefused:
        Check(faulty.messages == std::vector<std::string>{strCantWrite} &&
                  faulty.strOutputSetting == kOutputPath && faulty.strOutput == kOldOutput,
              "a refused output not reported");
        return;
    case Fault::readFails:
    {
        // The run writes what a reader gets before the failure and says what it says.
        const Expected expected = ReadExpected(settings, fRate, source, nReadable);
        Check(OutputLines(faulty.strOutput) == expected.lines &&
                  faulty.messages == MessagesFor(expected),
              "a read failure not handled as the reader reports it");
        // Unless a 0x1A mark ended the input first, a failure is never a quiet end.
        Check(nReadable >= source.size() ||
                  source.substr(0, nReadable).find('\x1A') != std::string_view::npos ||
                  expected.final != readEnd,
              "a read failure passed for the end of the input");
        return;
    }
    case Fault::commitFails:
    {
        std::vector<std::string> expected = clean.messages;
        expected.push_back(strCantWrite);
        Check(faulty.messages == expected && faulty.strWritten == clean.strOutput,
              "a failed commit not reported after everything else");
        Check(faulty.strOutput == kOldOutput, "a failed commit did not keep the old output");
        return;
    }
    case Fault::writeFails:
        if (static_cast<std::size_t>(nFailingWrite) > clean.writeEnds.size())
        {
            Check(faulty.messages == clean.messages && faulty.strOutput == clean.strOutput,
                  "a write that never came changed the run");
            return;
        }
        // Nothing is written after the failing write, the old output stays in place, and the
        // failure is reported last, after the bad record's message when the run got that far.
        Check(faulty.strWritten ==
                  clean.strOutput.substr(
                      0, nFailingWrite == 1 ? 0 : clean.writeEnds[nFailingWrite - 2]),
              "a failed write lost or added bytes");
        Check(faulty.strOutput == kOldOutput, "a failed write did not keep the old output");
        Check(!faulty.messages.empty() && faulty.messages.back() == strCantWrite,
              "a failed write not reported last");
        Check(faulty.messages.size() == 1 ||
                  (faulty.messages.size() == 2 && clean.messages.size() == 1 &&
                   faulty.messages.front() == clean.messages.front()),
              "a failed write said something the run did not");
        return;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    FuzzedDataProvider provider(pData, nSize);
    ConversionSettings settings;
    settings.m_nOffset = provider.ConsumeIntegral<std::int32_t>();
    settings.m_nTimeScale = provider.ConsumeIntegral<std::int32_t>();
    const std::size_t nPiece = provider.ConsumeIntegralInRange<std::size_t>(1, 256);
    // Most inputs run without a fault.
    const auto nFault = provider.ConsumeIntegral<std::uint8_t>();
    const Fault fault = nFault < 160 ? Fault::none : static_cast<Fault>(1 + nFault % 6);
    const int nFailingWrite = 1 + nFault % 3;
    settings.m_strFrameRate = provider.ConsumeRandomLengthString(64);
    settings.m_strSource = kSourcePath;
    settings.m_strOutput = "last.txt";
    const std::string strSource = provider.ConsumeRemainingBytesAsString();

    const FrameRate rate = ParseFrameRate(settings.m_strFrameRate);
    CheckRateAgainstLibrary(settings.m_strFrameRate, rate);

    const RunResult whole = Run(settings, strSource, strSource.size() + 1);
    if (!rate.bValid)
    {
        Check(whole.messages == std::vector<std::string>{"Invalid frame rate"},
              "invalid rate not reported alone");
        Check(!whole.bSourceOpened && !whole.bOutputOpened &&
                  whole.strOutputSetting == settings.m_strOutput,
              "invalid rate went on to the output");
        return 0;
    }
    Check(whole.bOutputOpened && whole.strOutputSetting == kOutputPath,
          "confirmed output not opened or not kept");

    const Expected expected = ReadExpected(settings, rate.fRate, strSource);
    Check(expected.final != readError, "a memory source failed to read");
    Check(OutputLines(whole.strOutput) == expected.lines,
          "output lines differ from the records read");

    const std::vector<std::string> messages = MessagesFor(expected);
    Check(whole.messages == messages, "message does not match the outcome");

    // Same input, other pieces: the same bytes and the same words.
    const RunResult pieces = Run(settings, strSource, nPiece);
    Check(pieces.strOutput == whole.strOutput, "a second run wrote other bytes");
    Check(pieces.messages == whole.messages, "a second run said something else");

    if (fault != Fault::none)
    {
        const std::size_t nReadable = strSource.size() * (nFault % 17) / 16;
        CheckFault(settings, rate.fRate, strSource, nPiece, fault, nFailingWrite, nReadable, whole);
    }
    return 0;
}
