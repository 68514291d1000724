// The settings place on Windows' own disk under Wine, which enforces no access rights and runs
// the tests as an administrator: a folder that may be written, and the installer's folder.
#include "SettingsLocation.h"
#include "SettingsStore.h"
#include "WideText.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
namespace fs = std::filesystem;
using testfiles::CTempDir;
using testfiles::WriteBytes;

std::string Utf8(const fs::path& path)
{
    return Utf8FromUtf16(path.wstring());
}

/// APPDATA for the test's length, the old value back afterwards.
class CAppDataVariable
{
public:
    explicit CAppDataVariable(const fs::path& folder)
    {
        if (const wchar_t* pszOld = _wgetenv(L"APPDATA"))
            m_strOld = pszOld;
        _wputenv_s(L"APPDATA", folder.wstring().c_str());
    }
    ~CAppDataVariable() { _wputenv_s(L"APPDATA", m_strOld.c_str()); }
    CAppDataVariable(const CAppDataVariable&) = delete;
    CAppDataVariable& operator=(const CAppDataVariable&) = delete;

private:
    std::wstring m_strOld;
};

class WindowsSettingsPlaceTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(fs::create_directories(m_folder)); }

    CTempDir m_dir;
    // Names outside every code page's reach of the other: Polish and Japanese.
    const fs::path m_folder = m_dir.Path() / L"Przenośny 設定";
    const fs::path m_appData = m_dir.Path() / L"Użytkownicy" / L"Łucja" / L"AppData";
};

TEST_F(WindowsSettingsPlaceTest, FolderThatMayBeWrittenKeepsTheFileBeside)
{
    const CAppDataVariable appData(m_appData);
    const std::string strExe = Utf8(m_folder / L"quorvane.exe");
    EXPECT_EQ(SettingsPathForUser(strExe), Utf8(m_folder / L"quorvane.ini"));
    EXPECT_FALSE(fs::exists(m_appData));
}

TEST_F(WindowsSettingsPlaceTest, InstallerFolderSendsThemToAppData)
{
    const CAppDataVariable appData(m_appData);
    WriteBytes(m_folder / L"quorvane.installed",
               "Written by the Quorvane installer: settings are kept in %APPDATA%\\Quorvane.\r\n");
    // A file beside that may be written changes nothing: the installer's folder gets no write.
    WriteBytes(m_folder / L"conv.ini", "[Settings]\r\nOffset=7\r\n");
    const std::string strIni = SettingsPathForUser(Utf8(m_folder / L"conv.exe"));
    ASSERT_EQ(strIni, Utf8(m_appData / L"Quorvane" / L"conv.ini"));
    EXPECT_TRUE(fs::is_directory(m_appData / L"Quorvane"));

    // The same INI code as everywhere, through a path no code page holds.
    ConversionSettings saved;
    saved.m_nOffset = 12;
    saved.m_strFrameRate = "23.976";
    SaveSettings(strIni, saved);
    ConversionSettings loaded;
    LoadSettings(strIni, loaded);
    EXPECT_EQ(loaded.m_nOffset, 12);
    EXPECT_EQ(loaded.m_strFrameRate, "23.976");
    EXPECT_EQ(testfiles::ReadBytes(m_folder / L"conv.ini"), "[Settings]\r\nOffset=7\r\n");
}

} // namespace
