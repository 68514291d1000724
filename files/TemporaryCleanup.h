// The temporary files that runs killed midway left behind.
#pragma once

#include <string>

/// Removes the temporary files of the file named targetName that earlier runs left in the folder
/// folderFd. A live writer holds a lock on its temporary file, so only abandoned ones are taken.
void RemoveStaleTemporaries(int folderFd, const std::string& targetName);
