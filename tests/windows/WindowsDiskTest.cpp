// The disk of Windows under Wine: names in any script and of any length, replacements that keep
// the old file whole when Windows refuses the new one, the device names, and the cleanup.
#include "WindowsDisk.h"
#include "FileHandle.h"
#include "TemporaryNames.h"
#include "WideText.h"
#include "WindowsTemporaries.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

namespace
{
namespace fs = std::filesystem;
using testfiles::CTempDir;
using testfiles::ReadBytes;
using testfiles::WriteBytes;

std::string Utf8(const fs::path& path)
{
    return Utf8FromUtf16(path.wstring());
}

/// Replaces the file at path with bytes through the disk; the error number, 0 when it worked.
int Replace(CDisk& disk, const std::string& strPath, const std::string& strBytes,
            FileKinds eKinds = FileKinds::regularOnly)
{
    DiskOpening<CDiskWriter> opened = disk.StartReplacement(strPath, eKinds);
    if (opened.pFile == nullptr)
        return opened.nError;
    if (!opened.pFile->Write(strBytes.data(), strBytes.size()) || !opened.pFile->Commit())
        return opened.pFile->Error();
    return 0;
}

std::string ReadThroughDisk(CDisk& disk, const std::string& strPath)
{
    std::string strBytes;
    EXPECT_EQ(disk.ReadWholeFile(strPath, strBytes), FileReadState::Read) << strPath;
    return strBytes;
}

/// The names in the folder, for checking that nothing was left behind.
std::size_t EntryCount(const fs::path& folder)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

/// The temporaries in the folder.
std::size_t TemporaryCount(const fs::path& folder)
{
    std::size_t nCount = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        nCount += entry.path().filename().wstring().starts_with(L".quorvane-") ? 1 : 0;
    return nCount;
}

class WindowsDiskTest : public ::testing::Test
{
protected:
    CTempDir m_dir;
    CDisk& m_disk = SystemDisk();
};

TEST_F(WindowsDiskTest, NamesInAnyScriptAndOfAnyLength)
{
    // Past 260 characters only the \\?\ form reaches the file.
    fs::path deep = m_dir.Path();
    for (int i = 0; i < 6; ++i)
        deep /= std::wstring(50, static_cast<wchar_t>(L'a' + i));
    ASSERT_TRUE(m_disk.CreatePrivateFolders(Utf8(deep)));
    for (const fs::path& path : {m_dir / "Wiedźmin.srt", m_dir / "日本語.srt", deep / "long.srt"})
    {
        const std::string strPath = Utf8(path);
        ASSERT_EQ(Replace(m_disk, strPath, "new\r\n"), 0) << strPath;
        EXPECT_EQ(ReadThroughDisk(m_disk, strPath), "new\r\n");
        EXPECT_TRUE(m_disk.IsRegularFile(strPath));
        EXPECT_EQ(TemporaryCount(path.parent_path()), 0U) << strPath;
        fs::remove(path);
    }
    EXPECT_GT(Utf8(deep / "long.srt").size(), 260U);
    // The folders go too, each by its \\?\ path, which the test's own cleanup cannot use.
    for (fs::path folder = deep; folder != m_dir.Path(); folder = folder.parent_path())
        EXPECT_NE(RemoveDirectoryW((L"\\\\?\\" + folder.wstring()).c_str()), 0);
}

TEST_F(WindowsDiskTest, ReplacementKeepsHiddenAndReadsBack)
{
    const fs::path path = m_dir / "film.txt";
    WriteBytes(path, "old");
    ASSERT_NE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN), 0);
    ASSERT_EQ(Replace(m_disk, Utf8(path), "new"), 0);
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_NE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0U);
    EXPECT_EQ(EntryCount(m_dir.Path()), 1U);
}

