#pragma once

// A FAT file system of its own (mkfs.vfat) mounted through FUSE (fusefat): a folder that folds
// the case of names, and whose files get new numbers at each mount. It uses no test framework.

#include <filesystem>

#include <sys/types.h>

/// A small FAT image in folder, mounted at folder/fat for one test and unmounted at the end.
class CFatFolder
{
public:
    /// Why a test that needs the folder is skipped where it cannot be mounted.
    static constexpr const char* kNoFuse = "no /dev/fuse here to mount a FAT image with fusefat";

    explicit CFatFolder(const std::filesystem::path& folder);
    ~CFatFolder();
    CFatFolder(const CFatFolder&) = delete;
    CFatFolder& operator=(const CFatFolder&) = delete;
    CFatFolder(CFatFolder&&) = delete;
    CFatFolder& operator=(CFatFolder&&) = delete;

    /// Whether the machine has FUSE at all; where it has, a folder that did not mount is a
    /// failure, not a reason to skip.
    static bool HasFuse();

    bool Mounted() const { return m_pid > 0; }

    /// The mounted folder.
    const std::filesystem::path& Path() const { return m_mount; }

    /// Unmounts the image and mounts it again, as a removable disk comes back; false when it
    /// did not come back.
    bool Remount();

private:
    bool Mount();
    void Unmount();

    std::filesystem::path m_image;
    std::filesystem::path m_mount;
    pid_t m_pid = -1; ///< the file system's server, in the foreground
};
