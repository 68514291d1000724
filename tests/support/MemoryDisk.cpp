/*
 * Lays read, write and commit faults over files that live either in this disk's maps or on a disk
 * beneath. CReader and CWriter wrap an in-memory buffer or a file opened beneath, and the disk's
 * own methods answer from m_files, m_folders and m_writable or pass straight to the disk beneath.
 * A replacement builds its own string and moves it into m_files only when Commit succeeds, so a
 * failed write or commit leaves the old content. The open faults are checked before any lookup.
 */
#include "MemoryDisk.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <utility>

namespace testsupport
{
/// A file read from memory or from the disk beneath, with the read fault laid over it.
class CMemoryDisk::CReader : public CDiskReader
{
public:
    // The caller gives either the file's bytes with a null pUnder, or an empty view with pUnder.
    // m_whole keeps the full view so that Rewind can start over.
    CReader(const FileFaults& faults, std::string_view bytes, std::size_t nPiece,
            std::unique_ptr<CDiskReader> pUnder)
        : m_pUnder(std::move(pUnder)), m_whole(bytes), m_bytes(bytes), m_nPiece(nPiece),
          m_nReadable(faults.nReadable), m_nLeft(faults.nReadable), m_nReadError(faults.nReadError)
    {
    }

    // Clamps each request to what is left before the fault. With nReadable 5 and requests of 4,
    // memory reads give 4, then 1, then 0. In memory, reads also stop at m_nPiece bytes per call.
    std::size_t Read(char* pBuffer, std::size_t nSize) override
    {
        nSize = std::min(nSize, m_nLeft);
        std::size_t nRead = 0;
        if (m_pUnder != nullptr)
            nRead = m_pUnder->Read(pBuffer, nSize);
        else
        {
            nRead = m_bytes.copy(pBuffer, std::min(nSize, m_nPiece));
            m_bytes.remove_prefix(nRead);
        }
        // kAll stands for no fault and is never counted down; otherwise m_nLeft reaching 0 makes
        // Error report the fault.
        if (m_nLeft != kAll)
            m_nLeft -= nRead;
        return nRead;
    }
    // Once the readable bytes are spent, the injected error wins over any error beneath; before
    // that, a file in memory reports no error.
    int Error() const override
    {
        if (m_nLeft == 0)
            return m_nReadError;
        return m_pUnder != nullptr ? m_pUnder->Error() : 0;
    }
    /// A file in memory is a regular file; the read fault comes again at the same place.
    bool Rewind() override
    {
        // The file beneath rewinds first; if it cannot, the counters stay as they were.
        if (m_pUnder != nullptr && !m_pUnder->Rewind())
            return false;
        m_bytes = m_whole;
        m_nLeft = m_nReadable;
        return true;
    }

private:
    std::unique_ptr<CDiskReader> m_pUnder;
    std::string_view m_whole;
    std::string_view m_bytes;
    std::size_t m_nPiece;
    std::size_t m_nReadable;
    std::size_t m_nLeft; // bytes before the read fails; kAll: it never does
    int m_nReadError;
};

/// A replacement in memory or on the disk beneath, with the write and commit faults laid over it.
class CMemoryDisk::CWriter : public CDiskWriter
{
public:
    CWriter(const FileFaults& faults, std::map<std::string, std::string>* pFiles,
            std::string strPath, std::unique_ptr<CDiskWriter> pUnder)
        : m_faults(faults), m_pFiles(pFiles), m_strPath(std::move(strPath)),
          m_pUnder(std::move(pUnder))
    {
    }

