// The replacement of a file where others may write too: links followed only as the kernel's rule
// for protected links allows, temporary files that are surely ours, long names, and a file
// written in place that keeps its old content when the new one cannot be written whole; and many
// replacements put in place together, a group at a time, each folder cleaned once.

#include "FileProtection.h"
#include "PosixDisk.h"
#include "ProcessSetup.h"
#include "TemporaryCleanup.h"
#include "TemporaryFiles.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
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

constexpr uid_t kOther = 4242; // a user that is neither root nor the folder's owner
constexpr uid_t kNobody = 65534;

/// Replaces the file at path with bytes; the system's error number, or 0.
int Replace(const fs::path& path, const std::string& bytes, CReplacementBatch* pBatch = nullptr,
            CDisk& disk = SystemDisk(), FileKinds eKinds = FileKinds::regularOnly)
{
    const DiskOpening<CDiskWriter> replacement =
        disk.StartReplacement(path.string(), eKinds, pBatch);
    if (replacement.pFile == nullptr)
        return replacement.nError;
    if (replacement.pFile->Write(bytes.data(), bytes.size()))
        replacement.pFile->Commit();
    return replacement.pFile->Error();
}

struct LinkCase
{
    const char* szName;
    fs::perms folderMode;
    uid_t folderOwner; ///< 0 here stands for the running user
    uid_t linkOwner;   ///< likewise
    int nError;        ///< 0: written through the link
};

// The kernel's rule, whatever the machine's setting: in a sticky folder that anyone may write, a
// link is followed only when it is the folder owner's or this user's.
TEST(Replacement, FollowsLinksOnlyAsTheKernelsRuleAllows)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give links to other users";
    const fs::perms shared = fs::perms::all | fs::perms::sticky_bit;
    const LinkCase cases[] = {
        {"another user's link in a shared sticky folder", shared, 0, kOther, EACCES},
        {"own link in a shared sticky folder", shared, 0, 0, 0},
        {"the folder owner's link", shared, kOther, kOther, 0},
        {"another user's link in a shared folder without the sticky bit", fs::perms::all, 0, kOther,
         0},
        {"another user's link in a sticky folder closed to others",
         fs::perms::owner_all | fs::perms::group_all | fs::perms::sticky_bit, 0, kOther, 0},
    };
    for (const LinkCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        CTempDir dir;
        WriteBytes(dir / "secret.conf", "secret");
        fs::create_directory(dir / "shared");
        const fs::path link = dir / "shared" / "film.txt";
        fs::create_symlink(dir / "secret.conf", link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        ASSERT_EQ(::chown((dir / "shared").c_str(), c.folderOwner, c.folderOwner), 0);
        fs::permissions(dir / "shared", c.folderMode);

        EXPECT_EQ(Replace(link, "film"), c.nError);
        EXPECT_EQ(ReadBytes(dir / "secret.conf"), c.nError == 0 ? "film" : "secret");
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "shared"), fs::directory_iterator()),
                  1);
    }
}

std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

enum class Planted
{
    regularFile,
    fifo,
};

struct PlantedFileCase
{
    const char* szName;
    Planted eKind;
    FileKinds eKinds; ///< what the writer accepts
    fs::perms folderMode;
    uid_t folderOwner; ///< 0 here stands for the running user
    uid_t fileOwner;   ///< likewise
    int nError;        ///< 0: written
};

void PrintTo(const PlantedFileCase& c, std::ostream* pStream)
{
    *pStream << c.szName;
}

constexpr fs::perms kShared = fs::perms::all | fs::perms::sticky_bit;
constexpr fs::perms kGroupShared =
    fs::perms::owner_all | fs::perms::group_all | fs::perms::sticky_bit;

