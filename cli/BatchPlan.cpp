#include "BatchPlan.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

namespace
{
constexpr std::string_view kStreamName = "-";

/// The file an output writes, as the disk tells it; a stream by its name.
ReplacedFile OutputKey(CDisk& disk, const std::string& path)
{
    if (path == kStreamName)
        return {ReplacedFile::Kind::unknown, {}, path};
    return disk.WhatWritingReplaces(path);
}

/// Gives new files that their folder's file system takes as one name one key: a file that does
/// not exist yet has no identity, and a folder may fold case or normalise Unicode.
void FoldNewNames(CDisk& disk, const std::vector<std::string>& outputs,
                  std::vector<ReplacedFile>& keys)
{
    std::map<FileIdentity, std::vector<std::size_t>> newIn;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i].kind == ReplacedFile::Kind::created)
            newIn[keys[i].identity].push_back(i);
    for (const auto& [folder, at] : newIn)
    {
        if (at.size() < 2)
            continue;
        std::vector<std::string> paths;
        paths.reserve(at.size());
        for (const std::size_t i : at)
            paths.push_back(outputs[i]);
        const std::vector<std::size_t> first = disk.FirstOfSameName(paths);
        for (std::size_t k = 0; k < at.size(); ++k)
            keys[at[k]].name = keys[at[first[k]]].name;
    }
}
} // namespace

std::string BatchRefusal(CDisk& disk, const std::vector<std::string>& inputs,
                         const std::vector<std::string>& outputs)
{
    // Only a regular file is emptied by writing it: a terminal as input and output is no danger.
    std::map<ReplacedFile, std::size_t> inputAt;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i] != kStreamName)
            if (const std::optional<FileIdentity> identity =
                    disk.Identify(inputs[i], FileKinds::regularOnly))
                inputAt.try_emplace(ReplacedFile{ReplacedFile::Kind::existing, *identity, {}}, i);

    std::vector<ReplacedFile> keys;
    keys.reserve(outputs.size());
    for (const std::string& output : outputs)
        keys.push_back(OutputKey(disk, output));
    FoldNewNames(disk, outputs, keys);

    // The first output at fault is named, and the first input it meets.
    std::map<ReplacedFile, std::size_t> writerOf;
    for (std::size_t i = 0; i < outputs.size(); ++i)
    {
        if (const auto input = inputAt.find(keys[i]); input != inputAt.end())
            return "the output " + outputs[i] + " is the input " + inputs[input->second] +
                   " (choose another name with -o or --extension)";
        const auto [writer, bFirst] = writerOf.try_emplace(keys[i], i);
        if (!bFirst)
            return "the inputs " + inputs[writer->second] + " and " + inputs[i] +
                   " would both write " + outputs[i];
    }
    return {};
}
