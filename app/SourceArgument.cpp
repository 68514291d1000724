#include "SourceArgument.h"

#include <filesystem>

std::optional<std::string> SourceFromArguments(const std::vector<std::string>& arguments,
                                               const std::string& strWorkingFolder)
{
    for (const std::string& strArgument : arguments)
    {
        if (strArgument.empty() || strArgument.starts_with('-'))
            continue;
        // Joined by name only: ".." and links stay for the system to resolve when the file is
        // read.
        const std::filesystem::path argument(strArgument);
        if (argument.is_absolute() || strWorkingFolder.empty())
            return strArgument;
        return (std::filesystem::path(strWorkingFolder) / argument).string();
    }
    return std::nullopt;
}
