// quorvane-cli stopped midway (killed, or its file-size limit reached) and writing through links:
// the output is always either its old content or the whole conversion, never a part of it, and
// no temporary file stays behind; so is every output of a batch killed between its groups.

#include "CliRun.h"
#include "FileProtection.h"
#include "TemporaryFiles.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using testfiles::CTempDir;
using testfiles::ReadBytes;
using testfiles::WriteBytes;
namespace fs = std::filesystem;

constexpr const char* kOldOutput = "{1}{2}The output of an earlier run\r\n";
constexpr uid_t kNobody = 65534;

std::string Clock(long nSeconds)
{
    char sz[32];
    std::snprintf(sz, sizeof sz, "%02ld:%02ld:%02ld,000", nSeconds / 3600, nSeconds / 60 % 60,
                  nSeconds % 60);
    return sz;
}

/// Writes a source of nRecords records, record i shown from second i to second i + 1, and gives
/// its conversion at 25 frames per second, worked out here: frames 25 i and 25 (i + 1).
std::string MakeSource(const fs::path& source, long nRecords)
{
    std::string strSource;
    std::string strExpected;
    for (long i = 1; i <= nRecords; ++i)
    {
        const std::string strNumber = std::to_string(i);
        strSource += strNumber + "\r\n" + Clock(i) + " --> " + Clock(i + 1) + "\r\nLine " +
                     strNumber + "\r\n\r\n";
        strExpected += "{" + std::to_string(25 * i) + "}{" + std::to_string(25 * (i + 1)) +
                       "}Line " + strNumber + "\r\n";
    }
    WriteBytes(source, strSource);
    return strExpected;
}

struct ChildSetup
{
    rlim_t nFileLimit = RLIM_INFINITY;
    rlim_t nOpenFiles = RLIM_INFINITY; ///< the limit on open descriptors, soft and hard
    bool bAsNobody = false;
    mode_t nUmask = 022;
};

