// quorvane-cli: converts SubRip files to MicroDVD, re-times MicroDVD files and writes SubRip
// from either, from the command line, with the same engine as the window.

#include "BatchPlan.h"
#include "CommandLine.h"
#include "ConversionRun.h"
#include "FileAccess.h"
#include "FileSystem.h"
#include "FrameRateFromVideo.h"
#include "FrameTiming.h"
#include "QuorvaneVersion.h"
#include "SubRipMarkup.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr const char* kStreamName = "-";
constexpr int kExitOk = 0;
constexpr int kExitProblem = 1;
constexpr int kExitUsage = 2;

/// The exit status for the problems one run reported: any problem makes the conversion fail.
int ExitStatus(const std::vector<ProblemKind>& kinds)
{
    return kinds.empty() ? kExitOk : kExitProblem;
}

/// Tells problems on standard error, with the source line of a fault, the system's reason for a
/// failed file and what to do next; advice meant once a run is given once.
class CProblemPrinter
{
public:
    /// bLenient: the run already reads leniently, so advice to do so is left out.
    explicit CProblemPrinter(bool bLenient) : m_bLenient(bLenient) {}

    void Print(const Problem& problem)
    {
        std::string strLine = ProblemSentence(problem) + ProblemLineNote(problem);
        if (problem.nSystemError != 0)
            strLine += " (" + SystemErrorText(problem.nSystemError) + ")";
        strLine += ProblemAdvice(problem.kind);
        WriteMessage("quorvane-cli: " + strLine + "\n");
        const std::string_view svRunAdvice = ProblemRunAdvice(problem.kind);
        if (!svRunAdvice.empty() && !m_bLenient && m_runAdviceGiven.insert(svRunAdvice).second)
            WriteMessage("quorvane-cli: " + std::string(svRunAdvice) + "\n");
    }

private:
    bool m_bLenient;
    std::set<std::string_view> m_runAdviceGiven;
};

/// The run's host on the command line: the output is fixed beforehand, problems go to standard
/// error, "-" stands for standard input or output, and pipes and devices are read and written as
/// they are. Outputs on disk are put in place with their group of the command's batch.
class CCliHost : public CRunHost
{
public:
    CCliHost(std::string strOutput, CReplacementBatch& outputs, CProblemPrinter& printer)
        : CRunHost(FileKinds::any), m_strOutput(std::move(strOutput)), m_outputs(outputs),
          m_printer(printer)
    {
    }

    std::optional<std::string> PromptSavePath(const std::string&) override { return m_strOutput; }

    void ReportProblem(const Problem& problem) override
    {
        m_kinds.push_back(problem.kind);
        m_printer.Print(problem);
    }

    Opened<CByteSource> OpenSource(const std::string& strPath) override
    {
        if (strPath == kStreamName)
            return {std::make_unique<CStdFileSource>(stdin)};
        return CRunHost::OpenSource(strPath);
    }

    bool IsSameFile(const std::string& strSource, const std::string& strOutput) override
    {
        return CRunHost::IsSameFile(StreamPath(strSource, "/dev/stdin"),
                                    StreamPath(strOutput, "/dev/stdout"));
    }

    Opened<CByteSink> OpenOutput(const std::string& strPath) override
    {
        if (strPath == kStreamName)
            return {std::make_unique<CStdFileSink>(stdout)};
        return OpenOutputFile(Disk(), strPath, DiskKinds(), &m_outputs);
    }

    /// The kinds of the problems reported so far, in order.
    const std::vector<ProblemKind>& Kinds() const { return m_kinds; }

private:
    static std::string StreamPath(const std::string& strPath, const char* szStream)
    {
        return strPath == kStreamName ? szStream : strPath;
    }

    std::string m_strOutput;
    CReplacementBatch& m_outputs;
    CProblemPrinter& m_printer;
    std::vector<ProblemKind> m_kinds;
};

