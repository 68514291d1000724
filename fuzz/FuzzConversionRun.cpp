// Whole conversion runs on arbitrary bytes, in memory. Input layout (FuzzedDataProvider): the
// frame-rate text first (ended by a backslash and one more byte), then the source; the offset,
// the stretch, the size of the source's read pieces and a fault at the file boundary come from
// the input's last bytes.
//
// Beyond "no crash", each input checks: the run ends with one of its outcomes and reports it as
// the problem it is (kind, path, record, line, error number), with every file it opened closed; the
// output holds only complete lines "{%d}{%d}" + text + CR LF, with no LF and no 0x1A in the text;
// one line per record that a reader on the same bytes gives (decoded here on their own when they
// begin with a byte-order mark, the output never holding one), with that record's frames and
// text; a second run, fed in other pieces, writes the same bytes; the same text behind a UTF-8
// mark, and as UTF-16 or UTF-32 with a mark when it is valid UTF-8, converts to the same bytes; in
// a run converting UTF-8 to UTF-8, valid text without U+FFFD converts to the same bytes and words,
// and text that is not valid UTF-8 leaves the old output with that problem alone; and under a fault
// at the output (a failed write, a failed flush or rename) the old output stays as it was and the
// run reports the fault, while a source that fails still puts the lines before the failure in
// place. A source that begins as MicroDVD (behind a mark) is also run as the command line runs it,
// read by its content: its MicroDVD output holds the lines a MicroDVD reader on the decoded text
// gives, re-timed, and its problems are the reader's outcome; its SubRip output is the same in any
// read pieces; and a fault at the output keeps the old output and is reported last. The frame-rate
// reader and the decoder have targets of their own (fuzz_frame_rate_text, fuzz_decoding_source),
// and so has the MicroDVD reader.

#include "Charset.h"
#include "ConversionRun.h"
#include "ExactTiming.h"
#include "FaultInjectingHost.h"
#include "FrameTiming.h"
#include "FuzzCheck.h"
#include "MicroDvdReader.h"
#include "ReferenceDecoding.h"
#include "SourceFormat.h"
#include "SubRipReader.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using testsupport::CFaultInjectingHost;
using testsupport::FileFaults;
using testsupport::kAll;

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

/// The faults of the host in memory for a fault of the run.
FileFaults FaultsFor(Fault fault, int nFailingWrite, std::size_t nReadable, std::size_t nSize)
{
    FileFaults faults;
    faults.bSameFile = fault == Fault::sameFile;
    if (fault == Fault::outputRefused)
        faults.outputOpenError = EACCES;
    if (fault == Fault::writeFails)
        faults.nFailingWrite = nFailingWrite;
    faults.bCloseFails = fault == Fault::commitFails;
    if (fault == Fault::readFails && nReadable < nSize)
        faults.nReadable = nReadable;
    return faults;
}

RunResult Run(const ConversionSettings& settings, std::string_view source, std::size_t nPiece,
              Fault fault = Fault::none, int nFailingWrite = 0,
              std::size_t nReadable = std::string_view::npos, const ConversionOptions& options = {})
{
    ConversionSettings runSettings = settings;
    CFaultInjectingHost files(source, FaultsFor(fault, nFailingWrite, nReadable, source.size()),
                              nPiece, kOldOutput);
    files.m_confirmed = kOutputPath;
    if (fault == Fault::cancel)
        files.m_confirmed.reset();
    RunResult result;
    ConversionRun(runSettings, files, options);
    Check(files.m_misuses.empty(), "a file misused",
          files.m_misuses.empty() ? "" : files.m_misuses.front());
    Check(files.m_nOpen == 0, "a file left open");
    Check(files.m_prompts.size() <= 1, "prompted more than once");
    Check(files.m_prompts.empty() || files.m_prompts.front() == settings.m_strOutput,
          "prompt not given the last output path");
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
    std::int64_t nLine = 0;                   // where the reading ended
    std::optional<std::int64_t> nEndMarkLine; // a 0x1A that cut off more than blank lines
};

