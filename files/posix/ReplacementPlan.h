// How a file is to be replaced, decided before anything is created.
#pragma once

#include "Descriptor.h"
#include "RegularFile.h"

#include <string>

#include <sys/stat.h>
#include <sys/types.h>

enum class ReplacementMode
{
    beside,  ///< a temporary file in the target's folder, renamed over the target at the commit
    inPlace, ///< the target itself: its folder refuses new files, the file may be written
    direct,  ///< a pipe, a device or one of the process's own descriptors, written as it is
};

/// The way to replace a file, and what was opened to decide it.
struct ReplacementPlan
{
    ReplacementMode mode = ReplacementMode::beside;
    int error = 0;            ///< the system's error number when the file may not be replaced
    CFileDescriptor folder;   ///< the target's folder, symbolic links followed
    std::string name;         ///< the target's name in it
    bool followLast = false;  ///< direct: the name is a link to one of the process's descriptors
    CFileDescriptor existing; ///< the existing regular target, open for writing
    unsigned permissions = 0; ///< the existing target's mode bits
    uid_t owner = 0;          ///< and its owner and group
    gid_t group = 0;
};

/// Where writing a path lands once every symbolic link on its last step is followed.
struct WriteTarget
{
    int error = 0;          ///< the system's error number when the way there is refused
    CFileDescriptor folder; ///< the folder reached, kept open; closed when none could be opened
    std::string name;       ///< the name in it: the target, or the link the way stopped at
    bool procLink = false;  ///< the name is a link to one of the process's own descriptors
    std::string pathSeen;   ///< the path as far as the links were followed, for reports
};

/// 0 when this process may write the existing file fileSt in the folder open as folderFd by the
/// kernel's rule for protected regular files and FIFOs at its strictest, whatever the system is
/// set to: in a sticky folder that others or its group may write, a regular file or FIFO that is
/// neither the folder owner's nor this user's is refused (EACCES), for root too, so that nothing
/// of this user's goes into a file another user planted there. The system's error number when the
/// folder cannot be looked at.
int MayWriteFileIn(int folderFd, const struct stat& fileSt);

/// The one walk to the file that writing path replaces, for the writer and for the checks before
/// it. A symbolic link at its end is followed only as the kernel's rule for protected links would
/// allow, whatever the system is set to: in a sticky folder that anyone may write, a link that is
/// neither the folder owner's nor this user's is refused (EACCES). Each link is read from the very
/// file checked. A link to one of the process's own descriptors (/dev/stdout, /dev/fd/3) ends at
/// its entry in /proc.
WriteTarget FindWriteTarget(const std::string& path);

/// The plan for replacing the file at path (see FindWriteTarget). The folder found is kept open, so
/// that nothing another user does to the path afterwards changes where the file goes; an existing
/// file there that MayWriteFileIn refuses is refused with its error, looked at before it is
/// opened and again once it is.
ReplacementPlan ChooseReplacement(const std::string& path, FileKinds kinds);
