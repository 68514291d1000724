// The settings place on the POSIX disk itself: the folders it makes, the install folder known by
// its identity, and the process's environment.
#include "PosixDisk.h"
#include "SettingsLocation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace
{

// The real file system, in a folder of this test's own.
class PrivateFoldersTest : public testing::Test
{
protected:
    // Each test gets a folder named after itself under gtest's temporary folder. It is emptied
    // first, in case an earlier run left it behind, and removed again in TearDown.
    void SetUp() override
    {
        m_root = fs::path(testing::TempDir()) /
                 ("quorvane_folders_" +
                  std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path m_root;
};

// Both the missing parent folder and the final folder must be made with owner-only permissions,
// giving nothing to group or others.
TEST_F(PrivateFoldersTest, CreatesMissingFoldersForTheOwnerOnly)
{
    const fs::path folder = m_root / "config" / "quorvane";
    ASSERT_TRUE(CPosixDisk().CreatePrivateFolders(folder.string()));
    for (const fs::path& created : {m_root / "config", folder})
    {
        SCOPED_TRACE(created.string());
        ASSERT_TRUE(fs::is_directory(created));
        EXPECT_EQ(fs::status(created).permissions() & fs::perms::all, fs::perms::owner_all);
    }
}

// The root already exists with group read and execute. Making a child folder below it must leave
// the root's permissions unchanged.
TEST_F(PrivateFoldersTest, LeavesAnExistingFolderAsItIs)
{
    fs::permissions(m_root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    ASSERT_TRUE(CPosixDisk().CreatePrivateFolders((m_root / "quorvane").string()));
    EXPECT_EQ(fs::status(m_root).permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// A regular file named config stands where a folder is needed, so making the folders below it must
// fail and not report success.
TEST_F(PrivateFoldersTest, FailsWhereAFileIsInTheWay)
{
    std::ofstream(m_root / "config") << "x";
    EXPECT_FALSE(CPosixDisk().CreatePrivateFolders((m_root / "config" / "quorvane").string()));
}

// MayWriteIn is false for a missing folder and MayWrite is false for a missing file, not only for
// existing ones without permission.
TEST_F(PrivateFoldersTest, SystemAnswersForARealFolder)
{
    CPosixDisk folders;
    EXPECT_TRUE(folders.MayWriteIn(m_root.string()));
    EXPECT_TRUE(folders.Exists(m_root.string()));
    EXPECT_FALSE(folders.Exists((m_root / "missing.ini").string()));
    EXPECT_FALSE(folders.MayWriteIn((m_root / "missing").string()));
    std::ofstream(m_root / "mine.ini") << "x";
    EXPECT_TRUE(folders.MayWrite((m_root / "mine.ini").string()));
    EXPECT_FALSE(folders.MayWrite((m_root / "missing.ini").string()));
}

// The install folder is known by its identity, however the path to it is spelt.
TEST_F(PrivateFoldersTest, SystemKnowsTheInstallFolder)
{
    // "linked" is a relative symlink to bin, and other/../bin reaches bin through a sibling
    // folder. Both must count as the install folder, while a missing folder never does.
    fs::create_directory(m_root / "bin");
    fs::create_directory(m_root / "other");
    fs::create_directory_symlink("bin", m_root / "linked");
    CPosixDisk disk;
    const std::string strInstall = (m_root / "bin").string();
    const auto IsInstallFolder = [&](const fs::path& folder)
    { return IsSameFolder(disk, folder.string(), strInstall); };
    EXPECT_TRUE(IsInstallFolder(m_root / "bin"));
    EXPECT_TRUE(IsInstallFolder(m_root / "linked"));
    EXPECT_TRUE(IsInstallFolder(m_root / "other" / ".." / "bin"));
    EXPECT_FALSE(IsInstallFolder(m_root / "other"));
    EXPECT_FALSE(IsInstallFolder(m_root / "missing"));
}

struct UserCase
{
    const char* pszName;
    const char* pszXdgConfigHome; ///< below the test's folder; nullptr: unset
    const char* pszHome;          ///< below the test's folder
    const char* pszIniPath;       ///< below the test's folder
};

// Each case first removes the xdg and home folders, so the later folder check proves that
// SettingsPathForUser made the folder, with owner-only permissions. An empty XDG_CONFIG_HOME is
// treated like an unset one and falls back to HOME/.config.
TEST_F(PrivateFoldersTest, ProcessEnvironmentDecidesAndTheFolderIsMade)
{
    // An executable in a folder that does not exist: nobody, root included, may write there.
    const std::string strExe = "/no-such-folder-for-quorvane/bin/quorvane";
    const UserCase cases[] = {
        {"XDG set", "xdg", "home", "xdg/quorvane/quorvane.ini"},
        {"XDG empty", "", "home", "home/.config/quorvane/quorvane.ini"},
        {"XDG unset", nullptr, "home", "home/.config/quorvane/quorvane.ini"},
    };
    // The old values are copied into strings before the loop, because later setenv calls may
    // invalidate the pointers getenv returned. The loop uses only EXPECT checks, so the restore
    // after it always runs, and it unsets XDG_CONFIG_HOME again if it was unset before.
    const char* pszOldXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string strOldXdg = pszOldXdg != nullptr ? pszOldXdg : "";
    const std::string strOldHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    for (const UserCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        fs::remove_all(m_root / "xdg");
        fs::remove_all(m_root / "home");
        if (c.pszXdgConfigHome == nullptr)
            unsetenv("XDG_CONFIG_HOME");
        else if (*c.pszXdgConfigHome == '\0')
            setenv("XDG_CONFIG_HOME", "", 1);
        else
            setenv("XDG_CONFIG_HOME", (m_root / c.pszXdgConfigHome).c_str(), 1);
        setenv("HOME", (m_root / c.pszHome).c_str(), 1);

        const fs::path expected = m_root / c.pszIniPath;
        EXPECT_EQ(SettingsPathForUser(strExe), expected.string());
        EXPECT_TRUE(fs::is_directory(expected.parent_path()));
        EXPECT_EQ(fs::status(expected.parent_path()).permissions() & fs::perms::all,
                  fs::perms::owner_all);
    }
    if (pszOldXdg != nullptr)
        setenv("XDG_CONFIG_HOME", strOldXdg.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", strOldHome.c_str(), 1);
}

} // namespace