/// Starts quorvane-cli in dir with the arguments; standard error goes to dir/cli.err.
pid_t StartCli(const CTempDir& dir, const std::vector<std::string>& args,
               const ChildSetup& setup = {})
{
    std::vector<std::string> all{QUORVANE_BIN_DIR "/quorvane-cli"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& strArg : all)
        argv.push_back(strArg.data());
    argv.push_back(nullptr);
    const std::string strErr = (dir / "cli.err").string();
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int nErr = open(strErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int nNull = open("/dev/null", O_RDWR);
        if (chdir(dir.Path().c_str()) != 0 || nErr < 0 || nNull < 0 || dup2(nNull, 0) < 0 ||
            dup2(nNull, 1) < 0 || dup2(nErr, 2) < 0)
            _exit(126);
        umask(setup.nUmask);
        const rlimit limit{setup.nFileLimit, setup.nFileLimit};
        if (setup.nFileLimit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(126);
        const rlimit openFiles{setup.nOpenFiles, setup.nOpenFiles};
        if (setup.nOpenFiles != RLIM_INFINITY && setrlimit(RLIMIT_NOFILE, &openFiles) != 0)
            _exit(126);
        // Opened while still privileged: the build folder may be closed to the unprivileged user.
        const int nProgram = open(argv[0], O_RDONLY | O_CLOEXEC);
        if (setup.bAsNobody &&
            (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(125);
        fexecve(nProgram, argv.data(), environ);
        _exit(127);
    }
    return pid;
}

/// Waits for the child; its exit code, or -1 when it did not exit normally.
int Wait(pid_t pid)
{
    int nStatus = 0;
    if (waitpid(pid, &nStatus, 0) != pid || !WIFEXITED(nStatus))
        return -1;
    return WEXITSTATUS(nStatus);
}

/// How far the child has read the file at source, from the system's view of its descriptors;
/// nothing while it has not opened it (or has closed it, or has ended).
std::optional<long long> ReadPosition(pid_t pid, const fs::path& source)
{
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code ec;
    for (fs::directory_iterator it(fds, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
    {
        if (fs::read_symlink(it->path(), ec) != source || ec)
            continue;
        std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" +
                           it->path().filename().string());
        std::string strKey;
        long long nPos = 0;
        if (info >> strKey >> nPos && strKey == "pos:")
            return nPos;
    }
    return std::nullopt;
}

/// Names in dir besides the given ones.
std::vector<std::string> Others(const fs::path& dir, const std::vector<std::string>& known)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
    {
        const std::string strName = entry.path().filename().string();
        if (std::find(known.begin(), known.end(), strName) == known.end())
            names.push_back(strName);
    }
    return names;
}

// Killed with SIGKILL once it has read a quarter, half, nine tenths and all of the source.
TEST(CliFileSafety, KilledRunLeavesOldOutputOrWholeConversion)
{
    CTempDir dir;
    const fs::path source = fs::canonical(dir.Path()) / "large.srt";
    const std::string strExpected = MakeSource(source, 200000);
    const auto nSize = static_cast<long long>(fs::file_size(source));

    for (const int nPercent : {25, 50, 90, 100})
    {
        SCOPED_TRACE(nPercent);
        WriteBytes(dir / "out.txt", kOldOutput);
        const pid_t pid = StartCli(dir, {"-o", "out.txt", "large.srt"});
        ASSERT_GT(pid, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int nStatus = 0;
        bool bEnded = false;
        while (std::chrono::steady_clock::now() < deadline)
        {
            const std::optional<long long> nPos = ReadPosition(pid, source);
            if (nPos && *nPos * 100 >= nSize * nPercent)
                break;
            if (waitpid(pid, &nStatus, WNOHANG) == pid)
            {
                bEnded = true;
                break;
            }
        }
        if (!bEnded)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &nStatus, 0);
        }
        const std::string strOutput = ReadBytes(dir / "out.txt");
        EXPECT_TRUE(strOutput == kOldOutput || strOutput == strExpected)
            << "a part of the conversion, " << strOutput.size() << " bytes";
    }

    // The next run completes, and takes away whatever a killed run may have left.
    const pid_t pid = StartCli(dir, {"-o", "out.txt", "large.srt"});
    ASSERT_EQ(Wait(pid), 0) << ReadBytes(dir / "cli.err");
    EXPECT_EQ(ReadBytes(dir / "out.txt"), strExpected);
    EXPECT_EQ(Others(dir.Path(), {"large.srt", "out.txt", "cli.err"}), std::vector<std::string>{});
}

// A file-size limit stops the output midway, as a full disk would.
TEST(CliFileSafety, OutputBeyondTheFileSizeLimitKeepsTheOldOutput)
{
    CTempDir dir;
    MakeSource(dir / "large.srt", 20000);
    WriteBytes(dir / "out.txt", kOldOutput);

    const pid_t pid = StartCli(dir, {"-o", "out.txt", "large.srt"}, {.nFileLimit = 64 * 1024});

    EXPECT_EQ(Wait(pid), 1);
    EXPECT_EQ(ReadBytes(dir / "cli.err"),
              "quorvane-cli: Can't write to file: out.txt (File too large)\n");
    EXPECT_EQ(ReadBytes(dir / "out.txt"), kOldOutput);
    EXPECT_EQ(Others(dir.Path(), {"large.srt", "out.txt", "cli.err"}), std::vector<std::string>{});
}

// A link is written through and stays a link; the file keeps its mode, a new one gets the usual
// mode less the umask.
TEST(CliFileSafety, LinkedOutputIsWrittenThroughAndModesAreKept)
{
    CTempDir dir;
    const std::string strExpected = MakeSource(dir / "small.srt", 3);
    fs::create_directory(dir / "real");
    WriteBytes(dir / "real" / "target.txt", kOldOutput);
    fs::permissions(dir / "real" / "target.txt", fs::perms(0640));
    fs::create_symlink("real/target.txt", dir / "out.txt");

    ASSERT_EQ(Wait(StartCli(dir, {"-o", "out.txt", "small.srt"})), 0);
    ASSERT_EQ(Wait(StartCli(dir, {"-o", "new.txt", "small.srt"}, {.nUmask = 027})), 0);

    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "out.txt")));
    EXPECT_EQ(ReadBytes(dir / "real" / "target.txt"), strExpected);
    EXPECT_EQ(fs::status(dir / "real" / "target.txt").permissions(), fs::perms(0640));
    EXPECT_EQ(fs::status(dir / "new.txt").permissions(), fs::perms(0640));
    EXPECT_EQ(ReadBytes(dir / "new.txt"), strExpected);
    EXPECT_EQ(Others(dir / "real", {"target.txt"}), std::vector<std::string>{});
}

