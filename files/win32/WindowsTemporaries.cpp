// rand_s is declared only when asked for.
#define _CRT_RAND_S

#include "WindowsTemporaries.h"

#include "TemporaryNames.h"
#include "WideText.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace
{
constexpr int kNameTries = 16;
// Creation times in hundredths of a second: FAT's finest step, which NTFS and exFAT also keep.
constexpr std::uint64_t kTimeStep = 100'000; // in FILETIME's 100 ns

std::uint64_t Combined(DWORD nHigh, DWORD nLow)
{
    return (std::uint64_t(nHigh) << 32) | nLow;
}

/// The file's lasting values for its mark: its creation time and its volume's serial number;
/// and its size. False for a folder or a link.
bool MarkValues(HANDLE hFile, std::uint64_t& nCreated, std::uint64_t& nVolume, std::uint64_t& nSize)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(hFile, &info) == 0 ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        return false;
    nCreated = Combined(info.ftCreationTime.dwHighDateTime, info.ftCreationTime.dwLowDateTime);
    nVolume = info.dwVolumeSerialNumber;
    nSize = Combined(info.nFileSizeHigh, info.nFileSizeLow);
    return true;
}

/// Sets the creation time to now in whole hundredths, which every file system keeps as given.
void SetKeptCreationTime(HANDLE hFile)
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const std::uint64_t nTime =
        Combined(now.dwHighDateTime, now.dwLowDateTime) / kTimeStep * kTimeStep;
    const FILETIME created{static_cast<DWORD>(nTime), static_cast<DWORD>(nTime >> 32)};
    SetFileTime(hFile, &created, nullptr, nullptr);
}
} // namespace

std::uint32_t RandomNumber()
{
    unsigned int nValue = 0;
    if (rand_s(&nValue) == 0)
        return nValue;
    static std::uint64_t s_nCounter = 0;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<std::uint32_t>(MixedBits(static_cast<std::uint64_t>(now) ^
                                                (std::uint64_t(GetCurrentProcessId()) << 32) ^
                                                ++s_nCounter));
}

WindowsTemporary CreateWindowsTemporary(const std::wstring& strFolder, DWORD nAttributes)
{
    WindowsTemporary temporary;
    std::wstring strCreated;
    for (int nTries = 0; nTries < kNameTries && !temporary.file.IsOpen(); ++nTries)
    {
        strCreated = strFolder + Utf16FromUtf8(CreatedTemporaryName(RandomNumber()));
        temporary.file = OpenHandle(strCreated, GENERIC_WRITE | FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_DELETE, CREATE_NEW, nAttributes);
        if (!temporary.file.IsOpen() && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (!temporary.file.IsOpen())
    {
        temporary.nError = GetLastError();
        return temporary;
    }
    SetKeptCreationTime(temporary.file.Get());
    std::uint64_t nCreated = 0;
    std::uint64_t nVolume = 0;
    std::uint64_t nSize = 0;
    if (!MarkValues(temporary.file.Get(), nCreated, nVolume, nSize))
        temporary.nError = GetLastError();
    for (int nTries = 0; nTries < kNameTries && temporary.nError == 0 && temporary.path.empty();
         ++nTries)
    {
        const std::wstring strName =
            strFolder + Utf16FromUtf8(CleanupTemporaryName(RandomNumber(), nCreated, nVolume));
        if (MoveFileExW(strCreated.c_str(), strName.c_str(), 0) != 0)
            temporary.path = strName;
        else if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS)
            temporary.nError = GetLastError();
    }
    if (temporary.path.empty())
    {
        temporary.nError = temporary.nError != 0 ? temporary.nError : ERROR_FILE_EXISTS;
        DeleteFileW(strCreated.c_str());
        temporary.file.Close();
    }
    return temporary;
}

void RemoveStaleWindowsTemporaries(const std::wstring& strFolder)
{
    WIN32_FIND_DATAW found{};
    const std::wstring strPattern = strFolder + L".quorvane-*";
    HANDLE hFind = FindFirstFileExW(strPattern.c_str(), FindExInfoBasic, &found,
                                    FindExSearchNameMatch, nullptr, 0);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    do
    {
        const std::string strName = Utf8FromUtf16(found.cFileName);
        const bool bNamed = HasCleanupName(strName);
        if (!bNamed && !CarriesCreatedMark(strName))
            continue;
        // No sharing: it opens only when nothing else holds the file, and nothing can open,
        // rename or delete it while the cleaner looks.
        const CFileHandle file =
            OpenHandle(strFolder + found.cFileName, DELETE | FILE_READ_ATTRIBUTES, 0, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT);
        std::uint64_t nCreated = 0;
        std::uint64_t nVolume = 0;
        std::uint64_t nSize = 0;
        if (!file.IsOpen() || !MarkValues(file.Get(), nCreated, nVolume, nSize))
            continue;
        // A file still being made is empty: one that holds anything is not ours.
        if (bNamed ? !CarriesTemporaryMark(strName, nCreated, nVolume) : nSize != 0)
            continue;
        FILE_DISPOSITION_INFO disposition{TRUE};
        SetFileInformationByHandle(file.Get(), FileDispositionInfo, &disposition,
                                   sizeof disposition);
    } while (FindNextFileW(hFind, &found) != 0);
    FindClose(hFind);
}
