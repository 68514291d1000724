// quorvane-cli: converts SubRip files to MicroDVD from the command line, with the same engine
// as the window.

#include "BatchPlan.h"
#include "ConversionRun.h"
#include "FileAccess.h"
#ifdef QUORVANE_VIDEO
#include "FrameRateFromVideo.h"
#endif
#include "QuorvaneVersion.h"
#include "SubRipMarkup.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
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

/// Tells the problem on standard error, with the source line of a fault and the system's reason
/// for a failed file.
void PrintProblem(const Problem& problem)
{
    std::string strLine = ProblemSentence(problem);
    if (problem.nLine != 0)
        strLine += " (line " + std::to_string(problem.nLine) + ")";
    if (problem.nSystemError != 0)
        strLine += " (" + SystemErrorText(problem.nSystemError) + ")";
    std::fprintf(stderr, "quorvane-cli: %s\n", strLine.c_str());
}

/// The run's host on the command line: the output is fixed beforehand, problems go to standard
/// error, "-" stands for standard input or output, and pipes and devices are read and written as
/// they are. Outputs on disk are put in place with their group of the command's batch.
class CCliHost : public CRunHost
{
public:
    CCliHost(std::string strOutput, CReplacementBatch& outputs)
        : CRunHost(FileKinds::any), m_strOutput(std::move(strOutput)), m_outputs(outputs)
    {
    }

    std::optional<std::string> PromptSavePath(const std::string&) override { return m_strOutput; }

    void ReportProblem(const Problem& problem) override
    {
        m_kinds.push_back(problem.kind);
        PrintProblem(problem);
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
        return OpenOutputFile(strPath, DiskKinds(), &m_outputs);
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
    std::vector<ProblemKind> m_kinds;
};

/// The outputs of the whole command, put in place a group at a time; a failure found at a
/// group's commit is told as the runs tell theirs, and makes bFailed true.
CReplacementBatch::Report CommitReport(bool& bFailed)
{
    return [&bFailed](const std::string& strPath, int nError)
    {
        bFailed = true;
        PrintProblem({.kind = ProblemKind::cantWrite, .strPath = strPath, .nSystemError = nError});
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

/// Output beside the input: its extension replaced by ".txt", or ".txt" added.
std::string OutputBeside(const std::string& strInput)
{
    if (strInput == kStreamName)
        return kStreamName;
    return std::filesystem::path(strInput).replace_extension(".txt").string();
}

/// Runs one conversion; its exit status.
int Convert(ConversionSettings settings, const std::string& strInput, const std::string& strOutput,
            const ConversionOptions& options, CReplacementBatch& outputs)
{
    settings.m_strSource = strInput;
    settings.m_strOutput = strOutput;
    CCliHost host(strOutput, outputs);
    ConversionRun(settings, host, options);
    return ExitStatus(host.Kinds());
}

/// The first option given an empty value ("--output=", "-o ''"), which would otherwise take the
/// next argument or an empty path; empty when there is none. Every option of app that takes a
/// value counts, so a new one cannot be forgotten here.
std::string EmptyOptionValue(const CLI::App& app, int argc, char** argv)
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
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view arg = argv[i];
        if (arg == "--")
            break;
        for (const std::string& strOption : valueOptions)
        {
            if (arg == strOption + "=" ||
                (arg == strOption && i + 1 < argc && std::string_view(argv[i + 1]).empty()))
                return strOption;
        }
    }
    return {};
}
} // namespace

// Parse errors are caught below; what else can throw (out of memory) ends the program either way.
int main(int argc, char** argv) // NOLINT(bugprone-exception-escape)
{
    CLI::App app("Converts SubRip subtitle files (.srt) into MicroDVD subtitle files.",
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

    ConversionSettings settings;
    settings.m_strFrameRate = "25";
    std::string strOutput;
    std::vector<std::string> inputs;
    app.add_option("-r,--frame-rate", settings.m_strFrameRate,
                   "frame rate: the leading number of the text, from 10 to 100; a comma "
                   "between two digits is a decimal point (23,976)")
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
                       "each output goes beside its input with the extension .txt, and standard "
                       "input goes to standard output");
    ConversionOptions options;
    app.add_flag("--header", options.bRateHeader,
                 "first line {1}{1}RATE with the frame rate, for players that read it there "
                 "(-r '23.976 (NTSC)' gives {1}{1}23.976)");
    app.add_flag("--lenient", options.bLenient,
                 "read as players read; never loses the rest of a film to one bad record: also "
                 "reads the arrows -> - > -- >, times without hours or milliseconds, negative "
                 "times and records without a number; skips what still does not read, with a "
                 "message");
    bool bMarkup = false;
    app.add_flag("--markup", bMarkup,
                 "SubRip tags <i>, <b>, <u> and <font color> that cover whole lines become "
                 "MicroDVD codes (<i>Hi</i> gives {y:i}Hi); tags over part of a line are dropped; "
                 "SubStation override blocks are taken out, their \\i1 \\b1 \\u1 (\\i0 ...) "
                 "counting as <i> <b> <u> (</i> ...): {\\an8}{\\i1}Hi gives {y:i}Hi");
    app.add_option("INPUT", inputs, "SubRip file to convert, - for standard input")->required();
    app.footer("Exit status: 0 when every input was converted, 1 when any conversion reported a "
               "problem, 2 for a usage error.");
#ifdef QUORVANE_VIDEO
    CFrameRateFromVideoOption frameRateFromVideo;
    frameRateFromVideo.AddTo(app);
#endif

    // Usage errors speak like every other message of the program.
    app.failure_message([](const CLI::App* pApp, const CLI::Error& error)
                        { return "quorvane-cli: " + CLI::FailureMessage::simple(pApp, error); });

    std::vector<std::string> outputs;
    try
    {
        const std::string strEmpty = EmptyOptionValue(app, argc, argv);
        if (!strEmpty.empty())
            throw CLI::ValidationError(strEmpty, "needs a value that is not empty");
        app.parse(argc, argv);
        if (pOutputOption->count() > 0 && inputs.size() > 1)
            throw CLI::ValidationError("--output", "takes a single INPUT only");
        for (const std::string& strInput : inputs)
            outputs.push_back(pOutputOption->count() > 0 ? strOutput : OutputBeside(strInput));
        if (const std::string strRefusal = BatchRefusal(inputs, outputs); !strRefusal.empty())
            throw CLI::ValidationError("nothing converted: " + strRefusal);
    }
    catch (const CLI::ParseError& error)
    {
        const int nExit = app.exit(error);
        return nExit == 0 ? kExitOk : kExitUsage;
    }
#ifdef QUORVANE_VIDEO
    // Read once for the whole batch, before any output is touched.
    if (!frameRateFromVideo.Apply(settings.m_strFrameRate))
        return kExitProblem;
#endif

    if (bMarkup)
        options.transformText = SubRipMarkupToMicroDvd;
    // A file grown beyond the size limit is reported like a full disk.
    ReportOversizedWrites();
    RaiseOpenFileLimit();
    int nExit = kExitOk;
    bool bCommitFailed = false;
    CReplacementBatch batch(CommitReport(bCommitFailed));
    for (std::size_t i = 0; i < inputs.size(); ++i)
        nExit = std::max(nExit, Convert(settings, inputs[i], outputs[i], options, batch));
    batch.Commit();
    return bCommitFailed ? std::max(nExit, kExitProblem) : nExit;
}