const PlantedFileCase kPlantedFileCases[] = {
    {"another user's file in a shared sticky folder", Planted::regularFile, FileKinds::regularOnly,
     kShared, 0, kOther, EACCES},
    {"another user's file, any kind of file accepted", Planted::regularFile, FileKinds::any,
     kShared, 0, kOther, EACCES},
    {"another user's FIFO in a shared sticky folder", Planted::fifo, FileKinds::any, kShared, 0,
     kOther, EACCES},
    {"another user's FIFO, regular files alone accepted", Planted::fifo, FileKinds::regularOnly,
     kShared, 0, kOther, EACCES},
    {"another user's file in a sticky folder its group may write", Planted::regularFile,
     FileKinds::regularOnly, kGroupShared, 0, kOther, EACCES},
    {"another user's FIFO in a sticky folder its group may write", Planted::fifo, FileKinds::any,
     kGroupShared, 0, kOther, EACCES},
    {"own file in a shared sticky folder", Planted::regularFile, FileKinds::regularOnly, kShared, 0,
     0, 0},
    {"own FIFO in a shared sticky folder", Planted::fifo, FileKinds::any, kShared, 0, 0, 0},
    {"the folder owner's file", Planted::regularFile, FileKinds::regularOnly, kShared, kOther,
     kOther, 0},
    {"the folder owner's FIFO", Planted::fifo, FileKinds::any, kShared, kOther, kOther, 0},
    {"another user's file in a shared folder without the sticky bit", Planted::regularFile,
     FileKinds::regularOnly, fs::perms::all, 0, kOther, 0},
    {"another user's file in a sticky folder closed to others and its group", Planted::regularFile,
     FileKinds::regularOnly,
     fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
         fs::perms::others_exec | fs::perms::sticky_bit,
     0, kOther, 0},
};

/// Each case at each level of fs.protected_regular and fs.protected_fifos.
class PlantedFile : public ::testing::TestWithParam<std::tuple<PlantedFileCase, int>>
{
};