    bool Write(const char* pData, std::size_t nSize) override
    {
        // Counts every call, the failing one too, so nFailingWrite 2 fails exactly the second
        // write, appending nothing; with 0 the count, starting at 1, never matches.
        if (++m_nWrites == m_faults.nFailingWrite)
            return Fail(m_faults.nWriteError);
        if (m_pUnder == nullptr)
        {
            m_strContent.append(pData, nSize);
            return true;
        }
        return m_pUnder->Write(pData, nSize) || Fail(m_pUnder->Error());
    }
    bool Commit() override
    {
        // The close fault is checked before any earlier error, so it fails the commit even after
        // clean writes.
        if (m_faults.bCloseFails)
            return Fail(m_faults.nWriteError);
        // After a failed write, nothing is put in place.
        if (m_nError != 0)
            return false;
        if (m_pUnder != nullptr)
        {
            // Its content may be in place with an error to tell: a folder the disk did not
            // confirm.
            const bool bInPlace = m_pUnder->Commit();
            // Records the error beneath even when the content went in place; Fail with 0 changes
            // nothing.
            Fail(m_pUnder->Error());
            return bInPlace;
        }
        (*m_pFiles)[m_strPath] = std::move(m_strContent);
        // The content is already in place; bUnconfirmed only adds an error number while Commit
        // still returns true.
        if (m_faults.bUnconfirmed)
            Fail(m_faults.nWriteError);
        return true;
    }
    int Error() const override { return m_nError; }

private:
    // Keeps the first error number; later failures never overwrite it.
    bool Fail(int nError)
    {
        if (m_nError == 0)
            m_nError = nError;
        return false;
    }

