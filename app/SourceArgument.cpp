#include "SourceArgument.h"

#include <filesystem>

namespace
{

// The paths' bytes are UTF-8 on Windows, as the file layer's, and the system's bytes elsewhere:
// a path made from UTF-8 code units keeps them either way, where one made from chars would take
// Windows' code page.
std::filesystem::path PathOf(const std::string& strPath)
{
    return {std::u8string(strPath.begin(), strPath.end())};
}

} // namespace

std::optional<std::string> SourceFromArguments(const std::vector<std::string>& arguments,
                                               const std::string& strWorkingFolder)
{
    for (const std::string& strArgument : arguments)
    {
        if (strArgument.empty() || strArgument.starts_with('-'))
            continue;
        // Joined by name only: ".." and links stay for the system to resolve when the file is
        // read.
        const std::filesystem::path argument = PathOf(strArgument);
        if (argument.is_absolute() || strWorkingFolder.empty())
            return strArgument;
        const std::u8string strJoined = (PathOf(strWorkingFolder) / argument).u8string();
        return std::string(strJoined.begin(), strJoined.end());
    }
    return std::nullopt;
}