/// The outputs of the whole command, put in place a group at a time; a failure found at a
/// group's commit is told as the runs tell theirs, and makes bFailed true.
CReplacementBatch::Report CommitReport(bool& bFailed, CProblemPrinter& printer)
{
    return [&bFailed, &printer](const std::string& strPath, int nError,
                                CReplacementBatch::Failure eFailure)
    {
        bFailed = true;
        printer.Print({.kind = eFailure == CReplacementBatch::Failure::newUnconfirmed
                                   ? ProblemKind::unconfirmedWrite
                                   : ProblemKind::cantWrite,
                       .strPath = strPath,
                       .nSystemError = nError});
    };
}

/// A whole decimal number in the 32-bit range, with an optional sign.
std::optional<std::int32_t> ParseDecimalInt32(std::string_view svText)
{
    if (svText.size() > 1 && svText[0] == '+' && svText[1] != '-')
        svText.remove_prefix(1);
    std::int32_t nValue = 0;
    const char* pLast = svText.data() + svText.size();
    const auto result = std::from_chars(svText.data(), pLast, nValue);
    if (result.ec != std::errc() || result.ptr != pLast)
        return std::nullopt;
    return nValue;
}

/// Output beside the input: its extension replaced by strExtension ("txt"), or that added.
std::string OutputBeside(const std::string& strInput, const std::string& strExtension)
{
    if (strInput == kStreamName)
        return kStreamName;
    // As UTF-8 both ways: a narrow path on Windows is read in the system's code page, where a
    // name in another script has no form.
    const std::string strDotted = "." + strExtension;
    const std::u8string strOutput =
        std::filesystem::path(std::u8string(strInput.begin(), strInput.end()))
            .replace_extension(std::u8string(strDotted.begin(), strDotted.end()))
            .u8string();
    return {strOutput.begin(), strOutput.end()};
}

/// The character sets the options name: the output's (UTF-8 unless given), and the one unmarked
/// sources are read in (UTF-8 unless given). A name the system does not convert is a usage error.
EncodingChoice ChosenEncoding(const std::string& strOutputName, const std::string& strInputName,
                              bool bMark)
{
    const auto known = [](auto charset, const std::string& strName)
    {
        if (!charset)
            throw CLI::ValidationError("unknown character set: " + strName + " (" +
                                       CharsetNamesHint() + ")");
        return *std::move(charset);
    };
    return {strOutputName, known(ResolveOutputCharset(strOutputName, bMark), strOutputName),
            known(ResolveInputCharset(strInputName), strInputName)};
}

/// The first of the options that only MicroDVD output takes that was given; empty when none.
std::string MicroDvdOnlyOptionGiven(const CLI::App& app)
{
    for (const char* szName : {"--frame-rate", "--frame-rate-from", "--header", "--markup"})
        if (const CLI::Option* pOption = app.get_option_no_throw(szName);
            pOption != nullptr && pOption->count() > 0)
            return szName;
    return {};
}

/// Runs one conversion; its exit status.
int Convert(ConversionSettings settings, const std::string& strInput, const std::string& strOutput,
            const ConversionOptions& options, CReplacementBatch& outputs, CProblemPrinter& printer)
{
    settings.m_strSource = strInput;
    settings.m_strOutput = strOutput;
    CCliHost host(strOutput, outputs, printer);
    ConversionRun(settings, host, options);
    return ExitStatus(host.Kinds());
}

/// The first option given an empty value ("--output=", "-o ''"), which would otherwise take the
/// next argument or an empty path; empty when there is none. Every option of app that takes a
/// value counts, so a new one cannot be forgotten here.
std::string EmptyOptionValue(const CLI::App& app, const std::vector<std::string>& arguments)
{
    std::vector<std::string> valueOptions;
    for (const CLI::Option* pOption : app.get_options())
    {
        if (pOption->get_positional() || pOption->get_type_size() == 0)
            continue;
        for (const std::string& strName : pOption->get_snames())
            valueOptions.push_back("-" + strName);
        for (const std::string& strName : pOption->get_lnames())
            valueOptions.push_back("--" + strName);
    }
    for (std::size_t i = 1; i < arguments.size(); ++i)
    {
        const std::string_view arg = arguments[i];
        if (arg == "--")
            break;
        for (const std::string& strOption : valueOptions)
        {
            if (arg == strOption + "=" ||
                (arg == strOption && i + 1 < arguments.size() && arguments[i + 1].empty()))
                return strOption;
        }
    }
    return {};
}
} // namespace