TEST_F(WindowsDiskTest, RefusedOutputStaysOldAndWhole)
{
    const fs::path path = m_dir / "film.txt";
    WriteBytes(path, "old content");
    {
        // Held open by someone who shares nothing: the sharing-violation of the system.
        const CFileHandle held = OpenHandle(path.wstring(), GENERIC_READ, 0, OPEN_EXISTING);
        ASSERT_TRUE(held.IsOpen());
        EXPECT_EQ(Replace(m_disk, Utf8(path), "new"), ERROR_SHARING_VIOLATION);
    }
    EXPECT_EQ(ReadBytes(path), "old content");
    ASSERT_NE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY), 0);
    EXPECT_EQ(Replace(m_disk, Utf8(path), "new"), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(m_disk.MayWrite(Utf8(path)));
    EXPECT_EQ(ReadBytes(path), "old content");
    EXPECT_EQ(EntryCount(m_dir.Path()), 1U);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsDiskTest, UncommittedReplacementLeavesNothing)
{
    const fs::path path = m_dir / "film.txt";
    {
        DiskOpening<CDiskWriter> opened = m_disk.StartReplacement(Utf8(path), FileKinds::any);
        ASSERT_NE(opened.pFile, nullptr);
        ASSERT_TRUE(opened.pFile->Write("x", 1));
    }
    EXPECT_EQ(EntryCount(m_dir.Path()), 0U);
}

struct DeviceNameCase
{
    const char* szName;
    const char* szFile; ///< the name as a source and as an output beside an input
};

class WindowsDeviceNames : public WindowsDiskTest,
                           public ::testing::WithParamInterface<DeviceNameCase>
{
};

TEST_P(WindowsDeviceNames, RefusedAsFilesWrittenAloneAsDevices)
{
    const std::string strFile = Utf8(m_dir / GetParam().szFile);
    const DiskOpening<CDiskReader> read = m_disk.OpenRead(strFile, FileKinds::any);
    EXPECT_EQ(read.pFile, nullptr);
    EXPECT_EQ(read.nError, ERROR_INVALID_NAME);
    EXPECT_EQ(m_disk.OpenRead(GetParam().szName, FileKinds::any).nError, ERROR_INVALID_NAME);
    EXPECT_EQ(Replace(m_disk, strFile, "x", FileKinds::any), ERROR_INVALID_NAME);
    EXPECT_FALSE(m_disk.Exists(strFile));
    // The device name alone, as -o gives it: the device itself, written as it is; never a
    // regular file.
    EXPECT_EQ(Replace(m_disk, GetParam().szName, "x", FileKinds::regularOnly), ERROR_INVALID_NAME);
    EXPECT_FALSE(m_disk.IsRegularFile(GetParam().szName));
    EXPECT_EQ(EntryCount(m_dir.Path()), 0U);
}

const DeviceNameCase kDeviceNames[] = {
    {"CON", "con.srt"},    {"nul", "NUL.txt"},   {"AUX", "aux.srt"},
    {"PRN", "prn.tar.gz"}, {"COM1", "COM1.txt"}, {"com9", "com9.srt"},
    {"LPT1", "lpt1.srt"},  {"LPT9", "Lpt9"},     {"NUL:", "nul .txt"},
};

INSTANTIATE_TEST_SUITE_P(Names, WindowsDeviceNames, ::testing::ValuesIn(kDeviceNames),
                         [](const ::testing::TestParamInfo<DeviceNameCase>& info)
                         { return "row" + std::to_string(info.index); });

TEST_F(WindowsDiskTest, NulTakesOutputAsDevNullDoes)
{
    EXPECT_EQ(Replace(m_disk, "NUL", "thrown away", FileKinds::any), 0);
    EXPECT_EQ(Replace(m_disk, "nul", "thrown away", FileKinds::any), 0);
    EXPECT_TRUE(m_disk.Exists("NUL"));
}

