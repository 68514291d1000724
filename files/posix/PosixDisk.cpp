#include "PosixDisk.h"

#include "FileReplacement.h"
#include "Interrupted.h"
#include "NameFolding.h"
#include "ReadFile.h"
#include "ReplacementPlan.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
/// The system's fsync; 0 or its error number.
int Flush(int fd)
{
    return RetryOnInterrupt([&] { return ::fsync(fd); }) == 0 ? 0 : errno;
}

FileIdentity IdentityOf(const struct stat& st)
{
    return {.volume = st.st_dev, .fileLow = st.st_ino};
}

/// The disk's files as opened: the stream when it opened, its error number when it did not.
template <class Interface, class File> DiskOpening<Interface> Opening(std::unique_ptr<File> pFile)
{
    if (!pFile->IsOpen())
        return {nullptr, pFile->Error()};
    return {std::move(pFile), 0};
}

/// A new file in the folder at folder, named name; a folder that is not there (sub/.. of a
/// missing sub) by its full path with the parts that exist resolved, as its name is read.
ReplacedFile CreatedIn(CDisk& disk, const fs::path& folder, const std::string& name)
{
    const std::string path = folder.empty() ? "." : folder.string();
    if (const std::optional<FileIdentity> identity = disk.Identify(path, FileKinds::any))
        return {ReplacedFile::Kind::created, *identity, name};
    std::error_code error;
    const std::string full = fs::weakly_canonical(fs::absolute(path), error).string();
    if (const std::optional<FileIdentity> identity = disk.Identify(full, FileKinds::any))
        return {ReplacedFile::Kind::created, *identity, name};
    return {ReplacedFile::Kind::unknown, {}, full + '/' + name};
}
} // namespace

DiskOpening<CDiskReader> CPosixDisk::OpenRead(const std::string& strPath, FileKinds eKinds)
{
    return Opening<CDiskReader>(std::make_unique<CReadFile>(strPath, eKinds));
}

FileReadState CPosixDisk::ReadWholeFile(const std::string& strPath, std::string& strBytes)
{
    strBytes.clear();
    CReadFile file(strPath, FileKinds::regularOnly);
    if (!file.IsOpen())
        return file.Error() == ENOENT ? FileReadState::Missing : FileReadState::Unreadable;
    // Read straight into the string, sized once for the whole file and a byte more, so that the
    // read that finds the end needs no room of its own; doubling only for a file that grows
    // meanwhile. A large settings file costs one allocation and a few large reads.
    std::size_t nUsed = 0;
    strBytes.resize(std::max(file.SizeNow() + 1, std::size_t{64} * 1024));
    for (;;)
    {
        if (nUsed == strBytes.size())
            strBytes.resize(strBytes.size() * 2);
        const std::size_t nRead = file.Read(strBytes.data() + nUsed, strBytes.size() - nUsed);
        if (nRead == 0)
            break;
        nUsed += nRead;
    }
    strBytes.resize(nUsed);
    if (file.Error() != 0)
    {
        strBytes.clear();
        return FileReadState::Unreadable;
    }
    return FileReadState::Read;
}

DiskOpening<CDiskWriter> CPosixDisk::StartReplacement(const std::string& strPath, FileKinds eKinds,
                                                      CReplacementBatch* pBatch)
{
    // The batch is one this disk started.
    return Opening<CDiskWriter>(std::make_unique<CFileReplacement>(
        *this, strPath, eKinds, static_cast<CPosixReplacementBatch*>(pBatch)));
}

std::unique_ptr<CReplacementBatch> CPosixDisk::StartBatch(CReplacementBatch::Report report)
{
    return StartBatch(std::move(report), CPosixReplacementBatch::GroupSizeForOpenFiles());
}

std::unique_ptr<CReplacementBatch> CPosixDisk::StartBatch(CReplacementBatch::Report report,
                                                          std::size_t groupSize)
{
    return std::make_unique<CPosixReplacementBatch>(std::move(report), groupSize, *this);
}

