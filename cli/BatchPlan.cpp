#include "BatchPlan.h"

#include <climits>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
constexpr std::string_view kStreamName = "-";
constexpr int kMaxLinks = 40; // as the system's own path lookup allows

/// The file a path stands for: an existing one by its device and inode, a new one by its
/// folder's identity and its name as bytes; a stream, or a new file in a folder that cannot be
/// found, by its text.
struct FileKey
{
    enum class Kind
    {
        existing,
        created,
        text,
    };
    Kind kind = Kind::text;
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;

    bool operator<(const FileKey& other) const
    {
        return std::tie(kind, device, inode, name) <
               std::tie(other.kind, other.device, other.inode, other.name);
    }
};

std::optional<FileKey> ExistingKey(const std::string& path, bool bRegularOnly)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0 || (bRegularOnly && !S_ISREG(st.st_mode)))
        return std::nullopt;
    return FileKey{FileKey::Kind::existing, st.st_dev, st.st_ino, {}};
}

/// The text of the symbolic link at path; nothing when it is not one.
std::optional<std::string> LinkText(const std::string& path)
{
    std::string text(PATH_MAX, '\0');
    const ssize_t nLength = ::readlink(path.c_str(), text.data(), text.size());
    if (nLength < 0 || static_cast<std::size_t>(nLength) >= text.size())
        return std::nullopt;
    text.resize(static_cast<std::size_t>(nLength));
    return text;
}

/// Identifies the files that outputs would write, each folder looked up once.
class COutputKeys
{
public:
    FileKey Of(const std::string& path)
    {
        if (path == kStreamName)
            return {FileKey::Kind::text, 0, 0, path};
        if (std::optional<FileKey> existing = ExistingKey(path, false))
            return *std::move(existing);
        // No file there yet, or a link, dangling, whose chain ends where the write would
        // create its file.
        fs::path target = path;
        for (int nLinks = 0; nLinks < kMaxLinks; ++nLinks)
        {
            struct stat st
            {
            };
            if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
                break;
            const std::optional<std::string> link = LinkText(target);
            if (!link)
                break;
            target = target.parent_path() / *link;
        }
        FileKey key = Folder(target.parent_path().string());
        if (key.kind == FileKey::Kind::text)
            key.name += '/';
        else
            key.kind = FileKey::Kind::created;
        key.name += target.filename().string();
        return key;
    }

private:
    /// A folder by its identity; one that is not there (sub/.. of a missing sub) by its full
    /// path with the parts that exist resolved, as its name is read.
    const FileKey& Folder(const std::string& folder)
    {
        const auto [it, bNew] = m_folders.try_emplace(folder);
        if (!bNew)
            return it->second;
        const std::string path = folder.empty() ? "." : folder;
        if (std::optional<FileKey> existing = ExistingKey(path, false))
            return it->second = *std::move(existing);
        std::error_code error;
        const std::string full = fs::weakly_canonical(fs::absolute(path), error).string();
        if (std::optional<FileKey> existing = ExistingKey(full, false))
            return it->second = *std::move(existing);
        return it->second = FileKey{FileKey::Kind::text, 0, 0, full};
    }

    std::map<std::string, FileKey> m_folders;
};
} // namespace

std::string BatchRefusal(const std::vector<std::string>& inputs,
                         const std::vector<std::string>& outputs)
{
    // Only a regular file is emptied by writing it: a terminal as input and output is no danger.
    std::map<FileKey, std::size_t> inputAt;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i] != kStreamName)
            if (std::optional<FileKey> key = ExistingKey(inputs[i], true))
                inputAt.try_emplace(*std::move(key), i);

    // The first output at fault is named, and the first input it meets.
    COutputKeys keys;
    std::map<FileKey, std::size_t> writerOf;
    for (std::size_t i = 0; i < outputs.size(); ++i)
    {
        FileKey key = keys.Of(outputs[i]);
        if (const auto input = inputAt.find(key); input != inputAt.end())
            return "the output " + outputs[i] + " is the input " + inputs[input->second] +
                   " (choose another name with -o or --extension)";
        const auto [writer, bFirst] = writerOf.try_emplace(std::move(key), i);
        if (!bFirst)
            return "the inputs " + inputs[writer->second] + " and " + inputs[i] +
                   " would both write " + outputs[i];
    }
    return {};
}