TEST_F(WindowsDiskTest, OneFileHoweverSpelt)
{
    const fs::path path = m_dir / "Film.srt";
    WriteBytes(path, "x");
    EXPECT_TRUE(m_disk.IsSameFile(Utf8(path), Utf8(m_dir / "FILM.SRT")));
    EXPECT_TRUE(m_disk.IsSameFile(Utf8(path), Utf8(m_dir.Path()) + "/./film.srt"));
    EXPECT_FALSE(m_disk.IsSameFile(Utf8(path), Utf8(m_dir / "other.srt")));
    // Outputs that do not exist yet and differ in case alone are one file to Windows.
    EXPECT_EQ(m_disk.WhatWritingReplaces(Utf8(m_dir / "Out.txt")),
              m_disk.WhatWritingReplaces(Utf8(m_dir / "OUT.TXT")));
    EXPECT_NE(m_disk.WhatWritingReplaces(Utf8(m_dir / "Out.txt")),
              m_disk.WhatWritingReplaces(Utf8(m_dir / "Out2.txt")));
    EXPECT_EQ(m_disk.WhatWritingReplaces(Utf8(m_dir / "Out.txt")).kind,
              ReplacedFile::Kind::created);
}

TEST_F(WindowsDiskTest, MissingAndUnreadable)
{
    std::string strBytes;
    EXPECT_EQ(m_disk.ReadWholeFile(Utf8(m_dir / "none.ini"), strBytes), FileReadState::Missing);
    EXPECT_EQ(m_disk.ReadWholeFile(Utf8(m_dir.Path()), strBytes), FileReadState::Unreadable);
    EXPECT_EQ(m_disk.OpenRead(Utf8(m_dir / "*.srt"), FileKinds::any).nError, ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(m_disk.IsRegularFile(Utf8(m_dir.Path())));
    EXPECT_TRUE(m_disk.Exists(Utf8(m_dir.Path())));
}

TEST_F(WindowsDiskTest, FoldersMadeAndWritable)
{
    const std::string strFolder = Utf8(m_dir / "a" / "b" / "c");
    EXPECT_TRUE(m_disk.CreatePrivateFolders(strFolder));
    EXPECT_TRUE(fs::is_directory(m_dir / "a" / "b" / "c"));
    EXPECT_TRUE(m_disk.MayWriteIn(strFolder));
    EXPECT_EQ(EntryCount(m_dir / "a" / "b" / "c"), 0U);
    EXPECT_FALSE(m_disk.MayWriteIn(Utf8(m_dir / "missing")));
}

TEST_F(WindowsDiskTest, SystemWordsWithoutTheLineBreak)
{
    for (const int nError : {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_FILE_NOT_FOUND})
    {
        const std::string strText = SystemErrorText(nError);
        EXPECT_FALSE(strText.empty());
        EXPECT_EQ(strText.find_first_of("\r\n"), std::string::npos) << strText;
        EXPECT_NE(strText.back(), ' ');
    }
    EXPECT_NE(SystemErrorText(ERROR_ACCESS_DENIED), SystemErrorText(ERROR_SHARING_VIOLATION));
}

TEST_F(WindowsDiskTest, CleanupTakesOnlyMarkedTemporariesNothingHolds)
{
    const std::wstring strFolder = m_dir.Path().wstring() + L"\\";
    // One a killed run left (closed, never renamed), one a live writer holds, and a user's file
    // merely named like one.
    WindowsTemporary left = CreateWindowsTemporary(strFolder, FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(left.file.IsOpen());
    left.file.Close();
    WindowsTemporary live = CreateWindowsTemporary(strFolder, FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(live.file.IsOpen());
    const fs::path users = m_dir / CleanupTemporaryName(1, 2, 3);
    WriteBytes(users, "mine");
    // Still under the name it was made with: empty as a kill leaves it, and a user's file of
    // that name that holds something.
    const fs::path leftMade = m_dir / CreatedTemporaryName(8);
    WriteBytes(leftMade, "");
    const fs::path usersMade = m_dir / CreatedTemporaryName(9);
    WriteBytes(usersMade, "mine");
    ASSERT_EQ(EntryCount(m_dir.Path()), 5U);

    RemoveStaleWindowsTemporaries(strFolder);
    EXPECT_FALSE(fs::exists(fs::path(left.path)));
    EXPECT_TRUE(fs::exists(fs::path(live.path)));
    EXPECT_EQ(ReadBytes(users), "mine");
    EXPECT_FALSE(fs::exists(leftMade));
    EXPECT_EQ(ReadBytes(usersMade), "mine");
}
} // namespace
