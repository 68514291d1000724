// quorvane-cli.exe as a Windows user runs it, under Wine: names in any script and of any length,
// patterns it expands itself, the device names, and outputs Windows refuses to replace.
#include "FileHandle.h"
#include "WideText.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace
{
namespace fs = std::filesystem;
using testfiles::CTempDir;
using testfiles::Fixture;
using testfiles::ReadBytes;
using testfiles::WriteBytes;

// Each run may take up to two minutes. A run still going after that fails the EXPECT on the wait.
constexpr DWORD kRunMilliseconds = 120'000;

struct CliResult
{
    // Stays 0xFFFFFFFF when the process does not start, so none of the expected exit codes 0, 1 or
    // 2 can match.
    DWORD nExit = 0xFFFFFFFF;
    std::string strOut;
    std::string strErr;
};

/// Runs quorvane-cli.exe in folder with the arguments (UTF-8, as typed at a Windows prompt), its
/// output and messages into files, its input from NUL.
CliResult RunCli(const fs::path& folder, const std::string& strArguments)
{
    // The child can use the three files as its standard streams only because these handles are
    // inheritable and CreateProcessW is called with bInheritHandles TRUE.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const auto Redirected = [&](const fs::path& path, DWORD nAccess, DWORD nDisposition)
    {
        return CFileHandle(CreateFileW(path.c_str(), nAccess, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       &inherit, nDisposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    };
    const fs::path out = folder / "cli.out";
    const fs::path err = folder / "cli.err";
    CliResult result;
    {
        const CFileHandle in = Redirected(L"NUL", GENERIC_READ, OPEN_EXISTING);
        const CFileHandle outFile = Redirected(out, GENERIC_WRITE, CREATE_ALWAYS);
        const CFileHandle errFile = Redirected(err, GENERIC_WRITE, CREATE_ALWAYS);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in.Get();
        startup.hStdOutput = outFile.Get();
        startup.hStdError = errFile.Get();
        // The executable's path is quoted so that a space in QUORVANE_BIN_DIR stays within one
        // word. The arguments are appended as given, so quoting and patterns in strArguments reach
        // the command unchanged.
        std::wstring strCommand = L"\"" + Utf16FromUtf8(QUORVANE_BIN_DIR "/quorvane-cli.exe") +
                                  L"\" " + Utf16FromUtf8(strArguments);
        PROCESS_INFORMATION process{};
        // CreateProcessW may write into the command buffer, so it gets the wstring's writable
        // data(). folder becomes the child's working directory, and relative names in the
        // arguments resolve against it.
        if (CreateProcessW(nullptr, strCommand.data(), nullptr, nullptr, TRUE, 0, nullptr,
                           folder.c_str(), &startup, &process) == 0)
        {
            ADD_FAILURE() << "quorvane-cli.exe did not start: " << GetLastError();
            return result;
        }
        EXPECT_EQ(WaitForSingleObject(process.hProcess, kRunMilliseconds), WAIT_OBJECT_0);
        GetExitCodeProcess(process.hProcess, &result.nExit);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    result.strOut = ReadBytes(out);
    result.strErr = ReadBytes(err);
    // The two files are removed so that tests counting the folder's entries see only their own
    // files.
    fs::remove(out);
    fs::remove(err);
    return result;
}

/// Removes the folder and all in it, by \\?\ paths, which std::filesystem here cannot take.
void RemoveTree(const std::wstring& strFolder)
{
    WIN32_FIND_DATAW found{};
    HANDLE hFind = FindFirstFileW((strFolder + L"\\*").c_str(), &found);
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
        {
            const std::wstring strName = found.cFileName;
            // The listing includes "." and "..", and recursing into either would never end.
            if (strName == L"." || strName == L"..")
                continue;
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                RemoveTree(strFolder + L"\\" + strName);
            else
                DeleteFileW((strFolder + L"\\" + strName).c_str());
        } while (FindNextFileW(hFind, &found) != 0);
        FindClose(hFind);
    }
    RemoveDirectoryW(strFolder.c_str());
}

std::string Movie()
{
    return ReadBytes(Fixture("cli", "movie.srt"));
}

std::string Movie25()
{
    return ReadBytes(Fixture("cli", "movie_25.txt"));
}

/// The system's words for an error number, as the command adds them.
std::string Reason(DWORD nError)
{
    wchar_t* pText = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER, the call stores a new buffer's address through its
    // buffer argument, hence &pText cast to wchar_t*. LocalFree releases that buffer afterwards.
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                       FORMAT_MESSAGE_ALLOCATE_BUFFER,
                   nullptr, nError, 0, reinterpret_cast<wchar_t*>(&pText), 0, nullptr);
    std::wstring strText = pText != nullptr ? pText : L"";
    LocalFree(pText);
    // Trailing CR and LF are trimmed so the expected line ends only with the "\n" each test adds.
    while (!strText.empty() && (strText.back() == L'\n' || strText.back() == L'\r'))
        strText.pop_back();
    return "(" + Utf8FromUtf16(strText) + ")";
}

TEST(WindowsCli, BatchLeavesAHeldOutputOldAndConvertsTheOthers)
{
    CTempDir dir;
    for (const char* szName : {"a.srt", "b.srt", "c.srt"})
        WriteBytes(dir / szName, Movie());
    WriteBytes(dir / "b.txt", "old and whole");
    // This process is the other program: it holds b.txt open without delete sharing.
    const CFileHandle held = OpenHandle((dir / "b.txt").wstring(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    ASSERT_TRUE(held.IsOpen());
    // The batch goes on past the one output it cannot write. It exits with 1, leaves b.txt with
    // its old bytes and writes a.txt and c.txt.
    const CliResult run = RunCli(dir.Path(), "--overwrite a.srt b.srt c.srt");
    EXPECT_EQ(run.nExit, 1U);
    EXPECT_EQ(run.strErr,
              "quorvane-cli: Can't write to file: b.txt " + Reason(ERROR_SHARING_VIOLATION) + "\n");
    EXPECT_EQ(ReadBytes(dir / "b.txt"), "old and whole");
    EXPECT_EQ(ReadBytes(dir / "a.txt"), Movie25());
    EXPECT_EQ(ReadBytes(dir / "c.txt"), Movie25());
}

// Windows takes names that differ in case alone as one: new outputs so named are one output.
TEST(WindowsCli, OutputsThatDifferInCaseAloneAreOne)
{
    CTempDir dir;
    WriteBytes(dir / "film.srt", Movie());
    WriteBytes(dir / "FILM.sub", Movie());
    const CliResult run = RunCli(dir.Path(), "film.srt FILM.sub");
    EXPECT_EQ(run.nExit, 2U);
    // rfind starting at position 0 can match only at the start, so this checks that the message
    // begins with the text.
    EXPECT_EQ(run.strErr.rfind("quorvane-cli: nothing converted: the inputs film.srt and FILM.sub "
                               "would both write FILM.txt",
                               0),
              0U)
        << run.strErr;
    // Windows names ignore case, so this finds an output of either spelling and checks that
    // nothing was written.
    EXPECT_FALSE(fs::exists(dir / "film.txt"));
}

TEST(WindowsCli, ReadOnlyOutputIsRefused)
{
    CTempDir dir;
    WriteBytes(dir / "movie.srt", Movie());
    WriteBytes(dir / "movie.txt", "old");
    ASSERT_NE(SetFileAttributesW((dir / "movie.txt").c_str(), FILE_ATTRIBUTE_READONLY), 0);
    const CliResult run = RunCli(dir.Path(), "--overwrite movie.srt");
    EXPECT_EQ(run.nExit, 1U);
    EXPECT_EQ(run.strErr,
              "quorvane-cli: Can't write to file: movie.txt " + Reason(ERROR_ACCESS_DENIED) + "\n");
    EXPECT_EQ(ReadBytes(dir / "movie.txt"), "old");
    // The attribute is cleared again so the folder can be removed afterwards, because DeleteFileW
    // refuses a read-only file.
    SetFileAttributesW((dir / "movie.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

class WindowsCliDeviceName : public ::testing::TestWithParam<const char*>
{
};

// For each device name, a source and an output with an extension are both refused with
// ERROR_INVALID_NAME, and the bare name given as input also ends with exit 1.
TEST_P(WindowsCliDeviceName, RefusedAsSourceAndAsOutput)
{
    CTempDir dir;
    WriteBytes(dir / "movie.srt", Movie());
    const std::string strName = GetParam();
    const CliResult source = RunCli(dir.Path(), strName + ".srt");
    EXPECT_EQ(source.nExit, 1U);
    EXPECT_EQ(source.strErr, "quorvane-cli: File not found: " + strName + ".srt " +
                                 Reason(ERROR_INVALID_NAME) + "\n");
    const CliResult output = RunCli(dir.Path(), "-o " + strName + ".txt movie.srt");
    EXPECT_EQ(output.nExit, 1U);
    EXPECT_EQ(output.strErr, "quorvane-cli: Can't write to file: " + strName + ".txt " +
                                 Reason(ERROR_INVALID_NAME) + "\n");
    // Beside an input named like the device: the input's own name is refused first.
    EXPECT_EQ(RunCli(dir.Path(), strName).nExit, 1U);
    // Only movie.srt remains: no run created a file, and RunCli removed its own two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 1);
}

// Mixed case, since Windows matches device names in any case.
INSTANTIATE_TEST_SUITE_P(Names, WindowsCliDeviceName,
                         ::testing::Values("CON", "nul", "AUX", "PRN", "COM1", "com9", "LPT1",
                                           "lpt9"));

TEST(WindowsCli, NamesInAnyScriptAndOfAnyLength)
{
    CTempDir dir;
    fs::path deep = dir.Path();
    for (int i = 0; i < 6; ++i)
        deep /= std::wstring(50, static_cast<wchar_t>(L'a' + i));
    fs::create_directories(L"\\\\?\\" + deep.wstring());
    // Wide names: a narrow one would be read in the system's code page.
    WriteBytes(dir.Path() / L"Wiedźmin.srt", Movie());
    WriteBytes(dir.Path() / L"日本語.srt", Movie());
    const CliResult run = RunCli(dir.Path(), "Wiedźmin.srt 日本語.srt");
    EXPECT_EQ(run.nExit, 0U) << run.strErr;
    EXPECT_EQ(ReadBytes(dir.Path() / L"Wiedźmin.txt"), Movie25());
    EXPECT_EQ(ReadBytes(dir.Path() / L"日本語.txt"), Movie25());
    // A message names the file in UTF-8 when standard error is a file.
    EXPECT_EQ(RunCli(dir.Path(), "Żółw.srt").strErr.find("File not found: Żółw.srt ("), 14U);

    const std::wstring strLong = L"\\\\?\\" + (deep / "movie.srt").wstring();
    // The prefixed path is over 270 characters, confirming that the file lies past the plain-path
    // limit.
    ASSERT_GT(strLong.size(), 270U);
    WriteBytes(strLong, Movie());
    // The argument is a plain, quoted path without the prefix, so the command itself has to reach
    // the long path.
    const CliResult longRun =
        RunCli(dir.Path(), "\"" + Utf8FromUtf16(deep.wstring()) + "\\movie.srt\"");
    EXPECT_EQ(longRun.nExit, 0U) << longRun.strErr;
    EXPECT_EQ(ReadBytes(L"\\\\?\\" + (deep / "movie.txt").wstring()), Movie25());
    RemoveTree(L"\\\\?\\" + (dir.Path() / std::wstring(50, L'a')).wstring());
}

TEST(WindowsCli, ExpandsPatternsItself)
{
    CTempDir dir;
    fs::create_directories(dir / "subs");
    WriteBytes(dir / "subs" / "b.srt", Movie());
    WriteBytes(dir / "subs" / "A.SRT", Movie());
    WriteBytes(dir / "subs" / "c.sub", Movie());
    // The pattern reaches the command as typed. A.SRT matches in any case and its output keeps the
    // stem as A.txt, while c.sub is not matched.
    const CliResult run = RunCli(dir.Path(), "subs\\*.srt");
    EXPECT_EQ(run.nExit, 0U) << run.strErr;
    EXPECT_EQ(ReadBytes(dir / "subs" / "A.txt"), Movie25());
    EXPECT_EQ(ReadBytes(dir / "subs" / "b.txt"), Movie25());
    EXPECT_FALSE(fs::exists(dir / "subs" / "c.txt"));
    // Two matches are two inputs: -o takes one.
    EXPECT_EQ(RunCli(dir.Path(), "-o x.txt subs\\?.srt").nExit, 2U);

    // A pattern that matches nothing is reported under the pattern itself, with the system's
    // file-not-found words.
    const CliResult none = RunCli(dir.Path(), "subs\\*.idx");
    EXPECT_EQ(none.nExit, 1U);
    EXPECT_EQ(none.strErr,
              "quorvane-cli: File not found: subs\\*.idx " + Reason(ERROR_FILE_NOT_FOUND) + "\n");
}

TEST(WindowsCli, NulTakesTheOutput)
{
    CTempDir dir;
    WriteBytes(dir / "movie.srt", Movie());
    // NUL takes the output, so the folder gains no file and standard error stays empty.
    const CliResult run = RunCli(dir.Path(), "-o NUL movie.srt");
    EXPECT_EQ(run.nExit, 0U) << run.strErr;
    EXPECT_EQ(run.strErr, "");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 1);
    // Standard output carries the bytes as they are: no CR before each LF.
    const CliResult stdoutRun = RunCli(dir.Path(), "-o - movie.srt");
    // Compared byte for byte with the expected file.
    EXPECT_EQ(stdoutRun.strOut, Movie25());
}

struct HelpCase
{
    const char* pszText;
    bool bShown;
};

// gtest uses this to show the row in failure messages.
void PrintTo(const HelpCase& c, std::ostream* pOut)
{
    *pOut << (c.bShown ? "shows " : "leaves out ") << c.pszText;
}

class WindowsCliHelp : public testing::TestWithParam<HelpCase>
{
};

TEST_P(WindowsCliHelp, OffersWhatThisBuildHas)
{
    // One run for every row, made in the first row's folder: each start under Wine costs a good
    // part of a second.
    static const CliResult help = []
    {
        const CTempDir dir;
        return RunCli(dir.Path(), "--help");
    }();
    // Every row fails here if the single help run failed.
    ASSERT_EQ(help.nExit, 0U) << help.strErr;
    EXPECT_EQ(help.strOut.find(GetParam().pszText) != std::string::npos, GetParam().bShown)
        << help.strOut;
}

// Each row is a piece of text and whether the help must contain it.
const HelpCase kHelpCases[] = {
    // No video reader here: the option, its example and its mention under --to are all absent.
    {"--frame-rate-from", false},
    {"--verbose", false},
    {"not with -r, --header or --markup)", true},
    // No iconv on Windows: the names themselves.
    {"iconv", false},
    {"--encoding NAME", true},
    {"character set of the output, one of the names known here: UTF-8 UTF-16LE UTF-16BE", true},
    {" windows-1250 ", true},
    {" ISO-8859-15 ", true},
};

INSTANTIATE_TEST_SUITE_P(Rows, WindowsCliHelp, testing::ValuesIn(kHelpCases));

// Both runs are refused with exit 2 before any conversion. The video option gets a message naming
// the option and Windows, the unknown set gets a list of the known names, and movie.txt is never
// written.
TEST(WindowsCli, NoVideoAndTheWindowsSets)
{
    CTempDir dir;
    WriteBytes(dir / "movie.srt", Movie());
    const CliResult video = RunCli(dir.Path(), "--frame-rate-from film.mkv movie.srt");
    EXPECT_EQ(video.nExit, 2U);
    EXPECT_NE(video.strErr.find("--frame-rate-from"), std::string::npos) << video.strErr;
    EXPECT_NE(video.strErr.find("Windows"), std::string::npos) << video.strErr;
    const CliResult charset = RunCli(dir.Path(), "--encoding klingon movie.srt");
    EXPECT_EQ(charset.nExit, 2U);
    EXPECT_NE(charset.strErr.find("unknown character set: klingon (known here: UTF-8 UTF-16LE"),
              std::string::npos)
        << charset.strErr;
    EXPECT_NE(charset.strErr.find(" windows-1250 "), std::string::npos) << charset.strErr;
    EXPECT_FALSE(fs::exists(dir / "movie.txt"));
}
} // namespace
