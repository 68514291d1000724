#include "SourceArgument.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::optional<std::string> SourceFromArguments(const std::vector<std::string>& arguments)
{
    for (const std::string& strArgument : arguments)
    {
        std::error_code ec;
        if (strArgument.empty() || !fs::is_regular_file(strArgument, ec))
            continue;
        // The folder resolved as the system sees it ("..", ".", links); the file keeps its name.
        const fs::path file = fs::absolute(strArgument, ec);
        const fs::path folder = fs::canonical(file.parent_path(), ec);
        if (!ec)
            return (folder / file.filename()).string();
    }
    return std::nullopt;
}
