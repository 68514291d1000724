#include "ReplacementPlan.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
constexpr int kMaxLinks = 40; // as the system's own path lookup allows
constexpr unsigned kModeBits = 07777;

/// The file a path ends at once every symbolic link on its last step is followed; a link to a
/// file that does not exist yet gives that file's path. Empty for a link to one of the process's
/// own descriptors (/dev/stdout, /dev/fd/3), which has no folder to put a file in.
std::string ResolveLinks(std::string path)
{
    for (int links = 0; links < kMaxLinks; ++links)
    {
        struct stat st
        {
        };
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::error_code ec;
        const fs::path link = fs::read_symlink(path, ec);
        if (ec)
            return path;
        const fs::path folder = fs::weakly_canonical(fs::absolute(path).parent_path(), ec);
        if (link.string().starts_with("/proc/") || folder.string().starts_with("/proc/"))
            return {};
        path = link.is_absolute() ? link.string() : (fs::path(path).parent_path() / link).string();
    }
    return path;
}

ReplacementPlan Refused(int error)
{
    ReplacementPlan plan;
    plan.error = error;
    return plan;
}

ReplacementPlan Direct(const std::string& path)
{
    ReplacementPlan plan;
    plan.mode = ReplacementMode::direct;
    plan.name = path;
    return plan;
}
} // namespace

ReplacementPlan ChooseReplacement(const std::string& path, FileKinds kinds)
{
    if (path.empty())
        return Refused(ENOENT);
    const std::string target = ResolveLinks(path);
    if (target.empty())
        return Direct(path);

    // Opened without waiting: it must be writable, and it is the way in when the folder refuses
    // a temporary file.
    RegularFileOpening existing = OpenRegularFile(AT_FDCWD, target.c_str(), O_WRONLY);
    if (existing.notRegular)
        return kinds == FileKinds::regularOnly ? Refused(existing.error) : Direct(target);
    struct stat st
    {
    };
    if (existing.error != ENOENT && (existing.error != 0 || ::fstat(existing.fd.Get(), &st) != 0))
        return Refused(existing.error != 0 ? existing.error : errno);

    ReplacementPlan plan;
    const fs::path folder = fs::path(target).parent_path();
    plan.folder = OpenAt(AT_FDCWD, folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY);
    if (!plan.folder.IsOpen())
        return Refused(errno);
    plan.name = fs::path(target).filename().string();
    if (!existing.fd.IsOpen())
        return plan;
    plan.existing = std::move(existing.fd);
    plan.permissions = st.st_mode & kModeBits;
    plan.owner = st.st_uid;
    plan.group = st.st_gid;
    if (::faccessat(plan.folder.Get(), ".", W_OK | X_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EPERM))
        plan.mode = ReplacementMode::inPlace;
    return plan;
}