// The kernel's rule for files in sticky folders at its strictest, whatever the machine's setting:
// a regular file or FIFO that another user put where others or the folder's group may write is
// neither replaced nor written into, for root too; the user's own and the folder owner's are,
// keeping their owner and mode.
TEST_P(PlantedFile, IsWrittenOnlyWhenTheKernelsStrictestRuleAllows)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to other users";
    const auto& [c, nLevel] = GetParam();
    const testfiles::CFileProtectionLevel level(nLevel);
    if (!level.Failure().empty())
        GTEST_SKIP() << level.Failure();
    CTempDir dir;
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    const fs::path film = shared / "film.txt";
    CFileDescriptor reader;
    if (c.eKind == Planted::fifo)
    {
        ASSERT_EQ(::mkfifo(film.c_str(), 0666), 0);
        // Held open, so that a writer that gets through neither waits nor loses what it writes.
        reader = OpenAt(AT_FDCWD, film.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_TRUE(reader.IsOpen());
    }
    else
    {
        WriteBytes(film, "theirs");
    }
    ASSERT_EQ(::chmod(film.c_str(), 0666), 0);
    ASSERT_EQ(::chown(film.c_str(), c.fileOwner, c.fileOwner), 0);
    ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
    fs::permissions(shared, c.folderMode);

    EXPECT_EQ(Replace(film, "film", nullptr, SystemDisk(), c.eKinds), c.nError);
    if (c.eKind == Planted::fifo)
    {
        EXPECT_EQ(testfiles::ReadAvailable(reader.Get()), c.nError == 0 ? "film" : "");
    }
    else
    {
        EXPECT_EQ(ReadBytes(film), c.nError == 0 ? "film" : "theirs");
    }
    struct stat st
    {
    };
    ASSERT_EQ(::lstat(film.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.fileOwner);
    EXPECT_EQ(st.st_mode & 07777, 0666U);
    EXPECT_EQ(S_ISFIFO(st.st_mode), c.eKind == Planted::fifo);
    EXPECT_EQ(Names(shared), std::set<std::string>{"film.txt"});
}

INSTANTIATE_TEST_SUITE_P(AtEachProtection, PlantedFile,
                         ::testing::Combine(::testing::ValuesIn(kPlantedFileCases),
                                            ::testing::Values(0, 2)));

// A name as long as the system allows: the temporary file's name does not grow with it.
TEST(Replacement, WritesNamesOfTheLongestLength)
{
    CTempDir dir;
    const std::string name = std::string(251, 'n') + ".txt";
    for (const char* szContent : {"new", "replaced"})
    {
        SCOPED_TRACE(szContent);
        EXPECT_EQ(Replace(dir / name, szContent), 0);
        EXPECT_EQ(ReadBytes(dir / name), szContent);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

/// Makes a named temporary file in folder as a replacement does (at its commit, or at once where
/// files cannot be made unnamed: bNamed); it is live while holder stays open, abandoned once
/// holder is closed. Its name.
std::string MakeTemporary(const fs::path& folder, CFileDescriptor& holder, bool bNamed = false)
{
    const CFileDescriptor folderFd = OpenAt(AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY);
    TemporaryFile temporary =
        bNamed ? CreateNamedTemporary(folderFd.Get(), 0600) : CreateTemporary(folderFd.Get(), 0600);
    EXPECT_TRUE(temporary.fd.IsOpen()) << temporary.error;
    if (temporary.name.empty())
    {
        EXPECT_EQ(NameTemporary(folderFd.Get(), temporary), 0);
    }
    EXPECT_EQ(::write(temporary.fd.Get(), "half", 4), 4);
    holder = std::move(temporary.fd);
    return temporary.name;
}

// The next replacement in a folder removes what a killed one left there, and nothing else: not a
// live writer's temporary file, not a file that is only named like one.
TEST(Replacement, CleanupRemovesOnlyAbandonedTemporaries)
{
    CTempDir dir;
    const std::set<std::string> users = {
        "out.txt.0123456789ab.tmp",       // the pattern of earlier versions
        ".quorvane-0123456789abcdef.tmp", // the form of a temporary without its mark
        ".quorvane-0123456789abcdef.new", // the form of a temporary still being made
        CreatedTemporaryName(7),          // and its marked name, but the file holds something
    };
    for (const std::string& name : users)
        WriteBytes(dir / name, "mine");
    // Still being made, as a kill leaves it (empty, unlocked), and as a live writer holds it.
    const std::string abandonedMade = CreatedTemporaryName(8);
    WriteBytes(dir / abandonedMade, "");
    const std::string liveMade = CreatedTemporaryName(9);
    const CFileDescriptor liveMadeFd =
        OpenAt(AT_FDCWD, (dir / liveMade).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_EQ(::flock(liveMadeFd.Get(), LOCK_EX | LOCK_NB), 0);
    // Folders of a check of names: one a kill left with its empty files, one a live check holds,
    // and a user's folder of that name that holds something.
    const std::string abandonedProbe = CreatedTemporaryName(10);
    fs::create_directory(dir / abandonedProbe);
    WriteBytes(dir / abandonedProbe / "film.txt", "");
    WriteBytes(dir / abandonedProbe / "film.sub", "");
    const CFileDescriptor folderFd = OpenAt(AT_FDCWD, dir.Path().c_str(), O_PATH | O_DIRECTORY);
    const TemporaryFile liveProbe = CreateProbeFolder(folderFd.Get());
    ASSERT_TRUE(liveProbe.fd.IsOpen()) << liveProbe.error;
    const std::string usersFolder = CreatedTemporaryName(11);
    fs::create_directory(dir / usersFolder);
    WriteBytes(dir / usersFolder / "notes.txt", "mine");
    CFileDescriptor holder;
    const std::string abandoned = MakeTemporary(dir.Path(), holder);
    holder.Close();
    const std::string abandonedNamed = MakeTemporary(dir.Path(), holder, true);
    holder.Close();
    CFileDescriptor live;
    const std::string liveName = MakeTemporary(dir.Path(), live);
    CFileDescriptor liveNamed;
    const std::string liveNamedName = MakeTemporary(dir.Path(), liveNamed, true);
    // A copy of an abandoned temporary under its name is a file of its own.
    const std::string copied = MakeTemporary(dir.Path(), holder);
    holder.Close();
    fs::copy_file(dir / copied, dir / "copy");
    fs::rename(dir / "copy", dir / copied);
    ASSERT_EQ(Names(dir.Path()).size(), users.size() + 10);
    ASSERT_TRUE(fs::exists(dir / abandoned) && fs::exists(dir / abandonedNamed) &&
                fs::exists(dir / abandonedMade) && fs::exists(dir / abandonedProbe));

    EXPECT_EQ(Replace(dir / "out.txt", "converted"), 0);
    std::set<std::string> expected = users;
    expected.insert(
        {"out.txt", liveName, liveNamedName, copied, liveMade, liveProbe.name, usersFolder});
    EXPECT_EQ(ReadBytes(dir / usersFolder / "notes.txt"), "mine");
    EXPECT_EQ(Names(dir.Path()), expected);
}

/// Runs work in a child process with a file-size limit, as the unprivileged user nobody when this
/// process is root (so that a folder of root's refuses it new files); its exit code, 125 when it
/// could not become nobody, -1 when it did not exit.
int RunLimited(rlim_t fileLimit, const std::function<int()>& work)
{
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(125);
        ReportOversizedWrites();
        const rlimit limit{fileLimit, fileLimit};
        if (fileLimit != RLIM_INFINITY && ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(126);
        ::_exit(work());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

struct InPlaceCase
{
    const char* szName;
    rlim_t nFileLimit;
    std::size_t nNewSize;
    int nError;
    bool bReplaced;
};

// A file whose folder refuses new files is written in place; a new content that cannot be written
// whole (here a file-size limit, for a full disk in small) leaves the old one as it was.
TEST(Replacement, InPlaceKeepsTheOldContentUnlessTheNewOneFitsWhole)
{
    const std::string old = "the old content, longer than the shorter new one\n";
    const InPlaceCase cases[] = {
        {"shorter", RLIM_INFINITY, 10, 0, true},
        {"longer", RLIM_INFINITY, 100000, 0, true},
        {"beyond the file-size limit", 64, 100, EFBIG, false},
    };
    for (const InPlaceCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        CTempDir dir;
        const fs::path file = dir / "out.txt";
        WriteBytes(file, old);
        if (::geteuid() == 0)
            ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
        else
            fs::permissions(dir.Path(), fs::perms(0555));
        const std::string content(c.nNewSize, 'n');

        const int exitCode = RunLimited(c.nFileLimit, [&] { return Replace(file, content); });
        fs::permissions(dir.Path(), fs::perms(0755));
        if (exitCode == 125)
            GTEST_SKIP() << "this process cannot become an unprivileged user";
        EXPECT_EQ(exitCode, c.nError);
        EXPECT_EQ(ReadBytes(file), c.bReplaced ? content : old);
        EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"out.txt"});
    }
}

/// Replaces the file at path with bytes through batch; the system's error number of the
/// replacement itself (what the batch reports comes later).
int ReplaceInBatch(CReplacementBatch& batch, const fs::path& path, const std::string& bytes,
                   CDisk& disk = SystemDisk())
{
    return Replace(path, bytes, &batch, disk);
}

/// Plants an abandoned temporary file in folder, as a killed run leaves it; its name.
std::string PlantAbandoned(const fs::path& folder)
{
    CFileDescriptor holder;
    return MakeTemporary(folder, holder);
}

// One look for stale temporaries per folder and batch, however the folder is reached: what a run
// killed midway left is gone after the first output, and what appears later stays for the next
// batch, which looks again.
TEST(ReplacementBatch, CleansEachFolderOnce)
{
    CTempDir dir;
    fs::create_directory(dir / "a");
    fs::create_directory(dir / "b");
    fs::create_directory_symlink("a", dir / "linked");
    const std::string first = PlantAbandoned(dir / "a");
    std::string later;
    {
        const std::unique_ptr<CReplacementBatch> pBatch = SystemDisk().StartBatch(
            [](const std::string&, int, CReplacementBatch::Failure) { ADD_FAILURE(); });
        CReplacementBatch& batch = *pBatch;
        EXPECT_EQ(ReplaceInBatch(batch, dir / "a" / "1.txt", "one"), 0);
        EXPECT_EQ(Names(dir / "a"), std::set<std::string>{}); // 1.txt waits for its group
        later = PlantAbandoned(dir / "a");
        const std::string other = PlantAbandoned(dir / "b");
        EXPECT_EQ(ReplaceInBatch(batch, dir / "a" / "2.txt", "two"), 0);
        EXPECT_EQ(ReplaceInBatch(batch, dir / "linked" / "3.txt", "three"), 0);
        EXPECT_EQ(ReplaceInBatch(batch, dir / "b" / "4.txt", "four"), 0);
        batch.Commit();
        EXPECT_EQ(Names(dir / "a"), (std::set<std::string>{"1.txt", "2.txt", "3.txt", later}));
        EXPECT_EQ(Names(dir / "b"), std::set<std::string>{"4.txt"});
    }
    const std::unique_ptr<CReplacementBatch> pNext = SystemDisk().StartBatch(
        [](const std::string&, int, CReplacementBatch::Failure) { ADD_FAILURE(); });
    CReplacementBatch& next = *pNext;
    EXPECT_EQ(ReplaceInBatch(next, dir / "a" / "1.txt", "again"), 0);
    next.Commit();
    EXPECT_EQ(Names(dir / "a"), (std::set<std::string>{"1.txt", "2.txt", "3.txt"}));
    EXPECT_EQ(ReadBytes(dir / "a" / "1.txt"), "again");
}

struct GroupFaultCase
{
    const char* szName;
    std::size_t nGroupSize;
    int nFailingFlush;       ///< the call of the file flush that fails (from 1); 0: none
    int nFailingRename;      ///< likewise for the rename
    int nFailingFolderFlush; ///< likewise for the folder flush
    const char* szReplaced;  ///< per output: n holds the new content, o the old one
    const char* szReported;  ///< per output: o when its failure was reported as keeping the old
                             ///< content, n as holding the new one unconfirmed
    int nFolderFlushes;      ///< one per group that put anything in the one folder
};

/// The system's disk whose calls at a group's commit fail with EIO where told (the nth call of
/// each kind, from 1; 0: none), counting the calls.
class CFailingCommitDisk : public CPosixDisk
{
public:
    CFailingCommitDisk(int nFailingFlush, int nFailingRename, int nFailingFolderFlush)
        : m_nFailingFlush(nFailingFlush), m_nFailingRename(nFailingRename),
          m_nFailingFolderFlush(nFailingFolderFlush)
    {
    }

    int FlushFile(int fd) override
    {
        return ++m_nFlushes == m_nFailingFlush ? EIO : CPosixDisk::FlushFile(fd);
    }
    int RenameInFolder(int folderFd, const char* from, const char* to) override
    {
        return ++m_nRenames == m_nFailingRename ? EIO
                                                : CPosixDisk::RenameInFolder(folderFd, from, to);
    }
    int FlushFolder(int folderFd) override
    {
        return ++m_nFolderFlushes == m_nFailingFolderFlush ? EIO
                                                           : CPosixDisk::FlushFolder(folderFd);
    }

    int m_nFolderFlushes = 0;

private:
    int m_nFailingFlush;
    int m_nFailingRename;
    int m_nFailingFolderFlush;
    int m_nFlushes = 0;
    int m_nRenames = 0;
};

// A failed flush of a group's data keeps every output of the group old, and each is reported; a
// failed rename keeps its own output old; a folder that cannot be flushed is reported for the
// outputs put in it, as holding their new content unconfirmed. Nothing is renamed before the
// commit.
TEST(ReplacementBatch, FailureAtTheCommitOfAGroupIsReportedForEachOutputOfIt)
{
    const GroupFaultCase cases[] = {
        {"nothing fails", 4, 0, 0, 0, "nnnn", "....", 1},
        {"nothing fails, in groups of two", 2, 0, 0, 0, "nnnn", "....", 2},
        {"a flush of the only group", 4, 2, 0, 0, "oooo", "oooo", 0},
        {"a flush of the second group", 2, 3, 0, 0, "nnoo", "..oo", 1},
        {"a rename", 4, 0, 2, 0, "nonn", ".o..", 1},
        {"the flush of the folder", 4, 0, 0, 1, "nnnn", "nnnn", 1},
        {"the flush of the second group's folder", 2, 0, 0, 2, "nnnn", "..nn", 2},
        {"a rename, then the flush of the folder", 4, 0, 3, 1, "nnon", "nnon", 1},
    };
    for (const GroupFaultCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        CTempDir dir;
        const std::vector<std::string> names = {"1.txt", "2.txt", "3.txt", "4.txt"};
        for (const std::string& name : names)
            WriteBytes(dir / name, "old " + name);
        CFailingCommitDisk disk(c.nFailingFlush, c.nFailingRename, c.nFailingFolderFlush);
        std::vector<std::tuple<std::string, int, CReplacementBatch::Failure>> reports;
        const std::unique_ptr<CReplacementBatch> pBatch = disk.StartBatch(
            [&](const std::string& path, int error, CReplacementBatch::Failure failure)
            { reports.emplace_back(fs::path(path).filename(), error, failure); },
            c.nGroupSize);
        CReplacementBatch& batch = *pBatch;

        for (std::size_t i = 0; i < names.size(); ++i)
        {
            EXPECT_EQ(ReplaceInBatch(batch, dir / names[i], "new " + names[i], disk), 0);
            if (i + 1 < c.nGroupSize)
            {
                EXPECT_EQ(ReadBytes(dir / names[i]), "old " + names[i]);
            }
        }
        batch.Commit();

        std::vector<std::tuple<std::string, int, CReplacementBatch::Failure>> expectedReports;
        for (std::size_t i = 0; i < names.size(); ++i)
        {
            SCOPED_TRACE(names[i]);
            EXPECT_EQ(ReadBytes(dir / names[i]),
                      (c.szReplaced[i] == 'n' ? "new " : "old ") + names[i]);
            if (c.szReported[i] != '.')
                expectedReports.emplace_back(names[i], EIO,
                                             c.szReported[i] == 'n'
                                                 ? CReplacementBatch::Failure::newUnconfirmed
                                                 : CReplacementBatch::Failure::oldKept);
        }
        EXPECT_EQ(reports, expectedReports);
        EXPECT_EQ(Names(dir.Path()), std::set<std::string>(names.begin(), names.end()));
        EXPECT_EQ(disk.m_nFolderFlushes, c.nFolderFlushes);
    }
}

struct SingleFaultCase
{
    const char* szName;
    int nFailingFlush;
    int nFailingRename;
    int nFailingFolderFlush;
    bool bCommitted; ///< what the commit returned
    int nError;      ///< the replacement's error afterwards
    const char* szContent;
};

void PrintTo(const SingleFaultCase& c, std::ostream* pStream)
{
    *pStream << c.szName;
}

const SingleFaultCase kSingleFaultCases[] = {
    {"nothing fails", 0, 0, 0, true, 0, "new"},
    {"the flush of the content", 1, 0, 0, false, EIO, "old"},
    {"the rename", 0, 1, 0, false, EIO, "old"},
    {"the flush of the folder", 0, 0, 1, true, EIO, "new"},
};

class SingleReplacement : public ::testing::TestWithParam<SingleFaultCase>
{
};

// A replacement of its own (the window's output, the settings file) commits as a group of one:
// the commit fails, keeping the old content, until the rename; a folder the disk does not confirm
// afterwards leaves the new content in place, committed, with the error told.
TEST_P(SingleReplacement, TellsWhetherTheNewContentIsInPlace)
{
    const SingleFaultCase& c = GetParam();
    CTempDir dir;
    WriteBytes(dir / "out.txt", "old");
    CFailingCommitDisk disk(c.nFailingFlush, c.nFailingRename, c.nFailingFolderFlush);

    const DiskOpening<CDiskWriter> replacement =
        disk.StartReplacement((dir / "out.txt").string(), FileKinds::regularOnly);
    ASSERT_NE(replacement.pFile, nullptr) << replacement.nError;
    ASSERT_TRUE(replacement.pFile->Write("new", 3));

    EXPECT_EQ(replacement.pFile->Commit(), c.bCommitted);
    EXPECT_EQ(replacement.pFile->Error(), c.nError);
    EXPECT_EQ(ReadBytes(dir / "out.txt"), c.szContent);
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"out.txt"});
}

INSTANTIATE_TEST_SUITE_P(Faults, SingleReplacement, ::testing::ValuesIn(kSingleFaultCases));
} // namespace