Expected ReadExpected(const ConversionSettings& settings, float fRate, std::string_view text,
                      bool bFailsAtEnd = false)
{
    Expected expected;
    CFaultInjectingHost files(text, {.nReadable = bFailsAtEnd ? text.size() : kAll});
    CSubRipReader reader;
    Check(reader.Open(files.OpenSource(kSourcePath).pStream), "reader refused a source");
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
    expected.nEndMarkLine = reader.EndMarkLine();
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

/// The same text in another marked form converts to what the text gave: MicroDVD has no mark.
void CheckMarkedForm(const ConversionSettings& settings, const std::string& strForm,
                     std::size_t nPiece, const RunResult& plain, const char* szForm)
{
    const RunResult marked = Run(settings, strForm, nPiece);
    Check(marked.strOutput == plain.strOutput, "a marked form wrote other bytes", szForm);
    Check(marked.problems == plain.problems, "a marked form said something else", szForm);
}

Problem AtRecord(ProblemKind kind, std::int64_t nNumber, std::int64_t nLine)
{
    return {.kind = kind, .strPath = kSourcePath, .nRecord = nNumber, .nLine = nLine};
}

/// What the run must report for the way its reading ended.
std::vector<Problem> ProblemsFor(const Expected& expected)
{
    switch (expected.final)
    {
    case readEnd:
        if (expected.nEndMarkLine)
            return {{.kind = ProblemKind::stoppedAtEndMark,
                     .strPath = kSourcePath,
                     .nLine = *expected.nEndMarkLine}};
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
        return {{.kind = ProblemKind::cantRead, .strPath = kSourcePath, .nSystemError = EIO}};
    case readOk:
    case readTextSkipped:
        break;
    }
    Fail("reader ended with readOk");
}

/// The run converting to UTF-8 from UTF-8, against the plain run of an unmarked source: valid
/// text without U+FFFD gives the same bytes and words; text that is not valid UTF-8 leaves the old
/// output, said alone, unless the reading ended before the fault.
void CheckUtf8Conversion(const ConversionSettings& settings, std::string_view source,
                         std::size_t nPiece, const RunResult& plain)
{
    ConversionOptions options;
    options.encoding = EncodingChoice{"UTF-8", *ResolveOutputCharset("UTF-8", false),
                                      *ResolveInputCharset("UTF-8")};
    const RunResult converted =
        Run(settings, source, nPiece, Fault::none, 0, std::string_view::npos, options);
    const std::optional<std::vector<std::uint32_t>> codePoints = CodePoints(source);
    if (codePoints)
    {
        if (std::find(codePoints->begin(), codePoints->end(), 0xFFFDu) == codePoints->end())
            Check(converted.strOutput == plain.strOutput && converted.problems == plain.problems,
                  "valid UTF-8 converted to UTF-8 changed the run");
        return;
    }
    const bool bNotValid =
        std::any_of(converted.problems.begin(), converted.problems.end(),
                    [](const Problem& problem) { return problem.kind == ProblemKind::notValid; });
    if (bNotValid)
        Check(converted.problems.size() == 1 && converted.strOutput == kOldOutput,
              "a source not valid in its set put an output in place or said more");
    else
        Check(converted.strOutput.size() <= plain.strOutput.size(),
              "a source not valid in its set wrote more than the plain run");
}

/// A run under a fault, against the same run without it (clean).
void CheckFault(const ConversionSettings& settings, float fRate, std::string_view source,
                std::size_t nPiece, Fault fault, int nFailingWrite, std::size_t nReadable,
                const RunResult& clean)
{
    const RunResult faulty = Run(settings, source, nPiece, fault, nFailingWrite, nReadable);
    const Problem cantWrite{
        .kind = ProblemKind::cantWrite, .strPath = kOutputPath, .nSystemError = ENOSPC};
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
        Check(OutputLines(faulty.strOutput) == expected.lines &&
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
/// What a MicroDVD reader on its own makes of a decoded text: the lines a MicroDVD output must
/// hold, re-timed, and the problems the run must report.
struct ExpectedMicroDvd
{
    std::vector<std::string> lines;
    std::vector<Problem> problems;
};

ExpectedMicroDvd ReadExpectedMicroDvd(const ConversionSettings& settings, float fRate,
                                      std::string_view text, std::optional<float> fFromRate)
{
    ExpectedMicroDvd expected;
    CMicroDvdReader reader(std::make_unique<CMemorySource>(text), {.fRate = fFromRate});
    MicroDvdSubtitle subtitle;
    MicroDvdReadResult result;
    while ((result = reader.Read(subtitle)).eRead == MicroDvdRead::subtitle)
    {
        const float fSourceRate = *reader.SourceRate();
        expected.lines.push_back(
            "{" +
            std::to_string(RetimeFrame(subtitle.nStart, fSourceRate, settings.m_nOffset,
                                       settings.m_nTimeScale, fRate)) +
            "}{" +
            std::to_string(RetimeFrame(subtitle.nEnd, fSourceRate, settings.m_nOffset,
                                       settings.m_nTimeScale, fRate)) +
            "}" + subtitle.strText);
    }
    if (result.eRead == MicroDvdRead::unknownRate)
        expected.problems.push_back(
            {.kind = ProblemKind::unknownSourceRate, .strPath = kSourcePath});
    else if (result.eRead == MicroDvdRead::badLine)
        expected.problems.push_back(
            AtRecord(ProblemKind::invalidFormat, result.nPosition, result.nLine));
    else if (result.eRead == MicroDvdRead::textTooLong)
        expected.problems.push_back(
            AtRecord(ProblemKind::textTooLong, result.nPosition, result.nLine));
    else
    {
        Check(result.eRead == MicroDvdRead::end, "a memory source failed to read as MicroDVD");
        if (const std::optional<std::int64_t> nEndMarkLine = reader.EndMarkLine())
            expected.problems.push_back({.kind = ProblemKind::stoppedAtEndMark,
                                         .strPath = kSourcePath,
                                         .nLine = *nEndMarkLine});
    }
    return expected;
}

/// The run of a MicroDVD source read by its content, to both formats, against a reader of its
/// own; the same in other pieces and under the fault.
void CheckMicroDvdSource(const ConversionSettings& settings, const FrameRate& rate,
                         std::string_view source, std::size_t nPiece, Fault fault,
                         int nFailingWrite, std::optional<float> fFromRate)
{
    const Decoded decoded = ReferenceDecode(source);
    if (SourceFormatOf(decoded.strText, true) != SourceFormat::microDvd)
        return;
    for (const OutputFormat eOutput : {OutputFormat::microDvd, OutputFormat::subRip})
    {
        if (eOutput == OutputFormat::microDvd && !rate.bValid)
            continue; // told before the source is opened, as for SubRip
        const ConversionOptions options{
            .eSourceFormats = SourceFormats::byContent, .fFromRate = fFromRate, .eOutput = eOutput};
        const RunResult whole =
            Run(settings, source, source.size() + 1, Fault::none, 0, kAll, options);
        const RunResult pieces = Run(settings, source, nPiece, Fault::none, 0, kAll, options);
        Check(pieces.strOutput == whole.strOutput && pieces.problems == whole.problems,
              "a MicroDVD source read in other pieces gave another run");
        const ExpectedMicroDvd expected =
            ReadExpectedMicroDvd(settings, rate.fRate, decoded.strText, fFromRate);
        const bool bWritten = expected.problems.empty() ||
                              expected.problems.front().kind != ProblemKind::unknownSourceRate;
        Check(whole.bOutputOpened == bWritten, "a MicroDVD source without a rate was written");
        if (eOutput == OutputFormat::microDvd)
        {
            Check(whole.problems == expected.problems,
                  "MicroDVD problems differ from the reader's");
            if (bWritten)
                Check(OutputLines(whole.strOutput) == expected.lines,
                      "MicroDVD lines differ from the subtitles read");
        }
        if (!bWritten || (fault != Fault::writeFails && fault != Fault::commitFails))
            continue;
        const RunResult faulty = Run(settings, source, nPiece, fault, nFailingWrite, kAll, options);
        if (fault == Fault::writeFails &&
            static_cast<std::size_t>(nFailingWrite) > whole.writeEnds.size())
            continue;
        Check(faulty.strOutput == kOldOutput, "a failed output did not keep the old output");
        Check(!faulty.problems.empty() && faulty.problems.back().kind == ProblemKind::cantWrite,
              "a failed output not reported last");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    FuzzedDataProvider provider(pData, nSize);
    ConversionSettings settings;
    settings.m_nOffset = provider.ConsumeIntegral<std::int32_t>();
    settings.m_nTimeScale = provider.ConsumeIntegral<std::int32_t>();
    const auto nPiece = provider.ConsumeIntegralInRange<std::size_t>(1, 256);
    // Most inputs run without a fault.
    const auto nFault = provider.ConsumeIntegral<std::uint8_t>();
    const Fault fault = nFault < 160 ? Fault::none : static_cast<Fault>(1 + nFault % 6);
    const int nFailingWrite = 1 + nFault % 3;
    settings.m_strFrameRate = provider.ConsumeRandomLengthString(64);
    settings.m_strSource = kSourcePath;
    settings.m_strOutput = "last.txt";
    const std::string strSource = provider.ConsumeRemainingBytesAsString();

    const FrameRate rate = ParseFrameRate(settings.m_strFrameRate);

    const RunResult whole = Run(settings, strSource, strSource.size() + 1);
    CheckMicroDvdSource(settings, rate, strSource, nPiece, fault, nFailingWrite,
                        (nFault & 1) != 0 ? std::optional(23.976f) : std::nullopt);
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
    Check(OutputLines(whole.strOutput) == expected.lines,
          "output lines differ from the records read");

    const std::vector<Problem> problems = ProblemsFor(expected);
    Check(whole.problems == problems, "message does not match the outcome");

    // Same input, other pieces: the same bytes and the same words.
    const RunResult pieces = Run(settings, strSource, nPiece);
    Check(pieces.strOutput == whole.strOutput, "a second run wrote other bytes");
    Check(pieces.problems == whole.problems, "a second run said something else");

    if (!decoded.bMarked)
    {
        CheckUtf8Conversion(settings, strSource, nPiece, whole);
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
