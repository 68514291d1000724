// Files as the program opens them: every descriptor closed on exec, a source that never makes the
// window wait, and one way to replace a file so that it holds either its old or its new content.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// Which files an open accepts besides regular files.
enum class FileKinds
{
    regularOnly, ///< everything else is refused, without waiting on another program
    any,         ///< pipes, devices and terminals are opened as they are, waiting if they must
};

/// A file open for reading, front to back.
class CReadFile
{
public:
    /// Opens strPath; a folder is never a file to read.
    CReadFile(const std::string& strPath, FileKinds eKinds);
    ~CReadFile();
    CReadFile(const CReadFile&) = delete;
    CReadFile& operator=(const CReadFile&) = delete;

    /// True when the open succeeded.
    bool IsOpen() const { return m_nFd >= 0; }

    /// Reads up to nSize bytes; 0 at the end of the file or after a failure.
    std::size_t Read(char* pBuffer, std::size_t nSize);

    /// The system's error number of the failed open or read; 0 when nothing failed.
    int Error() const { return m_nError; }

private:
    int m_nFd = -1;
    int m_nError = 0;
};

/// New content for the file at a path, which Commit puts there whole. Until then it goes to a
/// temporary file in the same folder (unnamed where the system allows), so that the old file
/// stays as it was whatever happens to the process; destroyed uncommitted, it leaves the old file
/// untouched and no temporary file behind. A symbolic link is written through, the mode of an
/// existing file kept. Three cases are written directly, without a temporary: a file that is not
/// a regular file (with FileKinds::any only), one of the process's own descriptors named as a
/// file (/dev/stdout), and an existing writable file whose folder refuses new files.
class CFileReplacement
{
public:
    /// Prepares the replacement; check IsOpen().
    CFileReplacement(const std::string& strPath, FileKinds eKinds);
    ~CFileReplacement();
    CFileReplacement(const CFileReplacement&) = delete;
    CFileReplacement& operator=(const CFileReplacement&) = delete;

    /// True when the new content can be written.
    bool IsOpen() const { return m_nFd >= 0; }

    /// Writes all nSize bytes; false when any of them could not be written.
    bool Write(const char* pData, std::size_t nSize);

    /// Flushes the content to the disk and puts it in place; false (old file kept where there is
    /// one) when anything failed since the open. Called at most once.
    bool Commit();

    /// The system's error number of the first failure; 0 when nothing failed.
    int Error() const { return m_nError; }

private:
    enum class Mode
    {
        temporary, // a temporary file renamed over the target at the commit
        unnamed,   // the same, given a name only at the commit
        inPlace,   // the target itself, emptied first
        direct,    // a pipe or a device: written as it is
    };

    bool Fail(int nError);
    void Discard();
    void OpenDirect(const std::string& strPath, FileKinds eKinds);
    bool CreateTemporary(unsigned nMode, bool bExactMode);
    bool PutInPlace();
    void StartWriteBack();

    int m_nFd = -1;
    int m_nError = 0;
    Mode m_eMode = Mode::temporary;
    std::size_t m_nFlushed = 0;   // bytes whose way to the disk has been started
    std::size_t m_nUnflushed = 0; // bytes written behind those
    std::string m_strTarget;      // the file to replace, symbolic links resolved
    std::string m_strTemporary;   // the temporary file's name, while it has one
};

/// Makes svBytes the content of the regular file at strPath (created when missing) through a
/// CFileReplacement; false, with the old file untouched unless it had to be written in place.
bool ReplaceFileContents(const std::string& strPath, std::string_view svBytes);

/// What reading a whole file found.
enum class FileReadState
{
    Missing,    ///< no file at the path
    Read,       ///< the bytes were read
    Unreadable, ///< something is there but cannot be read as a regular file
};

/// Reads the whole regular file at strPath into strBytes.
FileReadState ReadWholeFile(const std::string& strPath, std::string& strBytes);

/// True when both paths name one existing regular file, however they are spelt.
bool IsSameFile(const std::string& strPathA, const std::string& strPathB);

/// Whether this user may create and replace files in the folder strFolder.
bool MayWriteInFolder(const std::string& strFolder);

/// Creates strFolder and the folders above it that are missing, each only for its owner (0700)
/// from the start; false when it is not a folder afterwards.
bool CreatePrivateFolders(const std::string& strFolder);

/// The system's words for an error number, as a user should read them.
std::string SystemErrorText(int nError);

/// Makes a write beyond the process's file-size limit fail with an error, so that it can be
/// reported, instead of ending the process.
void ReportOversizedWrites();