std::optional<FileIdentity> CPosixDisk::Identify(const std::string& strPath, FileKinds eKinds)
{
    struct stat st
    {
    };
    if (::stat(strPath.c_str(), &st) != 0 ||
        (eKinds == FileKinds::regularOnly && !S_ISREG(st.st_mode)))
        return std::nullopt;
    return IdentityOf(st);
}

ReplacedFile CPosixDisk::WhatWritingReplaces(const std::string& strPath)
{
    if (const std::optional<FileIdentity> existing = Identify(strPath, FileKinds::any))
        return {ReplacedFile::Kind::existing, *existing, {}};
    // No file there yet, or a link, dangling, whose chain ends where the write would create its
    // file; where the way is refused, the link it stopped at.
    const WriteTarget target = FindWriteTarget(strPath);
    struct stat st
    {
    };
    if (target.folder.IsOpen() && ::fstat(target.folder.Get(), &st) == 0)
        return {ReplacedFile::Kind::created, IdentityOf(st), target.name};
    const fs::path seen = target.pathSeen;
    return CreatedIn(*this, seen.parent_path(), seen.filename().string());
}

std::vector<std::size_t> CPosixDisk::FirstOfSameName(const std::vector<std::string>& paths)
{
    std::vector<std::size_t> first(paths.size());
    // The paths by their folders, each folder probed once with the names meant for it.
    struct Folder
    {
        std::vector<std::size_t> at;
        std::vector<std::string> names;
    };
    std::map<FileIdentity, Folder> folders;
    for (std::size_t i = 0; i < paths.size(); ++i)
    {
        first[i] = i;
        WriteTarget target = FindWriteTarget(paths[i]);
        struct stat st
        {
        };
        if (target.error == 0 && !target.procLink && ::fstat(target.folder.Get(), &st) == 0)
        {
            Folder& folder = folders[IdentityOf(st)];
            folder.at.push_back(i);
            folder.names.push_back(std::move(target.name));
        }
    }
    for (const auto& [identity, folder] : folders)
    {
        if (folder.at.size() < 2)
            continue;
        // Reached again, and probed only while it is still the folder the paths led to.
        const WriteTarget target = FindWriteTarget(paths[folder.at.front()]);
        struct stat st
        {
        };
        if (target.error != 0 || ::fstat(target.folder.Get(), &st) != 0 ||
            !(IdentityOf(st) == identity))
            continue;
        const std::vector<std::size_t> same = FirstOfSameNameIn(target.folder.Get(), folder.names);
        for (std::size_t k = 0; k < same.size(); ++k)
            first[folder.at[k]] = folder.at[same[k]];
    }
    return first;
}

bool CPosixDisk::MayWriteIn(const std::string& strFolder)
{
    return !strFolder.empty() && ::access(strFolder.c_str(), W_OK | X_OK) == 0;
}

bool CPosixDisk::MayWrite(const std::string& strPath)
{
    return !strPath.empty() && ::access(strPath.c_str(), W_OK) == 0;
}

bool CPosixDisk::CreatePrivateFolders(const std::string& strFolder)
{
    // mkdir with 0700 itself, so that no moment shows the folder to others.
    fs::path partial;
    for (const fs::path& part : fs::path(strFolder))
    {
        partial /= part;
        ::mkdir(partial.c_str(), S_IRWXU);
    }
    std::error_code ec;
    return fs::is_directory(strFolder, ec);
}

int CPosixDisk::FlushFile(int fd)
{
    return Flush(fd);
}

int CPosixDisk::RenameInFolder(int folderFd, const char* from, const char* to)
{
    return ::renameat(folderFd, from, folderFd, to) == 0 ? 0 : errno;
}

int CPosixDisk::FlushFolder(int folderFd)
{
    // The folder is held as a path alone; a folder this user may not list (write and search
    // only) cannot be opened to be flushed, and is left to the file system as it was before.
    const CFileDescriptor folder = OpenAt(folderFd, ".", O_RDONLY | O_DIRECTORY);
    if (!folder.IsOpen())
        return errno == EACCES ? 0 : errno;
    return Flush(folder.Get());
}

CDisk& SystemDisk()
{
    static CPosixDisk disk;
    return disk;
}

std::string SystemErrorText(int nError)
{
    return std::strerror(nError);
}
