#include "SourceArgument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// A folder with a.srt, b.srt and a subfolder, as the working folder of every case.
class SourceArgumentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_oldWorking = fs::current_path();
        m_root = fs::canonical(testing::TempDir()) / "quorvane_source_argument";
        fs::remove_all(m_root);
        fs::create_directories(m_root / "folder.srt");
        std::ofstream(m_root / "a.srt") << "1\n";
        std::ofstream(m_root / "b.srt") << "1\n";
        fs::create_symlink(m_root / "a.srt", m_root / "link.srt");
        fs::current_path(m_root / "folder.srt");
    }
    void TearDown() override
    {
        fs::current_path(m_oldWorking);
        fs::remove_all(m_root);
    }

    fs::path m_oldWorking;
    fs::path m_root;
};

struct ArgumentCase
{
    const char* pszName;
    std::vector<std::string> arguments; ///< "@" stands for the test's folder
    const char* pszChosen;              ///< below the test's folder; nullptr: none
};

TEST_F(SourceArgumentTest, TakesTheFirstExistingFile)
{
    const ArgumentCase cases[] = {
        {"no argument", {}, nullptr},
        {"existing file", {"@/a.srt"}, "a.srt"},
        {"missing file", {"@/missing.srt"}, nullptr},
        {"a folder", {"@/folder.srt"}, nullptr},
        {"empty argument", {""}, nullptr},
        {"several: the first existing one",
         {"--x", "@/missing.srt", "@/b.srt", "@/a.srt"},
         "b.srt"},
        {"relative to the working folder", {"../a.srt"}, "a.srt"},
        {"dots in the folder resolved", {"@/folder.srt/../b.srt"}, "b.srt"},
        {"a link keeps its own name", {"@/link.srt"}, "link.srt"},
    };
    for (const ArgumentCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        std::vector<std::string> arguments;
        for (const std::string& strArgument : c.arguments)
            arguments.push_back(strArgument.starts_with('@')
                                    ? m_root.string() + strArgument.substr(1)
                                    : strArgument);
        const std::optional<std::string> chosen = SourceFromArguments(arguments);
        if (c.pszChosen == nullptr)
            EXPECT_EQ(chosen, std::nullopt);
        else
            EXPECT_EQ(chosen, m_root.string() + "/" + c.pszChosen);
    }
}

} // namespace
