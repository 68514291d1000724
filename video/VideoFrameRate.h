// The frame rate of a video file, read from its container with libavformat.
#pragma once

#include "VideoRate.h"
#include "VideoRateRead.h"

#include <span>
#include <string>

// The problems told here are those the file itself gives: never Unreadable or NotInstalled, which
// only say how a helper process running these ended.

/// A video opened for reading, or why it was not.
struct VideoFileOpening
{
    int nFd = -1; ///< close-on-exec and the caller's to close; -1 when not opened
    VideoRateProblem eProblem = VideoRateProblem::None; ///< NotRegularFile or CannotOpen
    int nError = 0;                                     ///< errno of a failed open
};

/// Opens a regular file for reading; anything else is refused before it is opened, so that a
/// FIFO or a device can never block or be disturbed.
VideoFileOpening OpenVideoFile(const std::string& strPath);

/// The first video stream's base frame rate, else its average rate, of the regular file at
/// strPath in a common video container; reads only the headers and the start of the streams,
/// and opens nothing but that one file. libavformat's allocations are capped at 64 MiB each, for
/// the whole process, from the first read on.
VideoRateResult ReadVideoFrameRate(const std::string& strPath);

/// The same for the regular file open at nFd, which it closes; strName only hints at the
/// container by its extension.
VideoRateResult ReadVideoFrameRateFromDescriptor(int nFd, const std::string& strName);

/// The same for bytes in memory, read as a file's content would be.
VideoRateResult ReadVideoFrameRateFromBytes(std::span<const unsigned char> bytes);
