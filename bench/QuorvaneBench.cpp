// Measures quorvane-cli converting a large generated SubRip file next to a durable copy of it
// (cp, then sync of the copy: the conversion flushes its output to the disk too): wall and CPU
// time and peak memory of each, and their ratios. Prints; asserts nothing.
//
//   quorvane-bench [RECORDS] [RUNS] [--cli-options OPTIONS] [--lines-of TEXT]...
//                  [--markup-floods] [--batch N] [--microdvd]
//
// Defaults: 1000000 records, 5 runs each, the commands taking turns. --cli-options also times
// quorvane-cli with OPTIONS against it without them; --lines-of makes each record's text one line
// of TEXT repeated to 1020 bytes (default then 48000 records, about 50 MB), such as the "<" of
// hostile markup; given several times, each is measured in turn and the ratios are listed at the
// end. --markup-floods does that with --markup for the markup floods (kMarkupFloods).
// --batch N converts N copies of a file of RECORDS records (default 2150, about 134 KB) in one
// call, against cp of them all and sync -f of their folder, and again with N/20 of them.
// --microdvd generates MicroDVD at 25 frames per second instead (its first line {1}{1}25), which
// quorvane-cli re-times to 23.976.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

struct Measure
{
    double fSeconds = 0.0;    // wall time
    double fCpuSeconds = 0.0; // user and system time: what the program itself spent
    long nPeakKiB = 0;
};

double Seconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

/// Runs the program to its end in the folder workDir (or here); its times and peak resident
/// memory, nothing when it failed.
std::optional<Measure> RunChild(const std::vector<std::string>& args, const fs::path& workDir = {})
{
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& strArg : args)
        argv.push_back(const_cast<char*>(strArg.c_str()));
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
    {
        if (!workDir.empty() && chdir(workDir.c_str()) != 0)
            _exit(127);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int nStatus = 0;
    rusage usage{};
    wait4(pid, &nStatus, 0, &usage);
    const auto stop = std::chrono::steady_clock::now();
    if (!WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0)
    {
        std::fprintf(stderr, "quorvane-bench: %s failed\n", args[0].c_str());
        return std::nullopt;
    }
    return Measure{std::chrono::duration<double>(stop - start).count(),
                   Seconds(usage.ru_utime) + Seconds(usage.ru_stime), usage.ru_maxrss};
}

std::string Clock(long nMillis)
{
    char sz[32];
    std::snprintf(sz, sizeof sz, "%02ld:%02ld:%02ld,%03ld", nMillis / 3600000, nMillis / 60000 % 60,
                  nMillis / 1000 % 60, nMillis % 1000);
    return sz;
}

// The longest line a subtitle's text holds, with a little room to spare.
constexpr std::size_t kLongLine = 1020;

/// strPiece repeated to kLongLine bytes, the last copy cut where the line is full.
std::string LongLine(const std::string& strPiece)
{
    std::string strLine;
    while (strLine.size() < kLongLine)
        strLine += strPiece;
    strLine.resize(kLongLine);
    return strLine;
}

/// The format of the generated source.
enum class SourceFormat
{
    subRip,
    microDvd
};

