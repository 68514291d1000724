#include "ReplacementPlan.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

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

/// Whether the kernel's rule for protected links lets this process follow the link st in the
/// folder folderSt: in a sticky folder that anyone may write, only a link of the folder's owner or
/// of this user is followed, whatever the system is set to.
bool MayFollow(const struct stat& folderSt, const struct stat& linkSt)
{
    const bool bShared = (folderSt.st_mode & S_ISVTX) != 0 && (folderSt.st_mode & S_IWOTH) != 0;
    return !bShared || linkSt.st_uid == folderSt.st_uid || linkSt.st_uid == ::geteuid();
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

/// The folder and the name that path ends at once every symbolic link on its last step is
/// followed, each link checked against the rule for protected links and read from the very
/// file checked. A link to one of the process's own descriptors (/dev/stdout, /dev/fd/3) ends at
/// its entry in /proc, which is written directly.
ReplacementPlan FollowLinks(const std::string& path)
{
    ReplacementPlan plan;
    CFileDescriptor base; // the folder a relative link is read from; the working folder at first
    std::string rest = path;
    for (int links = 0;; ++links)
    {
        std::string folder;
        if (!Split(rest, folder, plan.name))
            return Refused(EISDIR);
        plan.folder =
            OpenAt(base.IsOpen() ? base.Get() : AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY);
        if (!plan.folder.IsOpen())
            return Refused(errno);
        const CFileDescriptor link =
            OpenAt(plan.folder.Get(), plan.name.c_str(), O_PATH | O_NOFOLLOW);
        struct stat linkSt
        {
        };
        if (!link.IsOpen() || ::fstat(link.Get(), &linkSt) != 0 || !S_ISLNK(linkSt.st_mode))
            return plan;
        if (IsProcFolder(plan.folder))
        {
            plan.mode = ReplacementMode::direct;
            plan.followLast = true;
            return plan;
        }
        struct stat folderSt
        {
        };
        if (::fstat(plan.folder.Get(), &folderSt) != 0)
            return Refused(errno);
        if (!MayFollow(folderSt, linkSt))
            return Refused(EACCES);
        if (links == kMaxLinks)
            return Refused(ELOOP);
        char target[PATH_MAX];
        const ssize_t length = ::readlinkat(link.Get(), "", target, sizeof target);
        if (length < 0)
            return Refused(errno);
        if (static_cast<std::size_t>(length) == sizeof target)
            return Refused(ENAMETOOLONG);
        rest.assign(target, static_cast<std::size_t>(length));
        base = std::move(plan.folder);
    }
}
} // namespace

ReplacementPlan ChooseReplacement(const std::string& path, FileKinds kinds)
{
    if (path.empty())
        return Refused(ENOENT);
    ReplacementPlan plan = FollowLinks(path);
    if (plan.error != 0 || plan.mode == ReplacementMode::direct)
        return plan;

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
    struct stat st
    {
    };
    if (existing.error == ENOENT)
        return plan;
    if (existing.error != 0 || ::fstat(existing.fd.Get(), &st) != 0)
        return Refused(existing.error != 0 ? existing.error : errno);
    plan.existing = std::move(existing.fd);
    plan.permissions = st.st_mode & kModeBits;
    plan.owner = st.st_uid;
    plan.group = st.st_gid;
    if (::faccessat(plan.folder.Get(), ".", W_OK | X_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EPERM))
        plan.mode = ReplacementMode::inPlace;
    return plan;
}
