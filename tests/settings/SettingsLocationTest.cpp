// The choice of the settings place, for either system's paths, on a disk in memory.
#include "SettingsLocation.h"
#include "MemoryDisk.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{

struct PlaceCase
{
    const char* pszName;
    const char* pszExe;
    bool bBesideExists;
    bool bFolderWritable;
    const char* pszXdgConfigHome;
    const char* pszHome;
    const char* pszIniPath;
    bool bInConfigFolder;
    bool bBesideWritable = true; ///< this user may write the file beside, where it exists
    bool bInstallFolder = false; ///< the executable is in the folder the build installs it in
    PathStyle style = PathStyle::Posix;
    const char* pszAppData = "";
    bool bMarker = false; ///< the installer's marker is beside the executable
};

void PrintTo(const PlaceCase& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}

class SettingsPlaceTest : public testing::TestWithParam<PlaceCase>
{
};

TEST_P(SettingsPlaceTest, ChoosesTheFile)
{
    const PlaceCase& c = GetParam();
    const std::string strExe = c.pszExe;
    const bool bWindows = c.style == PathStyle::Windows;
    const std::string strFolder = strExe.substr(0, strExe.find_last_of(bWindows ? "\\/" : "/"));
    // The file beside: quorvane.exe's is quorvane.ini, quorvane's quorvane.ini.
    const std::string strBeside =
        bWindows ? strExe.substr(0, strExe.size() - 3) + "ini" : strExe + ".ini";
    // Answers from memory instead of the file system, so that a test run as root is not told
    // that every folder is writable.
    testsupport::CMemoryDisk disk;
    disk.m_folders = {strFolder, "/install"};
    if (c.bBesideExists)
        disk.m_files[strBeside] = "";
    if (c.bMarker)
        disk.m_files[strFolder + (bWindows ? "\\" : "/") + "quorvane.installed"] =
            "Written by the Quorvane installer: settings are kept in %APPDATA%\\Quorvane.\r\n";
    if (c.bFolderWritable)
        disk.m_writable.insert(strFolder);
    if (c.bBesideWritable)
        disk.m_writable.insert(strBeside);

    const SettingsPlace place =
        ChooseSettingsPlace(strExe, {c.pszXdgConfigHome, c.pszHome, c.pszAppData}, disk,
                            c.bInstallFolder ? strFolder : "/install", c.style);
    EXPECT_EQ(place.strIniPath, c.pszIniPath);
    EXPECT_EQ(place.bInConfigFolder, c.bInConfigFolder);
}

// A Windows row: the executable's path in Windows' style, APPDATA set, the XDG folders too.
constexpr PlaceCase WindowsCase(const char* pszName, const char* pszExe, bool bBesideExists,
                                bool bBesideWritable, bool bFolderWritable, bool bMarker,
                                const char* pszAppData, const char* pszIniPath,
                                bool bInConfigFolder)
{
    return {pszName,         pszExe,    bBesideExists,      bFolderWritable,
            "/cfg",          "/home/u", pszIniPath,         bInConfigFolder,
            bBesideWritable, false,     PathStyle::Windows, pszAppData,
            bMarker};
}

