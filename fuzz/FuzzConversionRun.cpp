// Whole conversion runs on arbitrary bytes, in memory. Input layout (FuzzedDataProvider): the
// frame-rate text first (ended by a backslash and one more byte), then the source; the offset,
// the stretch, the size of the source's read pieces and a fault at the file boundary come from
// the input's last bytes.
//
// Beyond "no crash", each input checks: the run ends with one of its outcomes and says so in its
// own words, with every file it opened closed; the output holds only complete lines "{%d}{%d}" +
// text + CR LF, with no LF and no 0x1A in the text; one line per record that a reader on the same
// bytes gives (decoded here on their own when they begin with a byte-order mark, and then behind
// the UTF-8 mark), with that record's frames and text; a second run, fed in other pieces, writes
// the same bytes; the same text behind a UTF-8 mark, and as UTF-16 or UTF-32 with a mark when it
// is valid UTF-8, converts to the UTF-8 mark and the same bytes; and under a fault at the output
// (a failed write, a failed flush or rename) the old output stays as it was and the run reports
// the fault, while a source that fails still puts the lines before the failure in place.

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

/// Hands out the bytes in pieces of at most nPiece, so buffer boundaries fall anywhere; when
/// told, fails to read once they have all gone.
class CPiecewiseSource : public CMemorySource
{
public:
    CPiecewiseSource(std::string_view data, std::size_t nPiece, bool bFailsAtEnd = false)
        : CMemorySource(data, nPiece), m_bFails(bFailsAtEnd)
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
    void ReportProblem(const Problem& problem) override { m_problems.push_back(problem); }

    Opened<CByteSource> OpenSource(const std::string&) override
    {
        ++m_nSourcesOpened;
        return {std::make_unique<CCountedSource>(*this)};
    }
    bool IsSameFile(const std::string&, const std::string&) override
    {
        return m_fault == Fault::sameFile;
    }
    Opened<CByteSink> OpenOutput(const std::string&) override
    {
        ++m_nOutputsOpened;
        if (m_fault == Fault::outputRefused)
            return {nullptr, EACCES};
        return {std::make_unique<CCountedSink>(*this)};
    }

