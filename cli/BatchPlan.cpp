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

    // The first output at fault is named, and the first input it meets.
    std::map<ReplacedFile, std::size_t> writerOf;
    for (std::size_t i = 0; i < outputs.size(); ++i)
    {
        ReplacedFile key = OutputKey(disk, outputs[i]);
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
