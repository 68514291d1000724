// The one way the program reaches the file system. Everything above it (the engine's files, the
// command's batch, the settings file and its place) asks a CDisk; each system has one
// implementation of it, and tests have one in memory. Nothing of a system's own crosses it: files
// are objects the implementation owns, identities are opaque values, and errors are the system's
// error numbers, which SystemErrorText puts in words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

/// Which files an open accepts besides regular files.
enum class FileKinds
{
    regularOnly, ///< everything else is refused, without waiting on another program
    any,         ///< pipes, devices and terminals are opened as they are, waiting if they must
};

/// What reading a whole file found.
enum class FileReadState
{
    Missing,    ///< no file at the path
    Read,       ///< the bytes were read
    Unreadable, ///< something is there but cannot be read as a regular file
};

/// A file or folder as the system knows it, however it was reached: equal for two paths to one
/// file. Its parts mean something to the implementation alone.
struct FileIdentity
{
    std::uint64_t volume = 0;
    std::uint64_t fileLow = 0;
    std::uint64_t fileHigh = 0;

    bool operator==(const FileIdentity&) const = default;
    bool operator<(const FileIdentity& other) const
    {
        return std::tie(volume, fileLow, fileHigh) <
               std::tie(other.volume, other.fileLow, other.fileHigh);
    }
};

/// Which file writing a path replaces.
struct ReplacedFile
{
    enum class Kind
    {
        existing, ///< the file with the identity
        created,  ///< a new file, named name, in the folder with the identity
        unknown,  ///< a new file in a folder that cannot be found, name its full path
    };
    Kind kind = Kind::unknown;
    FileIdentity identity;
    std::string name;

    bool operator==(const ReplacedFile&) const = default;
    bool operator<(const ReplacedFile& other) const
    {
        return std::tie(kind, identity, name) < std::tie(other.kind, other.identity, other.name);
    }
};

/// A file open for reading, front to back.
class CDiskReader
{
public:
    virtual ~CDiskReader() = default;

    /// Reads up to nSize bytes; 0 at the end of the file or after a failure.
    virtual std::size_t Read(char* pBuffer, std::size_t nSize) = 0;

    /// The system's error number of the failed read; 0 when nothing failed.
    virtual int Error() const = 0;

    /// Starts again at the first byte, failure forgotten: true for a regular file, false (and
    /// nothing changed) for a pipe, a device or a terminal, which cannot give its bytes twice.
    virtual bool Rewind() = 0;
};

/// New content for a file, which Commit puts there whole; destroyed uncommitted, it leaves the
/// old file as it was.
class CDiskWriter
{
public:
    virtual ~CDiskWriter() = default;

    /// Writes all nSize bytes; false when any of them could not be written.
    virtual bool Write(const char* pData, std::size_t nSize) = 0;

    /// Puts the content in place, or hands it to its batch; false (old file kept) when anything
    /// failed since the open. True with Error() set when the new content is in place but the
    /// disk did not confirm it, so that a power cut may undo it. Called at most once.
    virtual bool Commit() = 0;

    /// The system's error number of the first failure; 0 when nothing failed.
    virtual int Error() const = 0;
};

/// Replacements put in place together, so that a command over many files waits for the disk once
/// per group rather than once per file. Made by the disk whose writers it takes.
class CReplacementBatch
{
public:
    /// What an output that failed at its group's commit holds.
    enum class Failure
    {
        oldKept,        ///< its old content, as before the batch
        newUnconfirmed, ///< its whole new content, in place, but the disk did not confirm its
                        ///< folder: a power cut may bring the old file back
    };

    /// Told of each output that failed at its group's commit, with the system's error number.
    using Report = std::function<void(const std::string& path, int error, Failure failure)>;

    virtual ~CReplacementBatch() = default;

    /// Commits the outputs that wait; every failure is reported when it returns.
    virtual void Commit() = 0;
};

/// A file opened, or the system's error number of why not.
template <class File> struct DiskOpening
{
    std::unique_ptr<File> pFile; ///< null when it did not open
    int nError = 0;
};

/// The file system as the program uses it.
class CDisk
{
public:
    virtual ~CDisk() = default;

    /// Opens the file at strPath for reading; a folder is never a file to read.
    virtual DiskOpening<CDiskReader> OpenRead(const std::string& strPath, FileKinds eKinds) = 0;

    /// Reads the whole regular file at strPath into strBytes.
    virtual FileReadState ReadWholeFile(const std::string& strPath, std::string& strBytes) = 0;

    /// Starts replacing the file at strPath so that it holds either its old or its new content.
    /// With pBatch (made by this disk's StartBatch), the commit hands the content to the batch.
    virtual DiskOpening<CDiskWriter> StartReplacement(const std::string& strPath, FileKinds eKinds,
                                                      CReplacementBatch* pBatch = nullptr) = 0;

    /// A batch for replacements of this disk; what fails at its commits goes to report.
    virtual std::unique_ptr<CReplacementBatch> StartBatch(CReplacementBatch::Report report) = 0;

    /// The identity of what exists at strPath, links followed; with FileKinds::regularOnly,
    /// nothing unless it is a regular file.
    virtual std::optional<FileIdentity> Identify(const std::string& strPath, FileKinds eKinds) = 0;

    /// Which file writing strPath replaces, links at its end followed as the writer follows them:
    /// the one answer for the writer and for every check before a write.
    virtual ReplacedFile WhatWritingReplaces(const std::string& strPath) = 0;

    /// Whether this user may create and replace files in the folder strFolder.
    virtual bool MayWriteIn(const std::string& strFolder) = 0;

    /// For files that writing would create at paths (none of them exists yet), which ones the file
    /// system would take as one name: for each path, the index of the first path that names the
    /// same new file, its own index when none does. Case, Unicode normalisation and whatever else
    /// the folder's file system folds count; nothing is left behind.
    virtual std::vector<std::size_t> FirstOfSameName(const std::vector<std::string>& paths);

    /// Whether this user may write the existing file strPath.
    virtual bool MayWrite(const std::string& strPath) = 0;

    /// Creates strFolder and the folders above it that are missing, each only for its owner from
    /// the start; false when it is not a folder afterwards.
    virtual bool CreatePrivateFolders(const std::string& strFolder) = 0;

    /// Whether something exists at strPath, links followed.
    bool Exists(const std::string& strPath)
    {
        return Identify(strPath, FileKinds::any).has_value();
    }

    /// Whether strPath names a regular file, links followed; looked at without opening it.
    bool IsRegularFile(const std::string& strPath)
    {
        return Identify(strPath, FileKinds::regularOnly).has_value();
    }

    /// True when both paths name one existing regular file, however they are spelt. Only a
    /// regular file is emptied by writing it; a device or a pipe on both sides is no danger.
    virtual bool IsSameFile(const std::string& strPathA, const std::string& strPathB);

    /// Makes what writeContent writes the content of the regular file at strPath (created when
    /// missing) through a replacement, so that a large content can be written in pieces and is
    /// never held whole; false, with the old file untouched unless writing it in place failed
    /// midway, when a write failed or writeContent gave false.
    bool ReplaceFileContents(const std::string& strPath,
                             const std::function<bool(CDiskWriter&)>& writeContent);
};

/// The running system's disk. It keeps no state, so that every caller may share it.
CDisk& SystemDisk();

/// The system's words for one of its error numbers, as a user should read them.
std::string SystemErrorText(int nError);
