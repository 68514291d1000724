#include "SourceArgument.h"

#include "Disk.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::optional<std::string> SourceFromArguments(const std::vector<std::string>& arguments)
{
    for (const std::string& strArgument : arguments)
    {
        if (strArgument.empty() || !SystemDisk().IsRegularFile(strArgument))
            continue;
        std::error_code ec;
        // The folder resolved as the system sees it ("..", ".", links); the file keeps its name.
        const fs::path file = fs::absolute(strArgument, ec);
        const fs::path folder = fs::canonical(file.parent_path(), ec);
        if (!ec)
            return (folder / file.filename()).string();
    }
    return std::nullopt;
}
