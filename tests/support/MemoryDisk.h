#pragma once

// The disk of the tests: files in memory, or the system's disk beneath, with faults laid over
// every file it opens. It uses no test framework, so that the fuzz targets can use it too.

#include "Disk.h"

#include <cerrno>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace testsupport
{
inline constexpr std::size_t kAll = std::string_view::npos;

/// What goes wrong at the file boundary; by default nothing.
struct FileFaults
{
    std::optional<int> sourceOpenError = {}; ///< the source does not open, with this error number
    std::size_t nReadable = kAll;            ///< bytes the source gives before its read fails
    int nReadError = EIO;                    ///< the error number of that failed read
    bool bSameFile = false;                  ///< the confirmed output is the source itself
    std::optional<int> outputOpenError = {}; ///< the output does not open, with this error number
    int nFailingWrite = 0;     ///< the 1-based write that fails, writing nothing; 0: none
    bool bCloseFails = false;  ///< putting the output in place fails
    bool bUnconfirmed = false; ///< the output is put in place, but the disk does not confirm it
    int nWriteError = ENOSPC;  ///< the error number of the failed write or close, or unconfirmed
};

/// A disk whose files are the map m_files (a path's bytes), its folders m_folders, and this
/// user's rights m_writable; or, made over another disk, that disk's files. Either way the faults
/// are laid over each file opened: each read fault over each file read, each write fault over
/// each replacement. A replacement puts its content in m_files when its commit succeeds; a batch
/// leaves each commit to its replacement.
class CMemoryDisk : public CDisk
{
public:
    /// Files in memory, handed out in pieces of at most nPiece bytes.
    explicit CMemoryDisk(FileFaults faults = {}, std::size_t nPiece = kAll);

    /// The files of under, with the faults laid over them.
    CMemoryDisk(FileFaults faults, CDisk& under);

    DiskOpening<CDiskReader> OpenRead(const std::string& strPath, FileKinds eKinds) override;
    FileReadState ReadWholeFile(const std::string& strPath, std::string& strBytes) override;
    DiskOpening<CDiskWriter> StartReplacement(const std::string& strPath, FileKinds eKinds,
                                              CReplacementBatch* pBatch = nullptr) override;
    std::unique_ptr<CReplacementBatch> StartBatch(CReplacementBatch::Report report) override;
    std::optional<FileIdentity> Identify(const std::string& strPath, FileKinds eKinds) override;
    ReplacedFile WhatWritingReplaces(const std::string& strPath) override;
    bool MayWriteIn(const std::string& strFolder) override;
    bool MayWrite(const std::string& strPath) override;
    bool CreatePrivateFolders(const std::string& strFolder) override;
    /// With bSameFile, every two paths are one file; else as the files say.
    bool IsSameFile(const std::string& strPathA, const std::string& strPathB) override;

    std::map<std::string, std::string> m_files;
    std::set<std::string> m_folders;
    std::set<std::string> m_writable; ///< files and folders this user may write

private:
    class CReader;
    class CWriter;

    FileFaults m_faults;
    std::size_t m_nPiece = kAll;
    CDisk* m_pUnder = nullptr;
};
} // namespace testsupport
