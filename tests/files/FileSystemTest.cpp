// The file layer on its own: descriptors closed on exec, and a replacement that is either put in
// place whole or leaves no trace.

#include "PosixDisk.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include <fcntl.h>

namespace
{
using testfiles::CTempDir;
using testfiles::ReadBytes;
using testfiles::WriteBytes;
namespace fs = std::filesystem;

std::set<int> OpenDescriptors()
{
    std::set<int> fds;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd"))
        fds.insert(std::stoi(entry.path().filename().string()));
    return fds;
}

/// The descriptors opened since before, each with whether it is closed on exec.
std::vector<bool> NewDescriptorsCloseOnExec(const std::set<int>& before)
{
    std::vector<bool> flags;
    for (const int nFd : OpenDescriptors())
        if (!before.contains(nFd))
            flags.push_back((fcntl(nFd, F_GETFD) & FD_CLOEXEC) != 0);
    return flags;
}

TEST(FileSystem, EveryDescriptorIsClosedOnExec)
{
    CTempDir dir;
    WriteBytes(dir / "in.srt", "text");
    WriteBytes(dir / "old.txt", "old");
    const std::set<int> before = OpenDescriptors();

    CPosixDisk disk;
    const DiskOpening<CDiskReader> reader =
        disk.OpenRead((dir / "in.srt").string(), FileKinds::regularOnly);
    const DiskOpening<CDiskWriter> fresh =
        disk.StartReplacement((dir / "new.txt").string(), FileKinds::regularOnly);
    const DiskOpening<CDiskWriter> existing =
        disk.StartReplacement((dir / "old.txt").string(), FileKinds::regularOnly);
    ASSERT_TRUE(reader.pFile && fresh.pFile && existing.pFile);

    // The three files, and the folders the replacements work in.
    const std::vector<bool> flags = NewDescriptorsCloseOnExec(before);
    EXPECT_GE(flags.size(), 3U);
    EXPECT_EQ(std::count(flags.begin(), flags.end(), false), 0);
}

// Destroyed before its commit, a replacement leaves the old file, the link and the folder as they
// were; committed, it puts the whole content in place.
TEST(FileSystem, ReplacementIsWholeOrNothing)
{
    CPosixDisk disk;
    CTempDir dir;
    fs::create_directory(dir / "real");
    WriteBytes(dir / "real" / "old.txt", "old");
    fs::create_symlink("real/old.txt", dir / "link.txt");
    const struct
    {
        const char* szPath;
        const char* szReadBack;
        const char* szBefore; // null: no file before
    } cases[] = {
        {"new.txt", "new.txt", nullptr},
        {"real/old.txt", "real/old.txt", "old"},
        {"link.txt", "real/old.txt", "old"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szPath);
        {
            const DiskOpening<CDiskWriter> replacement =
                disk.StartReplacement((dir / c.szPath).string(), FileKinds::regularOnly);
            ASSERT_TRUE(replacement.pFile);
            ASSERT_TRUE(replacement.pFile->Write("half", 4));
        }
        if (c.szBefore == nullptr)
            EXPECT_FALSE(fs::exists(dir / c.szReadBack));
        else
            EXPECT_EQ(ReadBytes(dir / c.szReadBack), c.szBefore);

        const DiskOpening<CDiskWriter> replacement =
            disk.StartReplacement((dir / c.szPath).string(), FileKinds::regularOnly);
        ASSERT_TRUE(replacement.pFile);
        ASSERT_TRUE(replacement.pFile->Write("whole", 5));
        ASSERT_TRUE(replacement.pFile->Commit());
        EXPECT_EQ(ReadBytes(dir / c.szReadBack), "whole");
        WriteBytes(dir / "real" / "old.txt", "old");
        fs::remove(dir / "new.txt");
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "link.txt")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 1);
}
} // namespace
