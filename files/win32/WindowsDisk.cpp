#include "WindowsDisk.h"

#include "FileHandle.h"
#include "TemporaryNames.h"
#include "WideText.h"
#include "WindowsPath.h"
#include "WindowsTemporaries.h"

#include <algorithm>
#include <set>
#include <utility>

namespace
{
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The attributes a replacement keeps; read-only is refused before, the rest is the file system's.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr DWORD kLargestStep = DWORD{1} << 30;

/// Why a name is refused before Windows sees it: a device's name (nul.txt) never stands for a
/// file, and a wildcard never names one. 0 when it may be used.
DWORD NameRefusal(const std::string& strPath)
{
    if (IsReservedDeviceName(strPath))
        return ERROR_INVALID_NAME;
    if (HasWildcardName(strPath))
        return ERROR_FILE_NOT_FOUND;
    return 0;
}

/// The device a path names by itself (NUL, \\.\COM1), or empty for a path to a file.
std::wstring DevicePath(const std::string& strPath)
{
    if (strPath.starts_with("\\\\.\\") || strPath.starts_with("//./"))
        return Utf16FromUtf8(strPath);
    return BareDevicePath(strPath);
}

bool IsMissing(DWORD nError)
{
    return nError == ERROR_FILE_NOT_FOUND || nError == ERROR_PATH_NOT_FOUND;
}

/// The folder part of a SystemPath, with its separator, and the name after it.
std::pair<std::wstring, std::wstring> SplitFolder(const std::wstring& strPath)
{
    const std::size_t nSeparator = strPath.rfind(L'\\');
    if (nSeparator == std::wstring::npos)
        return {{}, strPath};
    return {strPath.substr(0, nSeparator + 1), strPath.substr(nSeparator + 1)};
}

/// Whether the open handle is a regular file: on a disk, and not a folder.
bool IsRegular(HANDLE hFile)
{
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileType(hFile) == FILE_TYPE_DISK && GetFileInformationByHandle(hFile, &info) != 0 &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<FileIdentity> IdentityOf(HANDLE hFile)
{
    FILE_ID_INFO id{};
    if (GetFileInformationByHandleEx(hFile, FileIdInfo, &id, sizeof id) != 0)
    {
        FileIdentity identity{.volume = id.VolumeSerialNumber};
        static_assert(sizeof id.FileId.Identifier == 2 * sizeof identity.fileLow);
        std::copy_n(id.FileId.Identifier, sizeof identity.fileLow,
                    reinterpret_cast<BYTE*>(&identity.fileLow));
        std::copy_n(id.FileId.Identifier + sizeof identity.fileLow, sizeof identity.fileHigh,
                    reinterpret_cast<BYTE*>(&identity.fileHigh));
        return identity;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(hFile, &info) == 0)
        return std::nullopt;
    return FileIdentity{.volume = info.dwVolumeSerialNumber,
                        .fileLow = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

/// Opens a file to read, or why not.
DiskOpening<CFileHandle> OpenForReading(const std::string& strPath, FileKinds eKinds)
{
    if (const DWORD nRefusal = NameRefusal(strPath); nRefusal != 0)
        return {nullptr, static_cast<int>(nRefusal)};
    auto pFile = std::make_unique<CFileHandle>(
        OpenHandle(SystemPath(strPath), GENERIC_READ, kShareAll, OPEN_EXISTING));
    if (!pFile->IsOpen())
        return {nullptr, static_cast<int>(GetLastError())};
    if (eKinds == FileKinds::regularOnly && !IsRegular(pFile->Get()))
        return {nullptr, ERROR_INVALID_PARAMETER};
    return {std::move(pFile), 0};
}

/// Reads up to nSize bytes; 0 at the end or after a failure, whose number goes to nError. The end
/// of a pipe whose writer closed it is an end.
std::size_t ReadSome(HANDLE hFile, char* pBuffer, std::size_t nSize, int& nError)
{
    DWORD nRead = 0;
    if (ReadFile(hFile, pBuffer, static_cast<DWORD>(std::min<std::size_t>(nSize, kLargestStep)),
                 &nRead, nullptr) != 0)
        return nRead;
    if (GetLastError() != ERROR_BROKEN_PIPE)
        nError = static_cast<int>(GetLastError());
    return 0;
}

class CWindowsReader : public CDiskReader
{
public:
    explicit CWindowsReader(CFileHandle file) : m_file(std::move(file)) {}

    std::size_t Read(char* pBuffer, std::size_t nSize) override
    {
        return m_nError != 0 ? 0 : ReadSome(m_file.Get(), pBuffer, nSize, m_nError);
    }
    int Error() const override { return m_nError; }

    bool Rewind() override
    {
        // Only a disk file can give its bytes again; a pipe or a console cannot.
        if (GetFileType(m_file.Get()) != FILE_TYPE_DISK)
            return false;
        LARGE_INTEGER start{};
        if (SetFilePointerEx(m_file.Get(), start, nullptr, FILE_BEGIN) == 0)
            return false;
        m_nError = 0;
        return true;
    }

private:
    CFileHandle m_file;
    int m_nError = 0;
};

/// The batch of Windows: each output is put in place at its own commit. Windows flushes one file's
/// data at a time (FlushFileBuffers) and has no folder to flush, so a group would wait for the
/// disk as often as single files do; what the batch still does once is clean each folder.
class CWindowsReplacementBatch : public CReplacementBatch
{
public:
    void Commit() override {}

    /// Removes the stale temporaries of the folder unless this batch has done so already.
    void CleanFolderOnce(const std::wstring& strFolder)
    {
        if (m_cleaned.insert(UpperAsNames(strFolder)).second)
            RemoveStaleWindowsTemporaries(strFolder);
    }

private:
    std::set<std::wstring> m_cleaned;
};

/// New content for a file: written to a temporary beside it, flushed, and moved over it in one
/// step. MoveFileExW rather than ReplaceFileW: a rename is atomic on NTFS, FAT and exFAT alike,
/// and MOVEFILE_WRITE_THROUGH returns once the new name is on the disk, while ReplaceFileW moves
/// the old file aside first and can fail with the target under neither name
/// (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2). What ReplaceFileW would carry over is kept by hand where
/// it matters: the attributes go onto the temporary when it is made. The security of the new file
/// is its folder's, as for any file made there. A device (-o NUL) is written directly.
class CWindowsReplacement : public CDiskWriter
{
public:
    CWindowsReplacement(const std::string& strPath, FileKinds eKinds,
                        CWindowsReplacementBatch* pBatch)
    {
        if (const std::wstring strDevice = DevicePath(strPath); !strDevice.empty())
        {
            if (eKinds == FileKinds::regularOnly)
                Fail(ERROR_INVALID_NAME);
            else
                OpenDirect(strDevice);
            return;
        }
        if (const DWORD nRefusal = NameRefusal(strPath); nRefusal != 0)
        {
            Fail(nRefusal);
            return;
        }
        m_strTarget = SystemPath(strPath);
        DWORD nAttributes = 0;
        if (!LookAtTarget(nAttributes))
            return;
        const std::wstring strFolder = SplitFolder(m_strTarget).first;
        if (pBatch != nullptr)
            pBatch->CleanFolderOnce(strFolder);
        else
            RemoveStaleWindowsTemporaries(strFolder);
        WindowsTemporary temporary = CreateWindowsTemporary(
            strFolder, nAttributes != 0 ? nAttributes : FILE_ATTRIBUTE_NORMAL);
        if (!temporary.file.IsOpen())
        {
            Fail(temporary.nError);
            return;
        }
        m_file = std::move(temporary.file);
        m_strTemporary = std::move(temporary.path);
    }
    ~CWindowsReplacement() override { Discard(); }
    CWindowsReplacement(const CWindowsReplacement&) = delete;
    CWindowsReplacement& operator=(const CWindowsReplacement&) = delete;

    bool IsOpen() const { return m_file.IsOpen(); }

    bool Write(const char* pData, std::size_t nSize) override
    {
        if (!IsOpen() || m_nError != 0)
            return false;
        while (nSize > 0)
        {
            DWORD nWritten = 0;
            const auto nStep = static_cast<DWORD>(std::min<std::size_t>(nSize, kLargestStep));
            if (WriteFile(m_file.Get(), pData, nStep, &nWritten, nullptr) == 0)
                return Fail(GetLastError());
            pData += nWritten;
            nSize -= nWritten;
        }
        return true;
    }

    bool Commit() override
    {
        if (!IsOpen() || m_nError != 0)
        {
            Discard();
            return false;
        }
        if (!m_strTemporary.empty())
        {
            // Held open until it is in place, so that no cleaner takes it in between.
            if (FlushFileBuffers(m_file.Get()) == 0 ||
                MoveFileExW(m_strTemporary.c_str(), m_strTarget.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
                Fail(GetLastError());
            else
                m_strTemporary.clear();
        }
        if (const DWORD nError = m_file.Close(); nError != 0)
            Fail(nError);
        Discard();
        return m_nError == 0;
    }

    int Error() const override { return m_nError; }

private:
    bool Fail(DWORD nError)
    {
        if (m_nError == 0)
            m_nError = static_cast<int>(nError);
        return false;
    }

    void OpenDirect(const std::wstring& strDevice)
    {
        m_file =
            OpenHandle(strDevice, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
        if (!m_file.IsOpen())
            Fail(GetLastError());
    }

    /// Checks that an existing target may be replaced now, as its move will need: a read-only
    /// file is refused, and so is one another program holds open without sharing its deletion,
    /// before anything is written. A link is followed to the file it names, which is the one
    /// replaced. Its attributes go to nAttributes.
    bool LookAtTarget(DWORD& nAttributes)
    {
        CFileHandle target =
            OpenHandle(m_strTarget, GENERIC_WRITE | DELETE, kShareAll, OPEN_EXISTING);
        if (!target.IsOpen())
            return IsMissing(GetLastError()) || Fail(GetLastError());
        BY_HANDLE_FILE_INFORMATION info{};
        if (!IsRegular(target.Get()) || GetFileInformationByHandle(target.Get(), &info) == 0)
            return Fail(ERROR_INVALID_PARAMETER);
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
            return Fail(ERROR_ACCESS_DENIED);
        nAttributes = info.dwFileAttributes & kKeptAttributes;
        std::wstring strFinal(MAX_PATH, L'\0');
        for (;;)
        {
            const DWORD nLength = GetFinalPathNameByHandleW(target.Get(), strFinal.data(),
                                                            static_cast<DWORD>(strFinal.size()), 0);
            if (nLength == 0)
                return true;
            const bool bWhole = nLength < strFinal.size();
            strFinal.resize(nLength);
            if (bWhole)
                break;
        }
        m_strTarget = std::move(strFinal);
        return true;
    }

    void Discard()
    {
        if (!m_strTemporary.empty())
            DeleteFileW(m_strTemporary.c_str()); // gone once the handle is closed
        m_file.Close();
        m_strTemporary.clear();
    }

    int m_nError = 0;
    std::wstring m_strTarget;
    std::wstring m_strTemporary; // empty when writing a device
    CFileHandle m_file;
};

/// The disk's files as opened: the file when it opened, its error number when it did not.
template <class File> DiskOpening<CDiskWriter> WriterOpening(std::unique_ptr<File> pFile)
{
    if (!pFile->IsOpen())
        return {nullptr, pFile->Error()};
    return {std::move(pFile), 0};
}
} // namespace

DiskOpening<CDiskReader> CWindowsDisk::OpenRead(const std::string& strPath, FileKinds eKinds)
{
    DiskOpening<CFileHandle> opened = OpenForReading(strPath, eKinds);
    if (opened.pFile == nullptr)
        return {nullptr, opened.nError};
    return {std::make_unique<CWindowsReader>(std::move(*opened.pFile)), 0};
}

FileReadState CWindowsDisk::ReadWholeFile(const std::string& strPath, std::string& strBytes)
{
    strBytes.clear();
    DiskOpening<CFileHandle> opened = OpenForReading(strPath, FileKinds::regularOnly);
    if (opened.pFile == nullptr)
        return IsMissing(static_cast<DWORD>(opened.nError)) ? FileReadState::Missing
                                                            : FileReadState::Unreadable;
    // As on every system: straight into the string, doubling it as it fills.
    std::size_t nUsed = 0;
    int nError = 0;
    strBytes.resize(std::size_t{64} * 1024);
    for (;;)
    {
        if (nUsed == strBytes.size())
            strBytes.resize(strBytes.size() * 2);
        const std::size_t nRead =
            ReadSome(opened.pFile->Get(), strBytes.data() + nUsed, strBytes.size() - nUsed, nError);
        if (nRead == 0)
            break;
        nUsed += nRead;
    }
    strBytes.resize(nUsed);
    if (nError != 0)
    {
        strBytes.clear();
        return FileReadState::Unreadable;
    }
    return FileReadState::Read;
}

DiskOpening<CDiskWriter> CWindowsDisk::StartReplacement(const std::string& strPath,
                                                        FileKinds eKinds, CReplacementBatch* pBatch)
{
    // The batch is one this disk started.
    return WriterOpening(std::make_unique<CWindowsReplacement>(
        strPath, eKinds, static_cast<CWindowsReplacementBatch*>(pBatch)));
}

std::unique_ptr<CReplacementBatch> CWindowsDisk::StartBatch(CReplacementBatch::Report /*report*/)
{
    // Nothing fails at the batch's commit: each output's failure is its own commit's.
    return std::make_unique<CWindowsReplacementBatch>();
}

std::optional<FileIdentity> CWindowsDisk::Identify(const std::string& strPath, FileKinds eKinds)
{
    if (const std::wstring strDevice = DevicePath(strPath); !strDevice.empty())
    {
        // A device has no file identity; it is there, and is never a regular file.
        if (eKinds == FileKinds::regularOnly)
            return std::nullopt;
        return FileIdentity{};
    }
    if (NameRefusal(strPath) != 0)
        return std::nullopt;
    // Attributes alone: no other program's sharing stands in the way. A folder opens only with
    // backup semantics.
    const CFileHandle file = OpenHandle(SystemPath(strPath), FILE_READ_ATTRIBUTES, kShareAll,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (!file.IsOpen() || (eKinds == FileKinds::regularOnly && !IsRegular(file.Get())))
        return std::nullopt;
    return IdentityOf(file.Get());
}

ReplacedFile CWindowsDisk::WhatWritingReplaces(const std::string& strPath)
{
    if (const std::wstring strDevice = DevicePath(strPath); !strDevice.empty())
        return {ReplacedFile::Kind::unknown, {}, Utf8FromUtf16(strDevice)};
    // A name the writer refuses writes nothing: it is told apart by its spelling alone.
    if (NameRefusal(strPath) != 0)
        return {ReplacedFile::Kind::unknown, {}, strPath};
    if (const std::optional<FileIdentity> existing = Identify(strPath, FileKinds::any))
        return {ReplacedFile::Kind::existing, *existing, {}};
    // Windows matches names in either case: two names that differ in case alone are one file.
    auto [strFolder, strName] = SplitFolder(SystemPath(strPath));
    const std::string strKey = Utf8FromUtf16(UpperAsNames(strName));
    // The folder by its name without the separator, but for a drive's root (C:\).
    if (strFolder.size() > 1 && strFolder[strFolder.size() - 2] != L':')
        strFolder.pop_back();
    if (const std::optional<FileIdentity> folder =
            Identify(Utf8FromUtf16(strFolder), FileKinds::any))
        return {ReplacedFile::Kind::created, *folder, strKey};
    return {
        ReplacedFile::Kind::unknown, {}, Utf8FromUtf16(UpperAsNames(strFolder)) + '\\' + strKey};
}

bool CWindowsDisk::MayWriteIn(const std::string& strFolder)
{
    // Windows' rights are more than a mode: the one sure answer is a file made and taken away.
    if (strFolder.empty())
        return false;
    std::wstring strPath = SystemPath(strFolder);
    if (!strPath.ends_with(L'\\'))
        strPath += L'\\';
    strPath += Utf16FromUtf8(CreatedTemporaryName(RandomNumber()));
    const CFileHandle probe = OpenHandle(strPath, GENERIC_WRITE, 0, CREATE_NEW,
                                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
    return probe.IsOpen();
}

bool CWindowsDisk::MayWrite(const std::string& strPath)
{
    if (strPath.empty() || NameRefusal(strPath) != 0)
        return false;
    const std::wstring strSystemPath = SystemPath(strPath);
    const DWORD nAttributes = GetFileAttributesW(strSystemPath.c_str());
    return nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_READONLY) == 0 &&
           OpenHandle(strSystemPath, GENERIC_WRITE, kShareAll, OPEN_EXISTING).IsOpen();
}

bool CWindowsDisk::CreatePrivateFolders(const std::string& strFolder)
{
    // A folder made here takes its parent's security, which in the user's profile is the user's
    // alone.
    const std::wstring strPath = SystemPath(strFolder);
    // Past \\?\C:\ or \\?\UNC\server\share\, each separator ends a folder that may be missing.
    std::size_t nAt = strPath.starts_with(L"\\\\?\\UNC\\") ? strPath.find(L'\\', 8) : 6;
    if (nAt != std::wstring::npos)
        nAt = strPath.find(L'\\', nAt + 1);
    while (nAt != std::wstring::npos)
    {
        CreateDirectoryW(strPath.substr(0, nAt).c_str(), nullptr);
        nAt = strPath.find(L'\\', nAt + 1);
    }
    CreateDirectoryW(strPath.c_str(), nullptr);
    const DWORD nAttributes = GetFileAttributesW(strPath.c_str());
    return nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

CDisk& SystemDisk()
{
    static CWindowsDisk disk;
    return disk;
}

std::string SystemErrorText(int nError)
{
    wchar_t* pText = nullptr;
    const DWORD nLength = FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
        nullptr, static_cast<DWORD>(nError), 0, reinterpret_cast<wchar_t*>(&pText), 0, nullptr);
    if (nLength == 0 || pText == nullptr)
        return "Error " + std::to_string(static_cast<DWORD>(nError));
    std::wstring strText(pText, nLength);
    LocalFree(pText);
    // The system's sentence as it is, its period too, without the line break it ends with.
    while (!strText.empty() &&
           (strText.back() == L'\n' || strText.back() == L'\r' || strText.back() == L' '))
        strText.pop_back();
    return Utf8FromUtf16(strText);
}
