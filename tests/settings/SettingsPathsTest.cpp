#include "SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

namespace
{

struct ExecutableCase
{
    const char* pszExe;
    PathStyle style;
    const char* pszIniPath;
    const char* pszName;
};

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
    const std::filesystem::path exe = RunningExecutablePath();
    EXPECT_TRUE(exe.is_absolute()) << exe;
    EXPECT_EQ(exe.filename(), "quorvane_settings_tests");
    EXPECT_TRUE(std::filesystem::is_regular_file(exe)) << exe;
}

} // namespace
