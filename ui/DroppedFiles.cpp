/*
 * Sorts dropped paths in order: non-regular files are skipped unopened, each other file is classed
 * by KindOf, the first source and the first known rate are kept, and the loop stops once both are
 * set. Without QUORVANE_VIDEO each regular file is a source.
 */
#include "DroppedFiles.h"

#include "RegularFile.h"

#ifdef QUORVANE_VIDEO
#include "FrameRateText.h"
#include "VideoFrameRate.h"
#endif

namespace
{

enum class DroppedKind
{
    Ignored,
    Source,
    Video,
};

/// The kind of one regular file, and its rate text when it is a video with one.
DroppedKind KindOf(const std::string& strPath, std::optional<std::string>& strRateText)
{
#ifdef QUORVANE_VIDEO
    const VideoRateOutcome outcome = ReadVideoFrameRate(strPath);
    // A video with no readable rate still counts as a video, so it can never become the source;
    // files that cannot be opened or hold no video stream fall through to Source.
    switch (outcome.eFailure)
    {
    case VideoRateFailure::None:
        strRateText = FrameRateTextForRate(outcome.rate->nNumerator, outcome.rate->nDenominator);
        return DroppedKind::Video;
    case VideoRateFailure::UnknownRate:
        return DroppedKind::Video;
    case VideoRateFailure::NotRegularFile:
    case VideoRateFailure::TooSlow:
        return DroppedKind::Ignored;
    case VideoRateFailure::CannotOpen:
    case VideoRateFailure::NotMedia:
    case VideoRateFailure::NoVideoStream:
        break;
    }
#else
    (void)strPath;
    (void)strRateText;
#endif
    return DroppedKind::Source;
}

} // namespace

DroppedFileChanges SortDroppedFiles(const std::vector<std::string>& paths)
{
    DroppedFileChanges changes;
    for (const std::string& strPath : paths)
    {
        // Looked at without opening it: a FIFO or a device could make the window wait.
        if (!IsRegularFile(strPath))
            continue;
        std::optional<std::string> strRateText;
        switch (KindOf(strPath, strRateText))
        {
        case DroppedKind::Source:
            if (!changes.strSource)
                changes.strSource = strPath;
            break;
        case DroppedKind::Video:
            // A video with an unknown rate leaves strRateText empty, so a later video can still
            // set the rate: dropping one of each gives the second's rate.
            if (!changes.strFrameRate)
                changes.strFrameRate = strRateText;
            break;
        case DroppedKind::Ignored:
            break;
        }
        // Once both are set the remaining files are not read at all.
        if (changes.strSource && changes.strFrameRate)
            break;
    }
    return changes;
}