/// A SubRip file of nRecords records, CR LF line ends: each record's text is strText, or two
/// short lines when it is empty. In MicroDVD, the same subtitles at 25 frames per second, behind
/// the rate line.
void Generate(const fs::path& path, long nRecords, const std::string& strText, SourceFormat eFormat)
{
    const bool bMicroDvd = eFormat == SourceFormat::microDvd;
    const std::string strLineBreak = bMicroDvd ? "|" : "\r\n";
    const std::string strRecordText =
        (strText.empty() ? "Hello there" + strLineBreak + "my friend" : strText) +
        (bMicroDvd ? "\r\n" : "\r\n\r\n");
    std::ofstream file(path, std::ios::binary);
    std::string strChunk = bMicroDvd ? "{1}{1}25\r\n" : "";
    for (long i = 1; i <= nRecords; ++i)
    {
        // Times stay below 100 hours, the two-digit limit of a timing line.
        const long nStart = i * 300 % (99L * 3600000L);
        if (bMicroDvd)
            strChunk += "{" + std::to_string(nStart / 40) + "}{" +
                        std::to_string((nStart + 250) / 40) + "}" + strRecordText;
        else
            strChunk += std::to_string(i) + "\r\n" + Clock(nStart) + " --> " + Clock(nStart + 250) +
                        "\r\n" + strRecordText;
        if (strChunk.size() > (1 << 20))
        {
            file << strChunk;
            strChunk.clear();
        }
    }
    file << strChunk;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/// Each command run once untimed (warming the page cache), then nRuns times in turn with the
/// others, so that all see the same spells of a busy machine; per command the median times and
/// the largest peak. Nothing when a run failed.
std::optional<std::vector<Measure>>
RepeatInTurn(const std::vector<std::vector<std::string>>& commands, int nRuns,
             const fs::path& workDir = {})
{
    for (const std::vector<std::string>& args : commands)
        if (!RunChild(args, workDir))
            return std::nullopt;
    std::vector<std::vector<double>> wall(commands.size());
    std::vector<std::vector<double>> cpu(commands.size());
    std::vector<Measure> results(commands.size());
    for (int i = 0; i < nRuns; ++i)
        for (std::size_t nCommand = 0; nCommand < commands.size(); ++nCommand)
        {
            const std::optional<Measure> one = RunChild(commands[nCommand], workDir);
            if (!one)
                return std::nullopt;
            wall[nCommand].push_back(one->fSeconds);
            cpu[nCommand].push_back(one->fCpuSeconds);
            results[nCommand].nPeakKiB = std::max(results[nCommand].nPeakKiB, one->nPeakKiB);
        }
    for (std::size_t nCommand = 0; nCommand < commands.size(); ++nCommand)
    {
        results[nCommand].fSeconds = Median(wall[nCommand]);
        results[nCommand].fCpuSeconds = Median(cpu[nCommand]);
    }
    return results;
}

/// The words of strText, split at blanks.
std::vector<std::string> Words(const std::string& strText)
{
    std::istringstream stream(strText);
    std::vector<std::string> words;
    for (std::string strWord; stream >> strWord;)
        words.push_back(strWord);
    return words;
}

void PrintRow(int nNameWidth, const std::string& strName, const Measure& measure)
{
    std::printf("%-*s %10.1f %10.1f %16.1f\n", nNameWidth, strName.c_str(),
                measure.fSeconds * 1000.0, measure.fCpuSeconds * 1000.0,
                static_cast<double>(measure.nPeakKiB) / 1024.0);
}

/// The shapes of markup that cost most per byte: tags as short as they come, one after another,
/// so that every few bytes start one; and "<" and "{\\", which start none.
const std::vector<std::string> kMarkupFloods = {
    "<", "{\\", "<i>", "</i><i>", "<font color=\"red\">", "{\\i1}"};

/// What one source's measure found: the conversion with the options against without them.
struct OptionsRatio
{
    std::string strLinesOf;
    double fWall = 0.0;
    double fCpu = 0.0;
};

/// Times the copy and the conversion of a generated file of nRecords records of strText (see
/// Generate) and, with options, the conversion with them; prints the results. The ratio of the
/// conversion with the options to without them, or 0 without options; nothing when a run failed.
std::optional<OptionsRatio> MeasureFile(long nRecords, const std::string& strLinesOf,
                                        SourceFormat eFormat, const std::string& strCliOptions,
                                        int nRuns)
{
    const bool bMicroDvd = eFormat == SourceFormat::microDvd;
    const fs::path dir = fs::temp_directory_path() / ("quorvane-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path source = dir / "source.srt";
    Generate(source, nRecords, strLinesOf.empty() ? std::string() : LongLine(strLinesOf), eFormat);
    const double fMiB = static_cast<double>(fs::file_size(source)) / (1024.0 * 1024.0);

    const std::string strCopy = (dir / "copy.srt").string();
    const std::vector<std::string> copy = {
        "sh", "-c", R"(cp "$1" "$2" && sync "$2")", "sh", source.string(), strCopy};
    const std::vector<std::string> convert = {
        QUORVANE_CLI, "-r", "23.976", "-o", (dir / "out.txt").string(), source.string()};
    std::vector<std::string> convertWithOptions = Words(strCliOptions);
    convertWithOptions.insert(convertWithOptions.begin(), convert.begin(), convert.end() - 1);
    convertWithOptions.push_back(source.string());

    std::vector<std::vector<std::string>> commands = {copy, convert};
    if (!strCliOptions.empty())
        commands.push_back(convertWithOptions);
    const std::optional<std::vector<Measure>> measures = RepeatInTurn(commands, nRuns);
    fs::remove_all(dir);
    if (!measures)
        return std::nullopt;
    const Measure& copied = (*measures)[0];
    const Measure& converted = (*measures)[1];
    const Measure* const pWithOptions = measures->size() > 2 ? &(*measures)[2] : nullptr;

    std::printf("input: %ld %s, %.1f MiB%s%s; medians of %d runs, taken in turn\n", nRecords,
                bMicroDvd ? "MicroDVD subtitles at 25 fps" : "SubRip records", fMiB,
                strLinesOf.empty() ? "" : ", lines of ", strLinesOf.c_str(), nRuns);
    const std::string strWithOptions = "+ " + strCliOptions;
    const int nNameWidth =
        pWithOptions != nullptr ? std::max(14, static_cast<int>(strWithOptions.size())) : 14;
    std::printf("%-*s %10s %10s %16s\n", nNameWidth, "", "wall (ms)", "CPU (ms)", "peak RSS (MiB)");
    PrintRow(nNameWidth, "cp + sync", copied);
    PrintRow(nNameWidth, "quorvane-cli", converted);
    if (pWithOptions != nullptr)
        PrintRow(nNameWidth, strWithOptions, *pWithOptions);
    std::printf("quorvane-cli / (cp + sync): wall %.2f, CPU %.2f (target: at most 2; peak under "
                "16 MiB)\n",
                converted.fSeconds / copied.fSeconds, converted.fCpuSeconds / copied.fCpuSeconds);
    OptionsRatio ratio{strLinesOf};
    if (pWithOptions != nullptr)
    {
        ratio.fWall = pWithOptions->fSeconds / converted.fSeconds;
        ratio.fCpu = pWithOptions->fCpuSeconds / converted.fCpuSeconds;
        std::printf("with %s / without: wall %.2f, CPU %.2f (target: at most 2)\n",
                    strCliOptions.c_str(), ratio.fWall, ratio.fCpu);
    }
    std::printf("throughput: %.0f MiB/s\n", fMiB / converted.fSeconds);
    return ratio;
}

/// A durable copy and a conversion of the same files.
struct BatchMeasure
{
    Measure copied;
    Measure converted;
};

/// Copies the files names in folder to its sibling folder copy (cp of them all, then sync -f of
/// that folder's file system, since the conversion flushes each output to the disk too) and
/// converts them in one quorvane-cli call with the options, after an untimed pass of each;
/// nothing when a run failed.
std::optional<BatchMeasure> MeasureBatch(const fs::path& folder,
                                         const std::vector<std::string>& names,
                                         const std::vector<std::string>& cliOptions, int nRuns)
{
    std::vector<std::string> copy = {"sh", "-c", "cp -- \"$@\" ../copy/ && sync -f ../copy", "sh"};
    copy.insert(copy.end(), names.begin(), names.end());
    std::vector<std::string> convert = {QUORVANE_CLI, "-r", "23.976"};
    convert.insert(convert.end(), cliOptions.begin(), cliOptions.end());
    convert.insert(convert.end(), names.begin(), names.end());

    const std::optional<std::vector<Measure>> measures =
        RepeatInTurn({copy, convert}, nRuns, folder);
    if (!measures)
        return std::nullopt;
    return BatchMeasure{(*measures)[0], (*measures)[1]};
}

/// Times nFiles copies of a file of nRecords records converted in one call against a durable
/// copy of them, and the same with a twentieth of them; prints both. The exit status.
int RunBatch(std::size_t nFiles, long nRecords, const std::string& strText, SourceFormat eFormat,
             const std::vector<std::string>& cliOptions, int nRuns)
{
    const fs::path dir = fs::temp_directory_path() / ("quorvane-bench-" + std::to_string(getpid()));
    const fs::path folder = dir / "batch";
    fs::create_directories(folder);
    fs::create_directories(dir / "copy");
    const fs::path source = dir / "source.srt";
    Generate(source, nRecords, strText, eFormat);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < nFiles; ++i)
    {
        char szName[32];
        std::snprintf(szName, sizeof szName, "s%06zu.srt", i);
        names.emplace_back(szName);
        fs::copy_file(source, folder / szName);
    }
    const double fKiB = static_cast<double>(fs::file_size(source)) / 1024.0;

    const std::size_t nFew = std::max<std::size_t>(1, nFiles / 20);
    const std::optional<BatchMeasure> all = MeasureBatch(folder, names, cliOptions, nRuns);
    const std::optional<BatchMeasure> few =
        all ? MeasureBatch(folder, {names.begin(), names.begin() + static_cast<long>(nFew)},
                           cliOptions, nRuns)
            : std::nullopt;
    fs::remove_all(dir);
    if (!few)
        return 1;

    std::printf(
        "batch: files of %ld records, %.1f KiB each, in one folder; medians of %d runs in turn\n",
        nRecords, fKiB, nRuns);
    std::printf("%8s %16s %18s %8s %18s %18s\n", "files", "cp + sync (ms)", "quorvane-cli (ms)",
                "ratio", "cp per file (ms)", "cli per file (ms)");
    for (const auto& [nCount, measure] : {std::pair{nFiles, *all}, std::pair{nFew, *few}})
    {
        const auto fCount = static_cast<double>(nCount);
        std::printf("%8zu %16.1f %18.1f %8.2f %18.3f %18.3f\n", nCount,
                    measure.copied.fSeconds * 1000.0, measure.converted.fSeconds * 1000.0,
                    measure.converted.fSeconds / measure.copied.fSeconds,
                    measure.copied.fSeconds * 1000.0 / fCount,
                    measure.converted.fSeconds * 1000.0 / fCount);
    }
    std::printf(
        "quorvane-cli / (cp + sync) at %zu files: wall %.2f, CPU %.2f (target: at most 2)\n",
        nFiles, all->converted.fSeconds / all->copied.fSeconds,
        all->converted.fCpuSeconds / all->copied.fCpuSeconds);
    std::printf("quorvane-cli time per file at %zu files / at %zu: %.2f (target: at most 1.5); "
                "peak RSS %.1f MiB\n",
                nFiles, nFew,
                (all->converted.fSeconds / static_cast<double>(nFiles)) /
                    (few->converted.fSeconds / static_cast<double>(nFew)),
                static_cast<double>(all->converted.nPeakKiB) / 1024.0);
    return 0;
}
} // namespace

