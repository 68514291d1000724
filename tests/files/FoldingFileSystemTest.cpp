// A file system that folds names and numbers its files afresh at each mount (FAT, through FUSE):
// which new names it takes as one, and the temporaries a killed run left there, found again
// after a remount.

#include "Descriptor.h"
#include "FatFolder.h"
#include "NameFolding.h"
#include "PosixDisk.h"
#include "TemporaryCleanup.h"
#include "TemporaryFiles.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace
{
using testfiles::CTempDir;
using testfiles::ReadBytes;
using testfiles::WriteBytes;
namespace fs = std::filesystem;

/// The names in folder, sorted.
std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/// Skips a test where the machine has no FUSE; where it has, a FAT folder that does not mount
/// fails it.
#define MOUNT_FAT_OR_SKIP(fat)                                                                     \
    if (!CFatFolder::HasFuse())                                                                    \
        GTEST_SKIP() << CFatFolder::kNoFuse;                                                       \
    ASSERT_TRUE((fat).Mounted()) << "fusefat did not mount a FAT image (dosfstools, fusefat)"

struct FoldCase
{
    const char* szName;
    std::vector<std::string> names;
    std::vector<std::size_t> onFat;   ///< for each name, the first name FAT takes as the same
    std::vector<std::size_t> onLinux; ///< and a folder of Linux's own file systems
};

const FoldCase kFoldCases[] = {
    {"CaseAlone", {"film.txt", "FILM.txt"}, {0, 0}, {0, 1}},
    {"Spaces", {"Long Name.txt", "long NAME.TXT"}, {0, 0}, {0, 1}},
    {"SameName", {"a.txt", "a.txt"}, {0, 0}, {0, 0}},
    {"Distinct", {"a.txt", "b.txt", "a.sub"}, {0, 1, 2}, {0, 1, 2}},
    // the first of a kind is named, wherever the others stand
    {"ThreeOfAKind", {"x.txt", "b.txt", "X.TXT", "x.TXT"}, {0, 1, 0, 0}, {0, 1, 2, 3}},
    {"TwoPairs", {"p.txt", "q.txt", "Q.txt", "P.txt"}, {0, 1, 1, 0}, {0, 1, 2, 3}},
};

void PrintTo(const FoldCase& c, std::ostream* pOut)
{
    *pOut << c.szName;
}

class NameFoldingTest : public ::testing::TestWithParam<FoldCase>
{
protected:
    /// The probe's answer for the case's names in folder, which must be left as it was.
    static std::vector<std::size_t> FirstOfSameNameIn(const fs::path& folder)
    {
        const std::vector<std::string> before = Entries(folder);
        const CFileDescriptor folderFd = OpenAt(AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY);
        std::vector<std::size_t> first = ::FirstOfSameNameIn(folderFd.Get(), GetParam().names);
        EXPECT_EQ(Entries(folder), before);
        return first;
    }

    CTempDir m_dir;
};

TEST_P(NameFoldingTest, FatFoldsCase)
{
    CFatFolder fat(m_dir.Path());
    MOUNT_FAT_OR_SKIP(fat);
    WriteBytes(fat.Path() / "kept.txt", "kept");
    EXPECT_EQ(FirstOfSameNameIn(fat.Path()), GetParam().onFat);
}

TEST_P(NameFoldingTest, LinuxFolderTellsCaseApart)
{
    WriteBytes(m_dir / "kept.txt", "kept");
    EXPECT_EQ(FirstOfSameNameIn(m_dir.Path()), GetParam().onLinux);
}

// Through the disk, by paths in different folders: only names in one folder are compared.
TEST_P(NameFoldingTest, DiskComparesNamesWithinEachFolder)
{
    CFatFolder fat(m_dir.Path());
    MOUNT_FAT_OR_SKIP(fat);
    fs::create_directory(fat.Path() / "sub");
    std::vector<std::string> paths;
    for (const std::string& name : GetParam().names)
        for (const char* szFolder : {"", "sub/"})
            paths.push_back((fat.Path() / (szFolder + name)).string());
    std::vector<std::size_t> expected;
    for (const std::size_t first : GetParam().onFat)
        for (const std::size_t nFolder : {0U, 1U})
            expected.push_back(2 * first + nFolder);
    EXPECT_EQ(SystemDisk().FirstOfSameName(paths), expected);
}

INSTANTIATE_TEST_SUITE_P(Names, NameFoldingTest, ::testing::ValuesIn(kFoldCases),
                         [](const auto& info) { return std::string(info.param.szName); });

// What a killed run leaves on a disk taken away and brought back: its temporary, named and
// marked, holding part of an output. The next run there removes it, and leaves a file of the
// user's that is merely named like one, and one a live writer holds.
TEST(FatCleanup, TemporaryOfAKilledRunIsRemovedAfterARemount)
{
    CTempDir dir;
    CFatFolder fat(dir.Path());
    MOUNT_FAT_OR_SKIP(fat);
    std::string strLeft;
    {
        const CFileDescriptor folder = OpenAt(AT_FDCWD, fat.Path().c_str(), O_PATH | O_DIRECTORY);
        const TemporaryFile left = CreateNamedTemporary(folder.Get(), 0600);
        ASSERT_TRUE(left.fd.IsOpen()) << left.error;
        ASSERT_EQ(::write(left.fd.Get(), "1\n00:00", 7), 7);
        strLeft = left.name;
    }
    const std::string strUsers = CleanupTemporaryName(1, 2, 3);
    WriteBytes(fat.Path() / strUsers, "mine");
    ASSERT_TRUE(fat.Remount());
    std::vector<std::string> planted{strLeft, strUsers};
    std::sort(planted.begin(), planted.end());
    ASSERT_EQ(Entries(fat.Path()), planted);

    const CFileDescriptor folder = OpenAt(AT_FDCWD, fat.Path().c_str(), O_PATH | O_DIRECTORY);
    const TemporaryFile live = CreateNamedTemporary(folder.Get(), 0600);
    ASSERT_TRUE(live.fd.IsOpen()) << live.error;
    RemoveStaleTemporaries(folder.Get());

    std::vector<std::string> expected{strUsers, live.name};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(fat.Path()), expected);
    EXPECT_EQ(ReadBytes(fat.Path() / strUsers), "mine");
}
} // namespace
