// The command on a FAT disk, whose file system takes names that differ in case alone as one:
// a batch whose outputs it would fold to one name writes nothing.

#include "CliRun.h"
#include "FatFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using testfiles::CTempDir;
using testfiles::WriteBytes;
namespace fs = std::filesystem;

const std::string kSource = "1\n00:00:01,000 --> 00:00:02,000\nHi\n";

struct FatCase
{
    const char* szName;
    std::vector<std::string> sources; ///< made in the FAT folder before the run
    const char* szArgs;               ///< the FAT folder is fat/
    int nExit;
    std::string strErr;
    std::vector<std::string> after; ///< every file in the FAT folder and sub/ after the run
};

void PrintTo(const FatCase& c, std::ostream* pOut)
{
    *pOut << c.szName;
}

const std::string kUsage = "\nRun with --help for more information.\n";

const FatCase kFatCases[] = {
    {"CaseAlone",
     {"film.srt", "FILM.sub"},
     "fat/film.srt fat/FILM.sub",
     2,
     "quorvane-cli: nothing converted: the inputs fat/film.srt and fat/FILM.sub would both write "
     "fat/FILM.txt" +
         kUsage,
     {"FILM.sub", "film.srt", "sub"}},
    {"ChosenExtension",
     {"a.srt", "A.txt"},
     "--extension sub fat/a.srt fat/A.txt",
     2,
     "quorvane-cli: nothing converted: the inputs fat/a.srt and fat/A.txt would both write "
     "fat/A.sub" +
         kUsage,
     {"A.txt", "a.srt", "sub"}},
    // the second pair is at fault, and is named
    {"AmongOthers",
     {"a.srt", "b.srt", "B.sub"},
     "fat/a.srt fat/b.srt fat/B.sub",
     2,
     "quorvane-cli: nothing converted: the inputs fat/b.srt and fat/B.sub would both write "
     "fat/B.txt" +
         kUsage,
     {"B.sub", "a.srt", "b.srt", "sub"}},
    {"OtherFolders",
     {"film.srt", "sub/FILM.srt"},
     "fat/film.srt fat/sub/FILM.srt",
     0,
     "",
     {"film.srt", "film.txt", "sub", "sub/FILM.srt", "sub/FILM.txt"}},
    {"OtherNames",
     {"film.srt", "FILM2.srt"},
     "fat/film.srt fat/FILM2.srt",
     0,
     "",
     {"FILM2.srt", "FILM2.txt", "film.srt", "film.txt", "sub"}},
};

class CliFatTest : public ::testing::TestWithParam<FatCase>
{
};

TEST_P(CliFatTest, OutputsTheDiskTakesAsOneAreRefused)
{
    CTempDir dir;
    CFatFolder fat(dir.Path());
    if (!CFatFolder::HasFuse())
        GTEST_SKIP() << CFatFolder::kNoFuse;
    ASSERT_TRUE(fat.Mounted()) << "fusefat did not mount a FAT image (dosfstools, fusefat)";
    fs::create_directory(fat.Path() / "sub");
    for (const std::string& name : GetParam().sources)
        WriteBytes(fat.Path() / name, kSource);

    const CliResult result = RunCli(dir, GetParam().szArgs);

    EXPECT_EQ(result.nExit, GetParam().nExit);
    EXPECT_EQ(result.strErr, GetParam().strErr);
    std::vector<std::string> after;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fat.Path()))
        after.push_back(fs::relative(entry.path(), fat.Path()).string());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Batches, CliFatTest, ::testing::ValuesIn(kFatCases),
                         [](const auto& info) { return std::string(info.param.szName); });
} // namespace
