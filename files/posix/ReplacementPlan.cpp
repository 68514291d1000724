#include "ReplacementPlan.h"

#include <cerrno>
#include <climits>
#include <filesystem>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
constexpr int kMaxLinks = 40; // as the system's own path lookup allows
constexpr unsigned kModeBits = 07777;

ReplacementPlan Refused(int error)
{
    ReplacementPlan plan;
    plan.error = error;
    return plan;
}

bool IsProcFolder(const CFileDescriptor& folder)
{
    struct statfs info
    {
    };
    return ::fstatfs(folder.Get(), &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

/// The kernel's rule for what others put in a sticky folder: where those with the mode bits
/// writers may write the folder, only what belongs to the folder's owner or to this process is
/// trusted.
bool IsTrustedIn(const struct stat& folderSt, uid_t owner, mode_t writers)
{
    const bool bShared = (folderSt.st_mode & S_ISVTX) != 0 && (folderSt.st_mode & writers) != 0;
    return !bShared || owner == folderSt.st_uid || owner == ::geteuid();
}

/// Whether the kernel's rule for protected links lets this process follow the link st in the
/// folder folderSt: in a sticky folder that anyone may write, only a link of the folder's owner or
/// of this user is followed, whatever the system is set to.
bool MayFollow(const struct stat& folderSt, const struct stat& linkSt)
{
    return IsTrustedIn(folderSt, linkSt.st_uid, S_IWOTH);
}

/// Splits path into its folder and its last name; false when it ends in a slash, which only a
/// folder may.
bool Split(const std::string& path, std::string& folder, std::string& name)
{
    if (path.ends_with('/'))
        return false;
    const std::size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    return true;
}

} // namespace

int MayWriteFileIn(int folderFd, const struct stat& fileSt)
{
    if (!S_ISREG(fileSt.st_mode) && !S_ISFIFO(fileSt.st_mode))
        return 0;
    struct stat folderSt
    {
    };
    if (::fstat(folderFd, &folderSt) != 0)
        return errno;
    // As fs.protected_regular=2 and fs.protected_fifos=2 count them: the group's writers too.
    return IsTrustedIn(folderSt, fileSt.st_uid, S_IWOTH | S_IWGRP) ? 0 : EACCES;
}

WriteTarget FindWriteTarget(const std::string& path)
{
    WriteTarget target;
    target.pathSeen = path;
    if (path.empty())
    {
        target.error = ENOENT;
        return target;
    }
    CFileDescriptor base; // the folder a relative link is read from; the working folder at first
    std::string rest = path;
    for (int links = 0;; ++links)
    {
        std::string folder;
        if (!Split(rest, folder, target.name))
        {
            target.error = EISDIR;
            return target;
        }
        target.folder =
            OpenAt(base.IsOpen() ? base.Get() : AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY);
        if (!target.folder.IsOpen())
        {
            target.error = errno;
            return target;
        }
        const CFileDescriptor link =
            OpenAt(target.folder.Get(), target.name.c_str(), O_PATH | O_NOFOLLOW);
        struct stat linkSt
        {
        };
        if (!link.IsOpen() || ::fstat(link.Get(), &linkSt) != 0 || !S_ISLNK(linkSt.st_mode))
            return target;
        if (IsProcFolder(target.folder))
        {
            target.procLink = true;
            return target;
        }
        struct stat folderSt
        {
        };
        if (::fstat(target.folder.Get(), &folderSt) != 0)
            target.error = errno;
        else if (!MayFollow(folderSt, linkSt))
            target.error = EACCES;
        else if (links == kMaxLinks)
            target.error = ELOOP;
        if (target.error != 0)
            return target;
        char text[PATH_MAX];
        const ssize_t length = ::readlinkat(link.Get(), "", text, sizeof text);
        if (length < 0 || static_cast<std::size_t>(length) == sizeof text)
        {
            target.error = length < 0 ? errno : ENAMETOOLONG;
            return target;
        }
        rest.assign(text, static_cast<std::size_t>(length));
        target.pathSeen = (fs::path(target.pathSeen).parent_path() / rest).string();
        base = std::move(target.folder);
    }
}

ReplacementPlan ChooseReplacement(const std::string& path, FileKinds kinds)
{
    WriteTarget target = FindWriteTarget(path);
    if (target.error != 0)
        return Refused(target.error);
    ReplacementPlan plan;
    plan.folder = std::move(target.folder);
    plan.name = std::move(target.name);
    if (target.procLink)
    {
        plan.mode = ReplacementMode::direct;
        plan.followLast = true;
        return plan;
    }

    // Another user's file in a shared sticky folder is refused before anything opens it, and
    // what is opened below is checked again, should it have been put there since.
    struct stat st
    {
    };
    if (::fstatat(plan.folder.Get(), plan.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        if (const int error = MayWriteFileIn(plan.folder.Get(), st); error != 0)
            return Refused(error);

    // Opened without waiting and without following a link put there since: it must be
    // writable, and it is the way in when the folder refuses a temporary file.
    RegularFileOpening existing =
        OpenRegularFile(plan.folder.Get(), plan.name.c_str(), O_WRONLY | O_NOFOLLOW);
    if (existing.notRegular)
    {
        if (kinds == FileKinds::regularOnly)
            return Refused(existing.error);
        plan.mode = ReplacementMode::direct;
        return plan;
    }
    if (existing.error == ENOENT)
        return plan;
    if (existing.error != 0 || ::fstat(existing.fd.Get(), &st) != 0)
        return Refused(existing.error != 0 ? existing.error : errno);
    if (const int error = MayWriteFileIn(plan.folder.Get(), st); error != 0)
        return Refused(error);
    plan.existing = std::move(existing.fd);
    plan.permissions = st.st_mode & kModeBits;
    plan.owner = st.st_uid;
    plan.group = st.st_gid;
    if (::faccessat(plan.folder.Get(), ".", W_OK | X_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EPERM))
        plan.mode = ReplacementMode::inPlace;
    return plan;
}