// A folder that refuses new files does not stop the replacement of a file that may be written.
TEST(CliFileSafety, ExistingOutputIsWrittenInPlaceWhenItsFolderRefusesNewFiles)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give the output to an unprivileged user";
    CTempDir dir;
    const std::string strExpected = MakeSource(dir / "small.srt", 3);
    WriteBytes(dir / "out.txt", kOldOutput);
    WriteBytes(dir / "cli.err", "");
    ASSERT_EQ(chown((dir / "out.txt").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown((dir / "cli.err").c_str(), kNobody, kNobody), 0);
    fs::permissions(dir.Path(), fs::perms(0755));
    fs::permissions(dir / "small.srt", fs::perms(0644));

    const int nExit = Wait(StartCli(dir, {"-o", "out.txt", "small.srt"}, {.bAsNobody = true}));
    if (nExit == 125)
        GTEST_SKIP() << "this process cannot start a program as an unprivileged user";

    EXPECT_EQ(nExit, 0) << ReadBytes(dir / "cli.err");
    EXPECT_EQ(ReadBytes(dir / "out.txt"), strExpected);
}
struct PlantedOutputCase
{
    const char* szName;
    bool bFifo;
};

void PrintTo(const PlantedOutputCase& c, std::ostream* pStream)
{
    *pStream << c.szName;
}

const PlantedOutputCase kPlantedOutputCases[] = {
    {"a regular file", false},
    {"a FIFO", true},
};

/// Each kind of planted output at each level of fs.protected_regular and fs.protected_fifos.
class CliPlantedOutput : public ::testing::TestWithParam<std::tuple<PlantedOutputCase, int>>
{
};

