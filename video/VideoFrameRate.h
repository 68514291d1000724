// The frame rate of a video file, read from its container with libavformat.
#pragma once

#include "VideoRate.h"
#include "VideoRateRead.h"

#include <optional>
#include <span>
#include <string>

/// Why a file gave no frame rate: what the bytes themselves can tell, a part of VideoRateProblem
/// (which adds how a helper process ended). Its own type while the window switches over it.
enum class VideoRateFailure
{
    None,           ///< a rate was read
    NotRegularFile, ///< a folder, FIFO, device or socket: never opened
    CannotOpen,     ///< missing or unreadable
    NotMedia,       ///< not in one of the video containers read here
    NoVideoStream,  ///< a container without a video stream (sound only, say)
    UnknownRate,    ///< a video stream whose rate the container does not tell
    TooSlow,        ///< not read within the time allowed (a slow disk or network share)
};

/// The same problem as the helper's callers know it.
VideoRateProblem ProblemOf(VideoRateFailure eFailure);

/// A frame rate, or none and why.
struct VideoRateOutcome
{
    std::optional<VideoRate> rate;
    VideoRateFailure eFailure = VideoRateFailure::None;
    std::string strReason; ///< the failure in words; empty with a rate
};

/// The first video stream's average frame rate, else its base rate, of the regular file at
/// strPath in a common video container; reads only the headers and the start of the streams,
/// and opens nothing but that one file. libavformat's allocations are capped at 64 MiB each, for
/// the whole process, from the first read on.
VideoRateOutcome ReadVideoFrameRate(const std::string& strPath);

/// The same for the regular file open at nFd, which it closes; strName only hints at the
/// container by its extension.
VideoRateOutcome ReadVideoFrameRateFromDescriptor(int nFd, const std::string& strName);

/// The same for bytes in memory, read as a file's content would be.
VideoRateOutcome ReadVideoFrameRateFromBytes(std::span<const unsigned char> bytes);
