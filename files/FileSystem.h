// Files as the program opens them: every descriptor closed on exec, a source that never makes the
// window wait, and one way to replace a file so that it holds either its old or its new content.
// This header gathers the file layer; each part has its own.
#pragma once

#include "FileReplacement.h"
#include "ProcessSetup.h"
#include "ReadFile.h"
#include "RegularFile.h"

#include <string>

/// True when both paths name one existing regular file, however they are spelt.
bool IsSameFile(const std::string& strPathA, const std::string& strPathB);

/// Whether this user may create and replace files in the folder strFolder.
bool MayWriteInFolder(const std::string& strFolder);

/// Whether this user may write the existing file strPath.
bool MayWriteFile(const std::string& strPath);

/// Creates strFolder and the folders above it that are missing, each only for its owner (0700)
/// from the start; false when it is not a folder afterwards.
bool CreatePrivateFolders(const std::string& strFolder);

/// The system's words for an error number, as a user should read them.
std::string SystemErrorText(int nError);
