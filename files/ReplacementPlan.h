// How a file is to be replaced, decided before anything is created.
#pragma once

#include "Descriptor.h"
#include "RegularFile.h"

#include <string>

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
    CFileDescriptor folder;   ///< beside, inPlace: the target's folder
    std::string name;         ///< beside, inPlace: the target's name in it; direct: the path
    CFileDescriptor existing; ///< the existing regular target, open for writing
    unsigned permissions = 0; ///< the existing target's mode bits
    uid_t owner = 0;          ///< and its owner and group
    gid_t group = 0;
};

/// The plan for replacing the file at path, symbolic links followed.
ReplacementPlan ChooseReplacement(const std::string& path, FileKinds kinds);
