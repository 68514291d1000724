/*
 * Checks SourceFromArguments against a table of rows; a parameterised test runs each row. Each row
 * names an argument list, a working folder and the path expected back, or nullopt when no argument
 * should be chosen.
 */
#include "SourceArgument.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace
{

struct ArgumentCase
{
    const char* pszName;
    std::vector<std::string> arguments;
    // An empty folder means a relative argument is returned unchanged, as the last row shows.
    const char* pszWorkingFolder;
    // nullopt when no argument qualifies, as with no arguments or only options.
    std::optional<std::string> chosen;
};

// Printing a row by its name makes a failing row's report name the case instead of dumping its
// fields.
std::ostream& operator<<(std::ostream& os, const ArgumentCase& c)
{
    return os << c.pszName;
}

class SourceArgumentTest : public testing::TestWithParam<ArgumentCase>
{
};

// None of these paths exists: the choice is made from the text alone.
const ArgumentCase kArgumentCases[] = {
    {"no argument", {}, "/home/u", std::nullopt},
    {"absolute path as given", {"/films/a.srt"}, "/home/u", "/films/a.srt"},
    {"relative path joined to the working folder",
     {"films/a.srt"},
     "/home/u",
     "/home/u/films/a.srt"},
    {"dots kept for the system to resolve", {"../a.srt"}, "/home/u", "/home/u/../a.srt"},
    {"a folder or a missing file alike", {"/films/"}, "/home/u", "/films/"},
    {"empty argument skipped", {"", "b.srt"}, "/home/u", "/home/u/b.srt"},
    {"options skipped", {"--x", "-", "-style=fusion", "b.srt", "a.srt"}, "/", "/b.srt"},
    {"only options", {"--x", "-v"}, "/home/u", std::nullopt},
    {"no working folder: as given", {"a.srt"}, "", "a.srt"},
};

TEST_P(SourceArgumentTest, TakesTheFirstArgumentThatIsNoOption)
{
    const ArgumentCase& c = GetParam();
    EXPECT_EQ(SourceFromArguments(c.arguments, c.pszWorkingFolder), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(Arguments, SourceArgumentTest, testing::ValuesIn(kArgumentCases));

} // namespace