    FileFaults m_faults;
    std::map<std::string, std::string>* m_pFiles;
    std::string m_strPath;
    std::unique_ptr<CDiskWriter> m_pUnder;
    std::string m_strContent;
    int m_nWrites = 0;
    int m_nError = 0;
};

namespace
{
/// A batch whose replacements each commit on their own.
class CImmediateBatch : public CReplacementBatch
{
public:
    // Each CWriter's own Commit puts its file in place, so the batch has nothing left to do.
    void Commit() override {}
};
} // namespace

CMemoryDisk::CMemoryDisk(FileFaults faults, std::size_t nPiece) : m_faults(faults), m_nPiece(nPiece)
{
}

CMemoryDisk::CMemoryDisk(FileFaults faults, CDisk& under) : m_faults(faults), m_pUnder(&under) {}

DiskOpening<CDiskReader> CMemoryDisk::OpenRead(const std::string& strPath, FileKinds eKinds)
{
    // Comes before any lookup, so every path fails, present or not.
    if (m_faults.sourceOpenError)
        return {nullptr, *m_faults.sourceOpenError};
    if (m_pUnder != nullptr)
    {
        DiskOpening<CDiskReader> under = m_pUnder->OpenRead(strPath, eKinds);
        if (under.pFile == nullptr)
            return under;
        return {
            std::make_unique<CReader>(m_faults, std::string_view(), kAll, std::move(under.pFile))};
    }
    const auto file = m_files.find(strPath);
    // A path absent from m_files fails with EISDIR when it names a folder, else with ENOENT;
    // eKinds plays no part in memory.
    if (file == m_files.end())
        return {nullptr, m_folders.contains(strPath) ? EISDIR : ENOENT};
    return {std::make_unique<CReader>(m_faults, file->second, m_nPiece, nullptr)};
}

FileReadState CMemoryDisk::ReadWholeFile(const std::string& strPath, std::string& strBytes)
{
    // Cleared first, so a missing or unreadable file leaves strBytes empty; no read fault is laid
    // over whole-file reads.
    strBytes.clear();
    if (m_pUnder != nullptr)
        return m_pUnder->ReadWholeFile(strPath, strBytes);
    const auto file = m_files.find(strPath);
    if (file == m_files.end())
        return m_folders.contains(strPath) ? FileReadState::Unreadable : FileReadState::Missing;
    strBytes = file->second;
    return FileReadState::Read;
}

DiskOpening<CDiskWriter> CMemoryDisk::StartReplacement(const std::string& strPath, FileKinds eKinds,
                                                       CReplacementBatch* pBatch)
{
    if (m_faults.outputOpenError)
        return {nullptr, *m_faults.outputOpenError};
    if (m_pUnder != nullptr)
    {
        DiskOpening<CDiskWriter> under = m_pUnder->StartReplacement(strPath, eKinds, pBatch);
        if (under.pFile == nullptr)
            return under;
        return {std::make_unique<CWriter>(m_faults, nullptr, strPath, std::move(under.pFile))};
    }
    // Any other path gets a writer, whether or not its folder is in m_folders.
    if (m_folders.contains(strPath))
        return {nullptr, EISDIR};
    return {std::make_unique<CWriter>(m_faults, &m_files, strPath, nullptr)};
}

std::unique_ptr<CReplacementBatch> CMemoryDisk::StartBatch(CReplacementBatch::Report)
{
    return std::make_unique<CImmediateBatch>();
}

std::optional<FileIdentity> CMemoryDisk::Identify(const std::string& strPath, FileKinds eKinds)
{
    if (m_pUnder != nullptr)
        return m_pUnder->Identify(strPath, eKinds);
    // A file's identity is its place in the map; a folder's comes after every file's.
    if (const auto file = m_files.find(strPath); file != m_files.end())
        return FileIdentity{.fileLow =
                                static_cast<std::uint64_t>(std::distance(m_files.begin(), file))};
    // Folders have identities only for FileKinds::any. With files {a, c} and folder {d}, c is 1
    // and d is 2. Adding a path that sorts earlier shifts these positions.
    if (const auto folder = m_folders.find(strPath);
        folder != m_folders.end() && eKinds == FileKinds::any)
        return FileIdentity{.fileLow = m_files.size() + static_cast<std::uint64_t>(std::distance(
                                                            m_folders.begin(), folder))};
    return std::nullopt;
}

ReplacedFile CMemoryDisk::WhatWritingReplaces(const std::string& strPath)
{
    if (m_pUnder != nullptr)
        return m_pUnder->WhatWritingReplaces(strPath);
    // An existing path is replaced as itself. Otherwise the parent's identity and the file name
    // describe what is created: /films/out.txt under folder /films gives created, the identity of
    // /films, and out.txt.
    if (const std::optional<FileIdentity> existing = Identify(strPath, FileKinds::any))
        return {ReplacedFile::Kind::existing, *existing, {}};
    const std::filesystem::path path = strPath;
    if (const std::optional<FileIdentity> folder =
            Identify(path.parent_path().string(), FileKinds::any))
        return {ReplacedFile::Kind::created, *folder, path.filename().string()};
    return {ReplacedFile::Kind::unknown, {}, strPath};
}

bool CMemoryDisk::MayWriteIn(const std::string& strFolder)
{
    return m_pUnder != nullptr ? m_pUnder->MayWriteIn(strFolder) : m_writable.contains(strFolder);
}

bool CMemoryDisk::MayWrite(const std::string& strPath)
{
    return m_pUnder != nullptr ? m_pUnder->MayWrite(strPath) : m_writable.contains(strPath);
}

bool CMemoryDisk::CreatePrivateFolders(const std::string& strFolder)
{
    if (m_pUnder != nullptr)
        return m_pUnder->CreatePrivateFolders(strFolder);
    // Adds the folder and each ancestor: /a/b adds /a/b and /a, stopping at /, whose parent is
    // itself. A relative a/b stops at the empty path.
    for (std::filesystem::path folder = strFolder;
         !folder.empty() && folder != folder.parent_path(); folder = folder.parent_path())
        m_folders.insert(folder.string());
    // Fails when a file holds that path, though the folders are added all the same.
    return !m_files.contains(strFolder);
}

bool CMemoryDisk::IsSameFile(const std::string& strPathA, const std::string& strPathB)
{
    // bSameFile makes every pair one file, whatever the paths.
    if (m_faults.bSameFile)
        return true;
    return m_pUnder != nullptr ? m_pUnder->IsSameFile(strPathA, strPathB)
                               : CDisk::IsSameFile(strPathA, strPathB);
}
} // namespace testsupport
