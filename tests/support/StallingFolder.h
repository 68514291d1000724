#pragma once

// A FUSE folder whose files stall (served by stalling_fs.py): the stalled disk that the video
// helper's deadline is for. It uses no test framework.

#include <filesystem>
#include <string>
#include <string_view>

#include <sys/types.h>

/// The stalling folder mounted for one test; its stalls released, and it unmounted, at the end.
/// Its files: open.mkv stalls an open, stat.mkv a look at its attributes, read.mkv a read of its
/// bytes, and video.mkv gives the video's bytes as they are.
class CStallingFolder
{
public:
    /// Why a test that needs the folder is skipped where it could not be mounted.
    static constexpr const char* kNotMounted =
        "no FUSE folder could be mounted here (/dev/fuse, fusermount, python3-fusepy)";

    /// Mounts the folder at mount (made here), its files holding the bytes of video.
    CStallingFolder(const std::filesystem::path& mount, const std::filesystem::path& video);
    ~CStallingFolder();
    CStallingFolder(const CStallingFolder&) = delete;
    CStallingFolder& operator=(const CStallingFolder&) = delete;
    CStallingFolder(CStallingFolder&&) = delete;
    CStallingFolder& operator=(CStallingFolder&&) = delete;

    bool Mounted() const { return m_bMounted; }

    /// Waits, at most half a minute, for the folder's server to say svLine: "opening",
    /// "looking" or "reading" once a request has come to the stall of that step. Lines before
    /// it are passed over.
    bool WaitForLine(std::string_view svLine);

private:
    std::filesystem::path m_mount;
    pid_t m_pid = -1;
    int m_nInput = -1;
    int m_nOutput = -1;
    std::string m_strUnread; ///< what the server said after the last line waited for
    bool m_bMounted = false;
};

/// In a GoogleTest test: skipped, with the reason, where the folder could not be mounted.
#define SKIP_WITHOUT_STALLING_FOLDER(folder)                                                       \
    if (!(folder).Mounted())                                                                       \
    GTEST_SKIP() << CStallingFolder::kNotMounted