// Root converting in a folder like /tmp where another user put film.txt beforehand: the output
// is refused with the reason, and the other user's file gets nothing, whatever the machine's
// protection of such files says.
TEST_P(CliPlantedOutput, IsRefusedAndLeftAsItWas)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give the output to another user";
    const auto& [c, nLevel] = GetParam();
    const testfiles::CFileProtectionLevel level(nLevel);
    if (!level.Failure().empty())
        GTEST_SKIP() << level.Failure();
    CTempDir dir;
    MakeSource(dir / "film.srt", 3);
    const fs::path film = dir / "film.txt";
    int nReader = -1;
    if (c.bFifo)
    {
        ASSERT_EQ(mkfifo(film.c_str(), 0666), 0);
        nReader = open(film.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(nReader, 0);
    }
    else
    {
        WriteBytes(film, kOldOutput);
    }
    ASSERT_EQ(chmod(film.c_str(), 0666), 0);
    ASSERT_EQ(chown(film.c_str(), kNobody, kNobody), 0);
    fs::permissions(dir.Path(), fs::perms::all | fs::perms::sticky_bit);

    EXPECT_EQ(Wait(StartCli(dir, {"--overwrite", "film.srt"})), 1);
    EXPECT_EQ(ReadBytes(dir / "cli.err"),
              "quorvane-cli: Can't write to file: film.txt (Permission denied)\n");
    if (c.bFifo)
    {
        EXPECT_EQ(testfiles::ReadAvailable(nReader), "");
        close(nReader);
    }
    else
    {
        EXPECT_EQ(ReadBytes(film), kOldOutput);
    }
    struct stat st
    {
    };
    ASSERT_EQ(lstat(film.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_mode & 07777, 0666U);
    EXPECT_EQ(Others(dir.Path(), {"film.srt", "film.txt", "cli.err"}), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(AtEachProtection, CliPlantedOutput,
                         ::testing::Combine(::testing::ValuesIn(kPlantedOutputCases),
                                            ::testing::Values(0, 2)));

// A failure found when the outputs are put in place (here a folder put where an output was, while
// a later input is still read) is told as a failed output always is, after the messages of the
// inputs converted since; the other outputs are put in place.
TEST(CliFileSafety, FailureWhenTheOutputsArePutInPlaceIsReported)
{
    CTempDir dir;
    MakeSource(dir / "a.srt", 3);
    WriteBytes(dir / "a.txt", kOldOutput);
    const fs::path large = fs::canonical(dir.Path()) / "large.srt";
    const std::string strLarge = MakeSource(large, 200000);
    WriteBytes(dir / "bad.srt", "1\r\nnot a time\r\n");

    const pid_t pid = StartCli(dir, {"--overwrite", "a.srt", "bad.srt", "large.srt"});
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ReadPosition(pid, large) && std::chrono::steady_clock::now() < deadline)
    {
    }
    // Stopped while it reads the last input, it has put no output in place yet.
    int nStatus = 0;
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    ASSERT_EQ(waitpid(pid, &nStatus, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(nStatus));
    ASSERT_TRUE(ReadPosition(pid, large)) << "the last input was read before the child stopped";
    fs::remove(dir / "a.txt");
    fs::create_directory(dir / "a.txt");
    WriteBytes(dir / "a.txt" / "kept", "kept");
    kill(pid, SIGCONT);

    EXPECT_EQ(Wait(pid), 1);
    EXPECT_EQ(ReadBytes(dir / "cli.err"),
              "quorvane-cli: Invalid format: bad.srt subtitle #1 (line 2)\n" + kLenientAdvice +
                  "quorvane-cli: Can't write to file: a.txt (Is a directory)\n");
    EXPECT_EQ(ReadBytes(dir / "a.txt" / "kept"), "kept");
    EXPECT_EQ(ReadBytes(dir / "large.txt"), strLarge);
    EXPECT_EQ(Others(dir.Path(),
                     {"a.srt", "a.txt", "bad.srt", "bad.txt", "large.srt", "large.txt", "cli.err"}),
              std::vector<std::string>{});
}

/// Leaves in folder temporary files as runs killed midway leave them: marked, unlocked, one
/// still under the name it was made with, empty; their names.
std::vector<std::string> PlantStaleTemporaries(const fs::path& folder)
{
    const CFileDescriptor folderFd = OpenAt(AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY);
    const TemporaryFile temporary = CreateNamedTemporary(folderFd.Get(), 0600);
    EXPECT_TRUE(temporary.fd.IsOpen()) << temporary.error;
    const std::string made = CreatedTemporaryName(0x5eed);
    WriteBytes(folder / made, "");
    return {temporary.name, made};
}

// A batch of 200 small files, put in place in groups (few descriptors here make them small),
// killed once the first output, a quarter, most and all but one of the outputs are new: each
// output is its old content or its whole conversion, and the next run in the folder converts
// them all and takes away what any run left behind.
TEST(CliFileSafety, KilledBatchLeavesEachOutputOldOrWhole)
{
    constexpr int kFiles = 200;
    constexpr rlim_t kOpenFiles = 100;
    CTempDir dir;
    std::vector<std::string> args{"--overwrite"};
    std::vector<std::string> names{"cli.err"};
    std::vector<std::string> expected;
    for (int i = 0; i < kFiles; ++i)
    {
        const std::string strName = "in" + std::to_string(i);
        expected.push_back(MakeSource(dir / (strName + ".srt"), 1 + i % 7));
        args.push_back(strName + ".srt");
        names.push_back(strName + ".srt");
        names.push_back(strName + ".txt");
    }
    const auto Output = [&](int i) { return dir / ("in" + std::to_string(i) + ".txt"); };
    // The outputs that hold their conversion; a part of one fails the test.
    const auto Converted = [&]
    {
        int nNew = 0;
        for (int i = 0; i < kFiles; ++i)
        {
            const std::string strOutput = ReadBytes(Output(i));
            EXPECT_TRUE(strOutput == kOldOutput || strOutput == expected[i])
                << Output(i) << " holds a part of the conversion, " << strOutput.size() << " bytes";
            nNew += strOutput == expected[i] ? 1 : 0;
        }
        return nNew;
    };

    for (const int nConverted : {1, kFiles / 4, kFiles * 3 / 4, kFiles - 1})
    {
        SCOPED_TRACE(nConverted);
        for (int i = 0; i < kFiles; ++i)
            WriteBytes(Output(i), kOldOutput);
        const pid_t pid = StartCli(dir, args, {.nOpenFiles = kOpenFiles});
        ASSERT_GT(pid, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int nStatus = 0;
        bool bEnded = false;
        while (!bEnded && std::chrono::steady_clock::now() < deadline && Converted() < nConverted)
            bEnded = waitpid(pid, &nStatus, WNOHANG) == pid;
        if (!bEnded)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &nStatus, 0);
        }
        Converted();
    }

    for (const std::string& strStale : PlantStaleTemporaries(dir.Path()))
        ASSERT_TRUE(fs::exists(dir / strStale));
    ASSERT_EQ(Wait(StartCli(dir, args, {.nOpenFiles = kOpenFiles})), 0)
        << ReadBytes(dir / "cli.err");
    EXPECT_EQ(Converted(), kFiles);
    EXPECT_EQ(Others(dir.Path(), names), std::vector<std::string>{});
}
} // namespace