// Parse errors are caught below; what else can throw (out of memory) ends the program either way.
int main(int argc, char** argv) // NOLINT(bugprone-exception-escape)
{
    PrepareStandardStreams();
    const std::vector<std::string> arguments = ProgramArguments(argc, argv);
    // What is written must not depend on the user's settings: iconv's transliteration and the
    // C library follow the C locale whatever the environment says.
    std::setlocale(LC_ALL, "C");

    CLI::App app("Converts SubRip subtitle files (.srt) into MicroDVD subtitle files, re-times "
                 "MicroDVD files to another frame rate, and writes SubRip from either.",
                 "quorvane-cli");
    app.set_version_flag("--version", std::string("quorvane-cli ") + QUORVANE_VERSION_LABEL);

    // CLI11 reads integers in any base ("0x10", "010"); only plain decimal is meant here, so the
    // text is checked and handed on in its canonical decimal form.
    const CLI::Validator decimalInt32(
        [](std::string& strValue) -> std::string
        {
            const std::optional<std::int32_t> nValue = ParseDecimalInt32(strValue);
            if (!nValue)
                return "not a whole decimal number from -2147483648 to 2147483647: " + strValue;
            strValue = std::to_string(*nValue);
            return {};
        },
        "");

    // "sub" and ".sub" are one extension; a path is none.
    const CLI::Validator extensionText(
        [](std::string& strValue) -> std::string
        {
            const std::string strGiven = strValue;
            if (strValue.starts_with('.'))
                strValue.erase(0, 1);
            if (strValue.empty() || strValue.find('/') != std::string::npos)
                return "not an extension: " + strGiven;
            return {};
        },
        "");

    ConversionSettings settings;
    settings.m_strFrameRate = "25";
    std::string strOutput;
    std::vector<std::string> inputs;
    // A rate text is read as the window reads it, and refused before any input is read; the run
    // gets the number (--from-rate) or the text (-r).
    const CLI::Validator rateText(
        [](const std::string& strValue) -> std::string
        {
            if (!ParseFrameRate(strValue).bValid)
                return "not a frame rate from 10 to 100: " + strValue;
            return {};
        },
        "");
    app.add_option("-r,--frame-rate", settings.m_strFrameRate,
                   "frame rate of the MicroDVD output: the leading number of the text, from 10 "
                   "to 100; a comma between two digits is a decimal point (23,976)")
        ->check(rateText)
        ->capture_default_str();
    std::string strFromRate;
    app.add_option("--from-rate", strFromRate,
                   "frame rate a MicroDVD source was made for, read as -r reads it; without it, "
                   "the rate in the source's first line {1}{1}RATE (SubRip sources have none)")
        ->option_text("RATE")
        ->check(rateText);
    std::string strTo = "microdvd";
    app.add_option("--to", strTo,
                   std::string("output format: microdvd, or subrip (HH:MM:SS,mmm times; MicroDVD "
                               "codes {y:i} {y:b} {y:u} {c:$BBGGRR} become <i> <b> <u> <font "
                               "color>; not with -r, ") +
                       (CFrameRateFromVideoOption::Offered() ? "--frame-rate-from, " : "") +
                       "--header or --markup)")
        ->check(CLI::IsMember({"microdvd", "subrip"}))
        ->capture_default_str();
    app.add_option("-s,--offset", settings.m_nOffset, "tenths of a second added to every time")
        ->transform(decimalInt32)
        ->capture_default_str();
    app.add_option("-t,--stretch", settings.m_nTimeScale,
                   "tenths of a second added to every hour of time")
        ->transform(decimalInt32)
        ->capture_default_str();
    const CLI::Option* pOutputOption =
        app.add_option("-o,--output", strOutput,
                       "output file, - for standard output (only with one INPUT); without it, "
                       "each output goes beside its input with the extension of --extension, and "
                       "standard input goes to standard output");
    ConversionOptions options;
    app.add_flag("--header", options.bRateHeader,
                 "first line {1}{1}RATE with the frame rate, for players that read it there "
                 "(-r '23.976 (NTSC)' gives {1}{1}23.976); without it a MicroDVD source's own "
                 "rate line is not written");
    app.add_flag("--lenient", options.bLenient,
                 "read as players read; never loses the rest of a film to one bad record: also "
                 "reads the arrows -> - > -- >, times without hours or milliseconds, negative "
                 "times and records without a number; skips what still does not read and "
                 "texts over 1,024 bytes, with a message; reads past a 0x1A byte");
    bool bMarkup = false;
    app.add_flag("--markup", bMarkup,
                 "SubRip tags <i>, <b>, <u> and <font color> that cover whole lines become "
                 "MicroDVD codes (<i>Hi</i> gives {y:i}Hi); tags over part of a line are dropped; "
                 "SubStation override blocks are taken out, their \\i1 \\b1 \\u1 (\\i0 ...) "
                 "counting as <i> <b> <u> (</i> ...): {\\an8}{\\i1}Hi gives {y:i}Hi");
    std::string strEncoding = "UTF-8";
    const CLI::Option* pEncodingOption =
        app.add_option(
               "--encoding", strEncoding,
               "character set of the output, " + CharsetNamesHelp() +
                   ", in any case: --encoding windows-1250 for a player that reads Polish or "
                   "Czech in its code page. Every byte is written in it; a character it has no "
                   "form for becomes \"?\", with a message. UTF-16 and UTF-32 get a byte-order "
                   "mark, other sets none. A source without a mark is read as UTF-8 unless "
                   "--input-encoding names its set, and one that is not valid in its set is not "
                   "converted")
            ->type_name("NAME");
    std::string strInputEncoding = "UTF-8";
    const CLI::Option* pInputEncodingOption =
        app.add_option("--input-encoding", strInputEncoding,
                       "character set of sources without a byte-order mark: --input-encoding "
                       "windows-1251 for Russian files from a Windows machine; a marked source is "
                       "read as its mark says. Without --encoding the output is UTF-8")
            ->type_name("NAME");
    const CLI::Option* pUtf8FirstOption = app.add_flag(
        "--utf8-first", options.bValidUtf8First,
        "a source without a byte-order mark that is valid UTF-8 throughout is read as UTF-8, "
        "any other in the set of --input-encoding: --encoding windows-1250 --input-encoding "
        "windows-1250 --utf8-first converts old Polish files and UTF-8 downloads alike");
    bool bMark = false;
    const CLI::Option* pMarkOption = app.add_flag(
        "--mark", bMark,
        "a byte-order mark at the start of UTF-8 output: --encoding UTF-8 --mark; alone, it "
        "writes UTF-8 as --encoding UTF-8 does");
    bool bOverwrite = false;
    app.add_flag("-y,--overwrite", bOverwrite,
                 "replace outputs written beside their inputs that exist already; without it such "
                 "an input is not converted, with a message (a file named with -o is replaced)");
    std::string strExtension;
    const CLI::Option* pExtensionOption =
        app.add_option("--extension", strExtension,
                       "extension of the outputs written beside their inputs, txt unless given "
                       "(srt with --to subrip): --extension sub gives film.sub for film.srt (sub "
                       "and .sub mean the same)")
            ->type_name("EXT")
            ->transform(extensionText);
    app.add_option("INPUT", inputs,
                   "SubRip or MicroDVD file to convert, - for standard input; MicroDVD when its "
                   "first line that is not blank begins with { and a digit or sign, whatever its "
                   "name; without --lenient, one that begins as WebVTT, SubStation Alpha or MPL2 "
                   "does is named and not converted")
        ->required();
    app.footer("Exit status: 0 when every input was converted, 1 when any conversion reported a "
               "problem (a character written as a near form or \"?\" is one, an output beside "
               "its input that exists already is one), 2 for a usage error.\n\nChanged in this "
               "version: an output beside its input that exists already is no longer replaced "
               "unless --overwrite is given, and a character written as a near form (... for "
               "the one-character ellipsis) gives exit status 1.");
    CFrameRateFromVideoOption frameRateFromVideo;
    frameRateFromVideo.AddTo(app);

    // Usage errors speak like every other message of the program.
    app.failure_message([](const CLI::App* pApp, const CLI::Error& error)
                        { return "quorvane-cli: " + CLI::FailureMessage::simple(pApp, error); });

    std::vector<std::string> outputs;
    try
    {
        const std::string strEmpty = EmptyOptionValue(app, arguments);
        if (!strEmpty.empty())
            throw CLI::ValidationError(strEmpty, "needs a value that is not empty");
        // CLI11 takes the arguments last first, without the program's name.
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend() - 1);
        app.parse(reversed);
        inputs = ExpandedInputs(SystemDisk(), inputs);
        if (pOutputOption->count() > 0 && inputs.size() > 1)
            throw CLI::ValidationError("--output", "takes a single INPUT only");
        options.eOutput = strTo == "subrip" ? OutputFormat::subRip : OutputFormat::microDvd;
        if (pExtensionOption->count() == 0)
            strExtension = options.eOutput == OutputFormat::subRip ? "srt" : "txt";
        if (const std::string strName = MicroDvdOnlyOptionGiven(app);
            !strName.empty() && options.eOutput == OutputFormat::subRip)
            throw CLI::ValidationError(strName, "not with --to subrip");
        for (const std::string& strInput : inputs)
            outputs.push_back(pOutputOption->count() > 0 ? strOutput
                                                         : OutputBeside(strInput, strExtension));
        if (const std::string strRefusal = BatchRefusal(SystemDisk(), inputs, outputs);
            !strRefusal.empty())
            throw CLI::ValidationError("nothing converted: " + strRefusal);
        if (pEncodingOption->count() + pInputEncodingOption->count() + pMarkOption->count() +
                pUtf8FirstOption->count() >
            0)
            options.encoding = ChosenEncoding(strEncoding, strInputEncoding, bMark);
    }
    catch (const CLI::ParseError& error)
    {
        std::ostringstream out;
        std::ostringstream err;
        const int nExit = app.exit(error, out, err);
        std::fputs(out.str().c_str(), stdout);
        WriteMessage(err.str());
        return nExit == 0 ? kExitOk : kExitUsage;
    }
    // Read once for the whole batch, before any output is touched.
    if (!frameRateFromVideo.Apply(settings.m_strFrameRate))
        return kExitProblem;

    if (bMarkup)
        options.transformText = SubRipMarkupToMicroDvd;
    if (!strFromRate.empty())
        options.fFromRate = ParseFrameRate(strFromRate).fRate;
    options.eSourceFormats = SourceFormats::byContent;
    // Read leniently, a WebVTT file's cues convert as SubRip's records do.
    options.bNameOtherFormats = !options.bLenient;
    // A file grown beyond the size limit is reported like a full disk.
    ReportOversizedWrites();
    RaiseOpenFileLimit();
    int nExit = kExitOk;
    bool bCommitFailed = false;
    CProblemPrinter printer(options.bLenient);
    const std::unique_ptr<CReplacementBatch> pBatch =
        SystemDisk().StartBatch(CommitReport(bCommitFailed, printer));
    // A file beside the input may be the user's only copy of something else: -o names a file
    // the user means, --overwrite says the ones beside may go.
    const bool bKeepExisting = pOutputOption->count() == 0 && !bOverwrite;
    for (std::size_t i = 0; i < inputs.size(); ++i)
    {
        if (bKeepExisting && outputs[i] != kStreamName && SystemDisk().Exists(outputs[i]))
        {
            printer.Print({.kind = ProblemKind::outputExists, .strPath = outputs[i]});
            nExit = std::max(nExit, kExitProblem);
            continue;
        }
        nExit =
            std::max(nExit, Convert(settings, inputs[i], outputs[i], options, *pBatch, printer));
    }
    pBatch->Commit();
    return bCommitFailed ? std::max(nExit, kExitProblem) : nExit;
}
