// Measures quorvane-cli converting a large generated SubRip file next to a durable copy of it
// (cp, then sync of the copy: the conversion flushes its output to the disk too): wall and CPU
// time and peak memory of each, and their ratios. Prints; asserts nothing.
//
//   quorvane-bench [RECORDS] [RUNS]     (defaults: 1000000 records, 5 runs each)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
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

/// Runs the program to its end; its times and peak resident memory, nothing when it failed.
std::optional<Measure> RunChild(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& strArg : args)
        argv.push_back(const_cast<char*>(strArg.c_str()));
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
    {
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

/// A SubRip file of nRecords records, two text lines each, CR LF line ends.
void Generate(const fs::path& path, long nRecords)
{
    std::ofstream file(path, std::ios::binary);
    std::string strChunk;
    for (long i = 1; i <= nRecords; ++i)
    {
        // Times stay below 100 hours, the two-digit limit of a timing line.
        const long nStart = i * 300 % (99L * 3600000L);
        strChunk += std::to_string(i) + "\r\n" + Clock(nStart) + " --> " + Clock(nStart + 250) +
                    "\r\nHello there\r\nmy friend\r\n\r\n";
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

/// The median times and the largest peak of several runs; nothing when one failed.
std::optional<Measure> Repeat(const std::vector<std::string>& args, int nRuns)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    Measure result;
    for (int i = 0; i < nRuns; ++i)
    {
        const std::optional<Measure> one = RunChild(args);
        if (!one)
            return std::nullopt;
        wall.push_back(one->fSeconds);
        cpu.push_back(one->fCpuSeconds);
        result.nPeakKiB = std::max(result.nPeakKiB, one->nPeakKiB);
    }
    result.fSeconds = Median(wall);
    result.fCpuSeconds = Median(cpu);
    return result;
}
} // namespace

int main(int argc, char** argv)
{
    const long nRecords = argc > 1 ? std::atol(argv[1]) : 1000000;
    const int nRuns = argc > 2 ? std::atoi(argv[2]) : 5;
    if (nRecords <= 0 || nRuns <= 0)
    {
        std::fprintf(stderr, "usage: quorvane-bench [RECORDS] [RUNS]\n");
        return 2;
    }

    const fs::path dir = fs::temp_directory_path() / ("quorvane-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path source = dir / "source.srt";
    Generate(source, nRecords);
    const double fMiB = static_cast<double>(fs::file_size(source)) / (1024.0 * 1024.0);

    // One untimed pass of each warms the page cache.
    const std::string strCopy = (dir / "copy.srt").string();
    const std::vector<std::string> copy = {
        "sh", "-c", "cp \"$1\" \"$2\" && sync \"$2\"", "sh", source.string(), strCopy};
    const std::vector<std::string> convert = {
        QUORVANE_CLI, "-r", "23.976", "-o", (dir / "out.txt").string(), source.string()};
    const std::optional<Measure> copied = RunChild(copy) ? Repeat(copy, nRuns) : std::nullopt;
    const std::optional<Measure> converted =
        copied && RunChild(convert) ? Repeat(convert, nRuns) : std::nullopt;
    fs::remove_all(dir);
    if (!converted)
        return 1;

    std::printf("input: %ld records, %.1f MiB; medians of %d runs\n", nRecords, fMiB, nRuns);
    std::printf("%-14s %10s %10s %16s\n", "", "wall (ms)", "CPU (ms)", "peak RSS (MiB)");
    for (const auto& [szName, measure] :
         {std::pair{"cp + sync", *copied}, std::pair{"quorvane-cli", *converted}})
        std::printf("%-14s %10.1f %10.1f %16.1f\n", szName, measure.fSeconds * 1000.0,
                    measure.fCpuSeconds * 1000.0, static_cast<double>(measure.nPeakKiB) / 1024.0);
    std::printf("quorvane-cli / (cp + sync): wall %.2f, CPU %.2f (target: at most 2; peak under "
                "16 MiB)\n",
                converted->fSeconds / copied->fSeconds,
                converted->fCpuSeconds / copied->fCpuSeconds);
    std::printf("throughput: %.0f MiB/s\n", fMiB / converted->fSeconds);

    return 0;
}
