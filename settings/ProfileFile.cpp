#include "ProfileFile.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

struct FileCloser
{
    void operator()(std::FILE* pFile) const { std::fclose(pFile); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A name beside the target that no other writer uses; exclusive creation settles any clash.
FilePtr CreateTempBeside(const fs::path& target, fs::path& tempOut)
{
    auto nSeed = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    nSeed ^= reinterpret_cast<std::uintptr_t>(&tempOut);
    for (int nTry = 0; nTry < 16; ++nTry)
    {
        nSeed = nSeed * 6364136223846793005ULL + 1442695040888963407ULL;
        std::array<char, 24> szSuffix{};
        std::snprintf(szSuffix.data(), szSuffix.size(), ".%012llx.tmp", nSeed >> 16);
        tempOut = target;
        tempOut += szSuffix.data();
        if (FilePtr pFile{std::fopen(tempOut.c_str(), "wbx")})
            return pFile;
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(tempOut, ec)))
            return nullptr; // not a clash: the folder refuses new files
    }
    return nullptr;
}

bool WriteAndClose(FilePtr pFile, std::string_view svBytes)
{
    const bool bWritten =
        std::fwrite(svBytes.data(), 1, svBytes.size(), pFile.get()) == svBytes.size() &&
        std::fflush(pFile.get()) == 0 && !std::ferror(pFile.get());
    return std::fclose(pFile.release()) == 0 && bWritten;
}

} // namespace

FileBytes ReadFileBytes(const std::string& strPath)
{
    std::error_code ec;
    const auto status = fs::status(strPath, ec);
    if (status.type() == fs::file_type::not_found)
        return {};
    if (status.type() != fs::file_type::regular)
        return {FileReadState::Unreadable, {}};
    const FilePtr pFile{std::fopen(strPath.c_str(), "rb")};
    if (!pFile)
        return {FileReadState::Unreadable, {}};
    FileBytes file{FileReadState::Read, {}};
    std::array<char, 4096> buffer;
    std::size_t nRead = 0;
    while ((nRead = std::fread(buffer.data(), 1, buffer.size(), pFile.get())) > 0)
        file.m_strBytes.append(buffer.data(), nRead);
    if (std::ferror(pFile.get()))
        return {FileReadState::Unreadable, {}};
    return file;
}

bool ReplaceFileContents(const std::string& strPath, std::string_view svBytes)
{
    if (strPath.empty())
        return false;
    std::error_code ec;
    fs::path target = strPath;
    // Through a symbolic link to the file it names, so that the link itself survives.
    if (fs::is_symlink(fs::symlink_status(target, ec)))
    {
        target = fs::canonical(target, ec);
        if (ec)
            return false;
    }
    const auto status = fs::status(target, ec);
    const bool bExists = fs::exists(status);
    if (bExists)
    {
        // Only a regular file is replaced, and only one that could be written in place.
        if (!fs::is_regular_file(status) || !FilePtr{std::fopen(target.c_str(), "ab")})
            return false;
    }

    fs::path temp;
    FilePtr pTemp = CreateTempBeside(target, temp);
    if (!pTemp)
        return false;
    // The old file's permissions before any byte is in; best effort, the content matters more.
    if (bExists)
        fs::permissions(temp, status.permissions(), ec);
    bool bDone = WriteAndClose(std::move(pTemp), svBytes);
    if (bDone)
    {
        fs::rename(temp, target, ec);
        bDone = !ec;
    }
    if (!bDone)
        fs::remove(temp, ec);
    return bDone;
}
