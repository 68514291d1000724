#include "FileSystem.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

bool MayWriteInFolder(const std::string& strFolder)
{
    return !strFolder.empty() && ::access(strFolder.c_str(), W_OK | X_OK) == 0;
}

bool MayWriteFile(const std::string& strPath)
{
    return !strPath.empty() && ::access(strPath.c_str(), W_OK) == 0;
}

bool CreatePrivateFolders(const std::string& strFolder)
{
    // mkdir with 0700 itself, so that no moment shows the folder to others.
    fs::path partial;
    for (const fs::path& part : fs::path(strFolder))
    {
        partial /= part;
        ::mkdir(partial.c_str(), S_IRWXU);
    }
    std::error_code ec;
    return fs::is_directory(strFolder, ec);
}

bool IsSameFile(const std::string& strPathA, const std::string& strPathB)
{
    // Only a regular file is emptied by writing it; a device or a pipe on both sides (a
    // terminal as input and output) is no danger.
    std::error_code error;
    return fs::equivalent(strPathA, strPathB, error) && !error &&
           fs::is_regular_file(strPathA, error) && !error;
}

std::string SystemErrorText(int nError)
{
    return std::strerror(nError);
}