const PlaceCase kSettingsPlaceCases[] = {
    // A portable copy behaves as it always did.
    PlaceCase{"beside exists", "/usr/bin/quorvane", true, false, "/cfg", "/home/u",
              "/usr/bin/quorvane.ini", false},
    PlaceCase{"beside exists, folder writable", "/opt/q/quorvane", true, true, "", "/home/u",
              "/opt/q/quorvane.ini", false},
    PlaceCase{"folder writable", "/home/u/build/bin/quorvane", false, true, "/cfg", "/home/u",
              "/home/u/build/bin/quorvane.ini", false},
    // An installed program.
    PlaceCase{"neither, XDG set", "/usr/bin/quorvane", false, false, "/cfg", "/home/u",
              "/cfg/quorvane/quorvane.ini", true},
    PlaceCase{"neither, XDG with a final slash", "/usr/bin/quorvane", false, false, "/cfg/",
              "/home/u", "/cfg/quorvane/quorvane.ini", true},
    PlaceCase{"neither, XDG unset or empty", "/usr/bin/quorvane", false, false, "", "/home/u",
              "/home/u/.config/quorvane/quorvane.ini", true},
    PlaceCase{"neither, XDG relative", "/usr/bin/quorvane", false, false, "cfg", "/home/u",
              "/home/u/.config/quorvane/quorvane.ini", true},
    PlaceCase{"neither, named after the executable", "/usr/bin/my.conv", false, false, "",
              "/home/u", "/home/u/.config/quorvane/my.conv.ini", true},
    // Nowhere better known: the old place, where a save fails silently as before.
    PlaceCase{"neither, no XDG and no HOME", "/usr/bin/quorvane", false, false, "", "",
              "/usr/bin/quorvane.ini", false},
    PlaceCase{"neither, relative HOME", "/usr/bin/quorvane", false, false, "", "home",
              "/usr/bin/quorvane.ini", false},
    PlaceCase{"executable unknown", "", false, false, "/cfg", "/home/u", "", false},
    // A file beside that this user may not write is another user's (root's): never used.
    PlaceCase{"beside exists, not this user's to write", "/opt/q/quorvane", true, false, "",
              "/home/u", "/home/u/.config/quorvane/quorvane.ini", true, false},
    PlaceCase{"beside exists, not this user's, folder writable", "/opt/q/quorvane", true, true,
              "/cfg", "/home/u", "/cfg/quorvane/quorvane.ini", true, false},
    PlaceCase{"beside not this user's, no configuration folder", "/opt/q/quorvane", true, false, "",
              "", "/opt/q/quorvane.ini", false, false},
    // The install folder gets no new file, even where it may be written (root).
    PlaceCase{"install folder, writable", "/usr/bin/quorvane", false, true, "/cfg", "/home/u",
              "/cfg/quorvane/quorvane.ini", true, true, true},
    PlaceCase{"install folder, beside exists and may be written", "/usr/bin/quorvane", true, true,
              "/cfg", "/home/u", "/usr/bin/quorvane.ini", false, true, true},
    PlaceCase{"install folder, beside exists, not this user's", "/usr/bin/quorvane", true, false,
              "/cfg", "/home/u", "/cfg/quorvane/quorvane.ini", true, false, true},
    // The installer's marker: never beside, even where a file there may be written.
    PlaceCase{"marker, beside exists and may be written", "/opt/q/quorvane", true, true, "/cfg",
              "/home/u", "/cfg/quorvane/quorvane.ini", true, true, false, PathStyle::Posix, "",
              true},
    // Windows: APPDATA instead of the XDG folders, which are not looked at there.
    WindowsCase("windows, beside exists and may be written", R"(D:\Tools\Quorvane\quorvane.exe)",
                true, true, false, false, R"(C:\Users\u\AppData\Roaming)",
                R"(D:\Tools\Quorvane\quorvane.ini)", false),
    WindowsCase("windows, beside exists read-only", R"(D:\Tools\Quorvane\quorvane.exe)", true,
                false, true, false, R"(C:\Users\u\AppData\Roaming)",
                R"(C:\Users\u\AppData\Roaming\Quorvane\quorvane.ini)", true),
    WindowsCase("windows, none beside, folder writable (a USB stick)", "E:/Quorvane/quorvane.exe",
                false, true, true, false, R"(C:\Users\u\AppData\Roaming)",
                "E:/Quorvane/quorvane.ini", false),
    WindowsCase("windows, none beside, folder not writable",
                R"(C:\Program Files\Quorvane\quorvane.exe)", false, true, false, false,
                R"(C:\Users\u\AppData\Roaming)",
                R"(C:\Users\u\AppData\Roaming\Quorvane\quorvane.ini)", true),
    WindowsCase("windows, marker, none beside, folder writable (an administrator)",
                R"(C:\Program Files\Quorvane\quorvane.exe)", false, true, true, true,
                R"(C:\Users\u\AppData\Roaming)",
                R"(C:\Users\u\AppData\Roaming\Quorvane\quorvane.ini)", true),
    WindowsCase("windows, marker, beside exists and may be written",
                R"(C:\Program Files\Quorvane\quorvane.exe)", true, true, true, true,
                R"(C:\Users\u\AppData\Roaming)",
                R"(C:\Users\u\AppData\Roaming\Quorvane\quorvane.ini)", true),
    WindowsCase("windows, marker, no APPDATA: no settings file",
                R"(C:\Program Files\Quorvane\quorvane.exe)", true, true, true, true, "", "", false),
    WindowsCase("windows, APPDATA not ASCII, with a final backslash, named conv",
                R"(C:\Program Files\Quorvane\conv.exe)", false, true, false, false,
                "C:\\U\u017Cytkownicy\\\u0141ucja\\Dane\\",
                "C:\\U\u017Cytkownicy\\\u0141ucja\\Dane\\Quorvane\\conv.ini", true),
    WindowsCase("windows, APPDATA on a share", R"(C:\Program Files\Quorvane\quorvane.exe)", false,
                true, false, false, R"(\\srv\home\u)", R"(\\srv\home\u\Quorvane\quorvane.ini)",
                true),
    WindowsCase("windows, APPDATA relative", R"(C:\Program Files\Quorvane\quorvane.exe)", false,
                true, false, false, R"(AppData\Roaming)",
                R"(C:\Program Files\Quorvane\quorvane.ini)", false)};

INSTANTIATE_TEST_SUITE_P(Cases, SettingsPlaceTest, testing::ValuesIn(kSettingsPlaceCases));

} // namespace
