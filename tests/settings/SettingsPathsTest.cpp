/*
 * Checks, through a table of executable paths read in Windows or POSIX style, the settings file
 * path and application name derived from each, and that RunningExecutablePath names this very test
 * program as an absolute path to a regular file.
 */
#include "SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace
{

// One row of the table: an executable path, the style it is read in, and the settings path and
// application name expected for it.
struct ExecutableCase
{
    const char* pszExe;
    PathStyle style;
    const char* pszIniPath;
    const char* pszName;
};

// gtest uses this to name a failing parameter; printing the style along with the path keeps the
// two empty-path rows apart.
void PrintTo(const ExecutableCase& c, std::ostream* pOut)
{
    *pOut << (c.style == PathStyle::Windows ? "windows:" : "posix:") << c.pszExe;
}

class ExecutablePathTest : public testing::TestWithParam<ExecutableCase>
{
};

TEST_P(ExecutablePathTest, GivesSettingsPathAndName)
{
    const auto& c = GetParam();
    EXPECT_EQ(SettingsPathForExecutable(c.pszExe, c.style), c.pszIniPath);
    EXPECT_EQ(ApplicationNameForExecutable(c.pszExe, c.style), c.pszName);
}

// Each row runs as its own test. Only the last extension is replaced, so "my.conv.exe" keeps
// "my.conv", while a POSIX name such as "my.conv" keeps its dot and gains ".ini". An empty path
// gives an empty path and name in either style.
const ExecutableCase kExecutablePathCases[] = {
    ExecutableCase{R"(C:\Tools\conv.exe)", PathStyle::Windows, R"(C:\Tools\conv.ini)", "conv"},
    ExecutableCase{R"(C:\Tools\my.conv.exe)", PathStyle::Windows, R"(C:\Tools\my.conv.ini)",
                   "my.conv"},
    // No dot in the file name: the folder's dot decides, on both counts.
    ExecutableCase{R"(C:\Tools.old\conv)", PathStyle::Windows, R"(C:\Tools.ini)", "Tools"},
    ExecutableCase{R"(C:\Tools\conv)", PathStyle::Windows, R"(C:\Tools\conv.ini)", "conv"},
    ExecutableCase{"C:conv.exe", PathStyle::Windows, "C:conv.ini", "conv"},
    ExecutableCase{"D:/bin/conv.exe", PathStyle::Windows, "D:/bin/conv.ini", "conv"},
    ExecutableCase{"/opt/quorvane/quorvane", PathStyle::Posix, "/opt/quorvane/quorvane.ini",
                   "quorvane"},
    ExecutableCase{"/opt/x/my.conv", PathStyle::Posix, "/opt/x/my.conv.ini", "my.conv"},
    ExecutableCase{"/home/u/.local/bin/quorvane", PathStyle::Posix,
                   "/home/u/.local/bin/quorvane.ini", "quorvane"},
    // A backslash is an ordinary file-name byte on POSIX.
    ExecutableCase{"/opt/a\\b", PathStyle::Posix, "/opt/a\\b.ini", "a\\b"},
    ExecutableCase{"", PathStyle::Posix, "", ""}, ExecutableCase{"", PathStyle::Windows, "", ""}};

INSTANTIATE_TEST_SUITE_P(Paths, ExecutablePathTest, testing::ValuesIn(kExecutablePathCases));

TEST(RunningExecutablePathTest, NamesThisTestProgram)
{
    // UTF-8 as the path is: a narrow path on Windows is read in the system's code page.
    const std::string strExe = RunningExecutablePath();
    const std::filesystem::path exe = std::u8string(strExe.begin(), strExe.end());
    EXPECT_TRUE(exe.is_absolute()) << exe;
    // Only the file name is compared, so the folder the tests are run from does not matter.
    EXPECT_EQ(exe.filename(), QUORVANE_TEST_PROGRAM);
    EXPECT_TRUE(std::filesystem::is_regular_file(exe)) << exe;
}

} // namespace
