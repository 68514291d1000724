#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "VideoRateRead.h"

/// What files dropped on the window change.
struct DroppedFileChanges
{
    std::optional<std::string> strSource;    ///< the SubRip file, else the first file with no video
    std::optional<std::string> strFrameRate; ///< the rate text of the first video with a rate
};

/// Sorts dropped paths (the system's bytes), one video read at a time: a video gives its
/// frame-rate text, a video without a readable rate nothing, any other regular file is a source.
/// A name ending in ".srt" is a source at once, never read as a video. Nothing here looks at a
/// file: the helper refuses what is not a regular file unopened, and that changes nothing.
class CDroppedFiles
{
public:
    explicit CDroppedFiles(const std::vector<std::string>& paths);

    /// The file whose video reading decides its kind next; null when nothing is left to read.
    const std::string* NextToRead() const;
    /// Sorts NextToRead() by what reading its video gave.
    void TakeReading(const VideoRateResult& result);
    /// The changes decided since the last call.
    DroppedFileChanges TakeChanges();

private:
    void TakeSource(const std::string& strPath);

    std::deque<std::string> m_toRead;
    bool m_bSourceFound = false;
    bool m_bRateFound = false;
    DroppedFileChanges m_changes;
};
