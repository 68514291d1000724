// The one rule for files that must be regular: what is opened, what is refused without an open,
// and a descriptor that is closed exactly once.

#include "RegularFile.h"
#include "Descriptor.h"
#include "PosixDisk.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

namespace
{
using testfiles::CTempDir;
using testfiles::WriteBytes;
namespace fs = std::filesystem;

bool IsOpenDescriptor(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

// A FIFO without a writer would make a blocking open wait forever; it is refused without one.
TEST(RegularFile, OnlyRegularFilesAreOpened)
{
    CTempDir dir;
    WriteBytes(dir / "file.srt", "12345");
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink("file.srt", dir / "link.srt");
    const struct
    {
        const char* szName;
        bool bRegular;
        int nError;
        bool bNotRegular;
    } cases[] = {
        {"file.srt", true, 0, false},       {"link.srt", true, 0, false},
        {"folder", false, EISDIR, true},    {"fifo", false, EINVAL, true},
        {"/dev/null", false, EINVAL, true}, {"missing", false, ENOENT, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szName);
        const fs::path path = dir / c.szName;
        EXPECT_EQ(CPosixDisk().IsRegularFile(path.string()), c.bRegular);
        const RegularFileOpening opening = OpenRegularFile(AT_FDCWD, path.c_str(), O_RDONLY);
        EXPECT_EQ(opening.fd.IsOpen(), c.bRegular);
        EXPECT_EQ(opening.error, c.nError);
        EXPECT_EQ(opening.notRegular, c.bNotRegular);
        if (c.bRegular)
        {
            EXPECT_EQ(opening.size, 5);
            EXPECT_EQ(::fcntl(opening.fd.Get(), F_GETFL) & O_NONBLOCK, 0);
            EXPECT_NE(::fcntl(opening.fd.Get(), F_GETFD) & FD_CLOEXEC, 0);
        }
    }
}

TEST(FileDescriptor, IsClosedOnceByItsLastOwner)
{
    CFileDescriptor first = OpenAt(AT_FDCWD, "/dev/null", O_RDONLY);
    const int fd = first.Get();
    ASSERT_TRUE(first.IsOpen());

    CFileDescriptor second(std::move(first));
    EXPECT_FALSE(first.IsOpen()); // NOLINT(bugprone-use-after-move): moved-from is empty
    EXPECT_EQ(second.Get(), fd);
    {
        CFileDescriptor third;
        third = std::move(second);
        EXPECT_TRUE(IsOpenDescriptor(fd));
    }
    EXPECT_FALSE(IsOpenDescriptor(fd));
    EXPECT_EQ(second.Close(), 0); // NOLINT(bugprone-use-after-move): nothing left to close
}
} // namespace