    std::string m_strOutput = kOldOutput; // what is in place
    std::string m_strWritten;             // what the run wrote, in place or not
    std::vector<std::size_t> m_writeEnds; // the written size after each write
    std::vector<Problem> m_problems;
    int m_nPrompts = 0;
    int m_nSourcesOpened = 0;
    int m_nOutputsOpened = 0;
    int m_nOpen = 0;

private:
    class CCountedSource : public CPiecewiseSource
    {
    public:
        explicit CCountedSource(CMemoryRunFiles& files)
            : CPiecewiseSource(files.m_source.substr(0, files.m_nReadable), files.m_nPiece,
                               files.m_nReadable < files.m_source.size()),
              m_files(files)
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
    std::vector<Problem> problems;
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
    result.problems = std::move(files.m_problems);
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
    std::int64_t nLine = 0; // where the reading ended
};

Expected ReadExpected(const ConversionSettings& settings, float fRate, std::string_view text,
                      bool bFailsAtEnd = false)
{
    Expected expected;
    CSubRipReader reader;
    Check(reader.Open(std::make_unique<CPiecewiseSource>(text, text.size() + 1, bFailsAtEnd)),
          "reader refused a source");
    SubtitleRecord record;
    while ((expected.final = reader.ReadRecord(record)) == readOk)
    {
        const std::size_t nLength = strnlen(record.szText, sizeof record.szText);
        Check(nLength < sizeof record.szText, "text without its zero byte");
        const std::int32_t nStart =
            TimeToFrame(record.timeStart, settings.m_nOffset, settings.m_nTimeScale, fRate);
        const std::int32_t nEnd =
            TimeToFrame(record.timeEnd, settings.m_nOffset, settings.m_nTimeScale, fRate);
        expected.lines.push_back("{" + std::to_string(nStart) + "}{" + std::to_string(nEnd) + "}" +
                                 std::string(record.szText, nLength));
    }
    expected.nNumber = record.nNumber;
    expected.nLine = reader.Line();
    reader.Close();
    return expected;
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

void AppendUtf8(std::string& strOut, std::uint32_t nCodePoint)
{
    if (nCodePoint < 0x80)
    {
        strOut += static_cast<char>(nCodePoint);
        return;
    }
    const int nTrail = nCodePoint < 0x800 ? 1 : nCodePoint < 0x10000 ? 2 : 3;
    const unsigned nLead[] = {0, 0xC0, 0xE0, 0xF0};
    strOut += static_cast<char>(nLead[nTrail] | nCodePoint >> (6 * nTrail));
    for (int i = nTrail - 1; i >= 0; --i)
        strOut += static_cast<char>(0x80 | (nCodePoint >> (6 * i) & 0x3F));
}

/// The bytes as a run must read them: its own decoding of the marked forms, written apart from
/// the product's, on the whole text at once.
struct Decoded
{
    bool bMarked = false;
    std::string strText;
};

Decoded ReferenceDecode(std::string_view bytes)
{
    struct Form
    {
        std::string_view mark;
        std::size_t nUnit; // 1: the bytes pass unchanged
        bool bBigEndian;
    };
    static constexpr Form kForms[] = {{std::string_view("\xFF\xFE\0\0", 4), 4, false},
                                      {std::string_view("\0\0\xFE\xFF", 4), 4, true},
                                      {"\xFF\xFE", 2, false},
                                      {"\xFE\xFF", 2, true},
                                      {kUtf8Mark, 1, false}};
    Decoded decoded;
    const Form* pForm = nullptr;
    for (const Form& form : kForms)
        if (bytes.starts_with(form.mark))
        {
            pForm = &form;
            break;
        }
    if (pForm == nullptr)
    {
        decoded.strText = bytes;
        return decoded;
    }
    decoded.bMarked = true;
    bytes.remove_prefix(pForm->mark.size());
    if (pForm->nUnit == 1)
    {
        decoded.strText = bytes;
        return decoded;
    }
    std::vector<std::uint32_t> units;
    for (std::size_t i = 0; i + pForm->nUnit <= bytes.size(); i += pForm->nUnit)
    {
        std::uint32_t nUnit = 0;
        for (std::size_t k = 0; k < pForm->nUnit; ++k)
        {
            const std::size_t nByte = pForm->bBigEndian ? k : pForm->nUnit - 1 - k;
            nUnit = nUnit << 8 | static_cast<unsigned char>(bytes[i + nByte]);
        }
        units.push_back(nUnit);
    }
    for (std::size_t i = 0; i < units.size(); ++i)
    {
        const std::uint32_t nUnit = units[i];
        const bool bSurrogate = nUnit >= 0xD800 && nUnit <= 0xDFFF;
        if (pForm->nUnit == 2 && nUnit <= 0xDBFF && bSurrogate && i + 1 < units.size() &&
            units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
        {
            AppendUtf8(decoded.strText, 0x10000 + (nUnit - 0xD800) * 0x400 + units[i + 1] - 0xDC00);
            ++i;
        }
        else
            AppendUtf8(decoded.strText, bSurrogate || nUnit > 0x10FFFF ? 0xFFFD : nUnit);
    }
    if (bytes.size() % pForm->nUnit != 0)
        AppendUtf8(decoded.strText, 0xFFFD);
    return decoded;
}

/// The code points of valid UTF-8 (no overlong forms, no surrogates); nothing when invalid.
std::optional<std::vector<std::uint32_t>> CodePoints(std::string_view text)
{
    std::vector<std::uint32_t> codePoints;
    for (std::size_t i = 0; i < text.size();)
    {
        const auto nLead = static_cast<unsigned char>(text[i]);
        const std::size_t nLength = nLead < 0x80                     ? 1
                                    : nLead >= 0xC2 && nLead <= 0xDF ? 2
                                    : nLead >= 0xE0 && nLead <= 0xEF ? 3
                                    : nLead >= 0xF0 && nLead <= 0xF4 ? 4
                                                                     : 0;
        if (nLength == 0 || i + nLength > text.size())
            return std::nullopt;
        std::uint32_t nCodePoint = nLength == 1 ? nLead : nLead & (0x7F >> nLength);
        for (std::size_t k = 1; k < nLength; ++k)
        {
            const auto nTrail = static_cast<unsigned char>(text[i + k]);
            if ((nTrail & 0xC0) != 0x80)
                return std::nullopt;
            nCodePoint = nCodePoint << 6 | (nTrail & 0x3F);
        }
        const std::uint32_t nLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (nCodePoint < nLeast[nLength] || nCodePoint > 0x10FFFF ||
            (nCodePoint >= 0xD800 && nCodePoint <= 0xDFFF))
            return std::nullopt;
        codePoints.push_back(nCodePoint);
        i += nLength;
    }
    return codePoints;
}

/// Code points as UTF-16 (nUnit 2) or UTF-32 (nUnit 4), behind the form's mark.
std::string Encode(const std::vector<std::uint32_t>& codePoints, std::size_t nUnit, bool bBigEndian)
{
    std::vector<std::uint32_t> units = {0xFEFF};
    for (const std::uint32_t nCodePoint : codePoints)
    {
        if (nUnit == 2 && nCodePoint >= 0x10000)
        {
            units.push_back(0xD800 + ((nCodePoint - 0x10000) >> 10));
            units.push_back(0xDC00 + ((nCodePoint - 0x10000) & 0x3FF));
        }
        else
            units.push_back(nCodePoint);
    }
    std::string strBytes;
    for (const std::uint32_t nValue : units)
        for (std::size_t k = 0; k < nUnit; ++k)
        {
            const std::size_t nShift = 8 * (bBigEndian ? nUnit - 1 - k : k);
            strBytes += static_cast<char>(nValue >> nShift & 0xFF);
        }
    return strBytes;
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

/// The output behind the UTF-8 mark that a marked source's output must begin with.
std::string_view AfterMark(std::string_view output, bool bMarked)
{
    if (!bMarked)
        return output;
    Check(output.starts_with(kUtf8Mark), "a marked source's output without the UTF-8 mark");
    return output.substr(kUtf8Mark.size());
}

/// The same text in another marked form converts to the UTF-8 mark and what the text gave.
void CheckMarkedForm(const ConversionSettings& settings, const std::string& strForm,
                     std::size_t nPiece, const RunResult& plain, const char* szForm)
{
    const RunResult marked = Run(settings, strForm, nPiece);
    Check(marked.strOutput == std::string(kUtf8Mark) + plain.strOutput,
          "a marked form wrote other bytes", szForm);
    Check(marked.problems == plain.problems, "a marked form said something else", szForm);
}

Problem AtRecord(ProblemKind kind, std::int32_t nNumber, std::int64_t nLine)
{
    return {.kind = kind, .strPath = kSourcePath, .nRecord = nNumber, .nLine = nLine};
}

/// The frame-rate reader against the C library's, where the two read the same forms: both give
/// the nearest float, so validity and value must agree.
void CheckRateAgainstLibrary(const std::string& strRate, const FrameRate& rate)
{
    // The library knows no decimal comma: it is given a point where one stands between the
    // digits of the leading number and the next digit.
    std::string strLibraryText = strRate;
    std::size_t nAt = strLibraryText.find_first_not_of(" \t\n\v\f\r");
    if (nAt != std::string::npos && (strLibraryText[nAt] == '+' || strLibraryText[nAt] == '-'))
        ++nAt;
    const std::size_t nComma = nAt == std::string::npos
                                   ? std::string::npos
                                   : strLibraryText.find_first_not_of("0123456789", nAt);
    if (nComma != std::string::npos && nComma > nAt && strLibraryText[nComma] == ',' &&
        nComma + 1 < strLibraryText.size() && strLibraryText[nComma + 1] >= '0' &&
        strLibraryText[nComma + 1] <= '9')
        strLibraryText[nComma] = '.';
    const char* pBegin = strLibraryText.c_str();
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
/// What the run must report for the way its reading ended.
std::vector<Problem> ProblemsFor(const Expected& expected)
{
    switch (expected.final)
    {
    case readEnd:
        return {};
    case readBadNumber:
        return {
            AtRecord(ProblemKind::invalidFormat,
                     static_cast<std::int32_t>(static_cast<std::uint32_t>(expected.nNumber) + 1u),
                     expected.nLine)};
    case readBadTiming:
        return {AtRecord(ProblemKind::invalidFormat, expected.nNumber, expected.nLine)};
    case readTextTooLong:
        return {AtRecord(ProblemKind::textTooLong, expected.nNumber, expected.nLine)};
    case readError:
        return {{.kind = ProblemKind::cantRead, .strPath = kSourcePath}};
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
    const Problem cantWrite{.kind = ProblemKind::cantWrite, .strPath = kOutputPath};
    Check(faulty.bSourceOpened, "source not opened");
    switch (fault)
    {
    case Fault::none:
        return;
    case Fault::cancel:
        Check(faulty.problems.empty() && !faulty.bOutputOpened &&
                  faulty.strOutputSetting == settings.m_strOutput,
              "a cancel did more than close the source");
        return;
    case Fault::sameFile:
        Check(faulty.problems == std::vector<Problem>{{.kind = ProblemKind::sourceIsOutput,
                                                       .strPath = kOutputPath}} &&
                  !faulty.bOutputOpened && faulty.strOutputSetting == kOutputPath,
              "the source confirmed as output was not refused");
        return;
    case Fault::outputRefused:
        Check(faulty.problems == std::vector<Problem>{{.kind = ProblemKind::cantWrite,
                                                       .strPath = kOutputPath,
                                                       .nSystemError = EACCES}} &&
                  faulty.strOutputSetting == kOutputPath && faulty.strOutput == kOldOutput,
              "a refused output not reported");
        return;
    case Fault::readFails:
    {
        // The run writes what a reader gets from the text before the failure and says what it
        // says.
        const bool bFails = nReadable < source.size();
        const Decoded read = ReferenceDecode(source.substr(0, nReadable));
        const Expected expected = ReadExpected(settings, fRate, read.strText, bFails);
        Check(OutputLines(AfterMark(faulty.strOutput, read.bMarked)) == expected.lines &&
                  faulty.problems == ProblemsFor(expected),
              "a read failure not handled as the reader reports it");
        // Unless a 0x1A mark ended the input first, a failure is never a quiet end.
        Check(!bFails || read.strText.find('\x1A') != std::string::npos ||
                  expected.final != readEnd,
              "a read failure passed for the end of the input");
        return;
    }
    case Fault::commitFails:
    {
        std::vector<Problem> expected = clean.problems;
        expected.push_back(cantWrite);
        Check(faulty.problems == expected && faulty.strWritten == clean.strOutput,
              "a failed commit not reported after everything else");
        Check(faulty.strOutput == kOldOutput, "a failed commit did not keep the old output");
        return;
    }
    case Fault::writeFails:
        if (static_cast<std::size_t>(nFailingWrite) > clean.writeEnds.size())
        {
            Check(faulty.problems == clean.problems && faulty.strOutput == clean.strOutput,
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
        Check(!faulty.problems.empty() && faulty.problems.back() == cantWrite,
              "a failed write not reported last");
        Check(faulty.problems.size() == 1 ||
                  (faulty.problems.size() == 2 && clean.problems.size() == 1 &&
                   faulty.problems.front() == clean.problems.front()),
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
        Check(whole.problems == std::vector<Problem>{{.kind = ProblemKind::invalidFrameRate}},
              "invalid rate not reported alone");
        Check(!whole.bSourceOpened && !whole.bOutputOpened &&
                  whole.strOutputSetting == settings.m_strOutput,
              "invalid rate went on to the output");
        return 0;
    }
    Check(whole.bOutputOpened && whole.strOutputSetting == kOutputPath,
          "confirmed output not opened or not kept");

    const Decoded decoded = ReferenceDecode(strSource);
    const Expected expected = ReadExpected(settings, rate.fRate, decoded.strText);
    Check(expected.final != readError, "a memory source failed to read");
    Check(OutputLines(AfterMark(whole.strOutput, decoded.bMarked)) == expected.lines,
          "output lines differ from the records read");

    const std::vector<Problem> problems = ProblemsFor(expected);
    Check(whole.problems == problems, "message does not match the outcome");

    // Same input, other pieces: the same bytes and the same words.
    const RunResult pieces = Run(settings, strSource, nPiece);
    Check(pieces.strOutput == whole.strOutput, "a second run wrote other bytes");
    Check(pieces.problems == whole.problems, "a second run said something else");

    if (!decoded.bMarked)
    {
        CheckMarkedForm(settings, std::string(kUtf8Mark) + strSource, nPiece, whole, "UTF-8");
        if (const auto codePoints = CodePoints(strSource))
        {
            // A UTF-16 LE text that begins with U+0000 reads as UTF-32 LE: its mark comes first.
            if (codePoints->empty() || codePoints->front() != 0)
                CheckMarkedForm(settings, Encode(*codePoints, 2, false), nPiece, whole,
                                "UTF-16 LE");
            CheckMarkedForm(settings, Encode(*codePoints, 2, true), nPiece, whole, "UTF-16 BE");
            CheckMarkedForm(settings, Encode(*codePoints, 4, false), nPiece, whole, "UTF-32 LE");
            CheckMarkedForm(settings, Encode(*codePoints, 4, true), nPiece, whole, "UTF-32 BE");
        }
    }

    if (fault != Fault::none)
    {
        const std::size_t nReadable = strSource.size() * (nFault % 17) / 16;
        CheckFault(settings, rate.fRate, strSource, nPiece, fault, nFailingWrite, nReadable, whole);
    }
    return 0;
}
