#pragma once

#include <optional>
#include <string>
#include <vector>

/// What files dropped on the window change.
struct DroppedFileChanges
{
    std::optional<std::string> strSource;    ///< the first regular file that holds no video
    std::optional<std::string> strFrameRate; ///< the rate text of the first video with a rate
};

/// Sorts dropped paths (the system's bytes): a video gives its frame-rate text, a video without
/// a readable rate nothing, any other regular file is a source. What is not a regular file is
/// never opened and changes nothing.
DroppedFileChanges SortDroppedFiles(const std::vector<std::string>& paths);