int main(int argc, char** argv) // NOLINT(bugprone-exception-escape)
{
    CLI::App app("Times quorvane-cli on a generated SubRip file against a durable copy of it.",
                 "quorvane-bench");
    long nRecords = 1000000;
    int nRuns = 5;
    std::string strCliOptions;
    std::vector<std::string> linesOf;
    bool bMarkupFloods = false;
    std::size_t nBatch = 0;
    bool bMicroDvd = false;
    const CLI::Option* pRecords = app.add_option("RECORDS", nRecords,
                                                 "records in the generated file (1000000, or 48000 "
                                                 "with --lines-of)")
                                      ->check(CLI::Range(1L, std::numeric_limits<long>::max()));
    app.add_option("RUNS", nRuns, "timed runs of each program")
        ->check(CLI::Range(1, std::numeric_limits<int>::max()))
        ->capture_default_str();
    app.add_option("--cli-options", strCliOptions,
                   "options given to quorvane-cli, split at blanks; it is then timed with and "
                   "without them");
    CLI::Option* pLinesOf =
        app.add_option("--lines-of", linesOf,
                       "each record's text is one line of TEXT repeated to 1020 bytes ('<' gives "
                       "hostile markup); given several times, each TEXT is measured in turn")
            ->check(CLI::Validator(
                [](const std::string& strValue)
                { return strValue.empty() ? "needs a value that is not empty" : ""; },
                "TEXT"));
    app.add_flag("--markup-floods", bMarkupFloods,
                 "times --markup against the plain conversion on lines of each of the markup "
                 "floods: <, {\\, <i>, </i><i>, <font color=\"red\"> and {\\i1}")
        ->excludes(pLinesOf);
    app.add_option("--batch", nBatch,
                   "converts N copies of a file of RECORDS records (2150, about 134 KB) in one "
                   "call, against a durable copy of them, and N/20 of them")
        ->check(CLI::Range(std::size_t{1}, std::numeric_limits<std::size_t>::max()))
        ->excludes("--markup-floods");
    app.add_flag("--microdvd", bMicroDvd,
                 "generates MicroDVD at 25 frames per second (first line {1}{1}25) instead, "
                 "re-timed to 23.976");
    try
    {
        app.parse(argc, argv);
    }
    catch (const CLI::ParseError& error)
    {
        return app.exit(error) == 0 ? 0 : 2;
    }
    const SourceFormat eFormat = bMicroDvd ? SourceFormat::microDvd : SourceFormat::subRip;
    if (nBatch > 0)
    {
        if (linesOf.size() > 1)
        {
            std::fprintf(stderr, "quorvane-bench: --batch takes one --lines-of at most\n");
            return 2;
        }
        const std::string strText = linesOf.empty() ? std::string() : LongLine(linesOf.front());
        // About 134 KB a file, whatever the text.
        if (pRecords->count() == 0)
            nRecords = linesOf.empty() ? 2150 : 130;
        return RunBatch(nBatch, nRecords, strText, eFormat, Words(strCliOptions), nRuns);
    }
    if (bMarkupFloods)
    {
        linesOf = kMarkupFloods;
        strCliOptions = strCliOptions.empty() ? "--markup" : strCliOptions + " --markup";
    }
    if (pRecords->count() == 0 && !linesOf.empty())
        nRecords = 48000;
    if (linesOf.empty())
        return MeasureFile(nRecords, {}, eFormat, strCliOptions, nRuns) ? 0 : 1;

    std::vector<OptionsRatio> ratios;
    for (const std::string& strLinesOf : linesOf)
    {
        const std::optional<OptionsRatio> ratio =
            MeasureFile(nRecords, strLinesOf, eFormat, strCliOptions, nRuns);
        if (!ratio)
            return 1;
        ratios.push_back(*ratio);
        std::printf("\n");
    }
    if (!strCliOptions.empty() && ratios.size() > 1)
    {
        std::printf("with %s / without, by the text of the lines (target: at most 2)\n",
                    strCliOptions.c_str());
        std::printf("%-24s %8s %8s\n", "lines of", "wall", "CPU");
        for (const OptionsRatio& ratio : ratios)
            std::printf("%-24s %8.2f %8.2f\n", ratio.strLinesOf.c_str(), ratio.fWall, ratio.fCpu);
    }
    return 0;
}
