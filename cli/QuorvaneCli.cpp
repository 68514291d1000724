// quorvane-cli: converts SubRip files to MicroDVD from the command line, with the same engine
// as the window.

#include "ConversionRun.h"
#include "FileAccess.h"
#include "QuorvaneVersion.h"

#include <CLI/CLI.hpp>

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
constexpr int kExitMessage = 1;
constexpr int kExitUsage = 2;

/// Files as the run sees them, with "-" standing for standard input or output.
class CCliFiles : public CDiskFiles
{
public:
    std::unique_ptr<CByteSource> OpenSource(const std::string& strPath) override
    {
        if (strPath == kStreamName)
            return std::make_unique<CStdFileSource>(stdin, false);
        return CDiskFiles::OpenSource(strPath);
    }

    bool IsSameFile(const std::string& strSource, const std::string& strOutput) override
    {
        return CDiskFiles::IsSameFile(StreamPath(strSource, "/dev/stdin"),
                                      StreamPath(strOutput, "/dev/stdout"));
    }

    std::unique_ptr<CByteSink> OpenOutput(const std::string& strPath) override
    {
        if (strPath == kStreamName)
            return std::make_unique<CStdFileSink>(stdout, false);
        return CDiskFiles::OpenOutput(strPath);
    }

private:
    static std::string StreamPath(const std::string& strPath, const char* szStream)
    {
        return strPath == kStreamName ? szStream : strPath;
    }
};

/// A whole decimal number in the 32-bit range, with an optional sign.
std::optional<std::int32_t> ParseDecimalInt32(std::string_view strText)
{
    if (strText.size() > 1 && strText[0] == '+' && strText[1] != '-')
        strText.remove_prefix(1);
    std::int32_t nValue = 0;
    const char* pLast = strText.data() + strText.size();
    const auto result = std::from_chars(strText.data(), pLast, nValue);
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

/// Runs one conversion; true when it said nothing.
bool Convert(ConversionSettings settings, const std::string& strInput, const std::string& strOutput,
             CRunFiles& files)
{
    settings.m_strSource = strInput;
    settings.m_strOutput = strOutput;
    bool bSilent = true;
    ConversionRun(
        settings, [](const std::string& strInitial) { return std::optional(strInitial); },
        [&bSilent](const std::string& strText)
        {
            bSilent = false;
            std::string strLine = strText;
            if (!strLine.empty() && strLine.back() == '\n')
                strLine.pop_back();
            std::fprintf(stderr, "quorvane-cli: %s\n", strLine.c_str());
        },
        files);
    return bSilent;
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
    app.add_option("INPUT", inputs, "SubRip file to convert, - for standard input")->required();
    app.footer("Exit status: 0 when every input was converted, 1 when any conversion reported a "
               "problem, 2 for a usage error.");

    try
    {
        app.parse(argc, argv);
        if (pOutputOption->count() > 0 && inputs.size() > 1)
            throw CLI::ValidationError("--output", "takes a single INPUT only");
    }
    catch (const CLI::ParseError& error)
    {
        const int nExit = app.exit(error);
        return nExit == 0 ? kExitOk : kExitUsage;
    }

    CCliFiles files;
    bool bAllSilent = true;
    for (const std::string& strInput : inputs)
    {
        const std::string strTarget =
            pOutputOption->count() > 0 ? strOutput : OutputBeside(strInput);
        bAllSilent = Convert(settings, strInput, strTarget, files) && bAllSilent;
    }
    return bAllSilent ? kExitOk : kExitMessage;
}
