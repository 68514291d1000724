// The temporary files that runs killed midway left behind.
#pragma once

/// Removes from the folder folderFd the temporary files that replacements killed midway left
/// there: only files named and marked as such (see TemporaryFiles.h) that no live writer holds
/// locked, files with the marked name of one still being made that are still empty, and this
/// user's folders of that name that a killed check of names left, with the empty files in them.
/// Once per folder is enough for a process: its own temporaries are never stale.
void RemoveStaleTemporaries(int folderFd);
