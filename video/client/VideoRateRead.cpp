/*
 * Translates between a helper's answer line and a VideoRateResult in both directions:
 * VideoRateAnswerLine writes the line, ParseAnswer reads it back, and both walk the same
 * kAnswerWords table so that each problem's word matches on both sides. InterpretVideoRateHelper
 * first checks how the helper ended and parses its output only after a clean exit in time.
 * VideoRateProblemResult fills in VideoRateProblemText's words whenever no reason is given.
 */
#include "VideoRateRead.h"

#include "ExecutablePath.h"

#include <array>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <utility>

namespace
{

/// The answer words on the helper's pipe, one per problem a video itself can give.
constexpr std::array<std::pair<VideoRateProblem, std::string_view>, 6> kAnswerWords{{
    {VideoRateProblem::NotMedia, "not-media"},
    {VideoRateProblem::NoVideoStream, "no-video-stream"},
    {VideoRateProblem::UnknownRate, "unknown-rate"},
    {VideoRateProblem::VariableRate, "variable-rate"},
    {VideoRateProblem::TooSlow, "too-slow"},
    {VideoRateProblem::Unreadable, "unreadable"},
}};

// Takes only a text made entirely of digits whose value is above zero: "30" gives 30, while "",
// "0", "30x", " 30", "-1" or a value beyond int32 give nullopt.
std::optional<std::int32_t> ParsePositive(std::string_view svText)
{
    std::int32_t nValue = 0;
    const char* pEnd = svText.data() + svText.size();
    const auto result = std::from_chars(svText.data(), pEnd, nValue);
    if (result.ec != std::errc() || result.ptr != pEnd || nValue <= 0)
        return std::nullopt;
    return nValue;
}

/// The answer line's meaning; Unreadable for anything that is not an answer.
VideoRateResult ParseAnswer(std::string_view svOutput)
{
    // A missing newline means the line was never finished, so "rate 30 1" without it is refused.
    if (!svOutput.ends_with('\n'))
        return VideoRateProblemResult(VideoRateProblem::Unreadable);
    svOutput.remove_suffix(1);
    if (svOutput.starts_with("rate "))
    {
        // 5 is the length of "rate ": "rate 30000 1001\n" leaves "30000 1001", which is split at
        // its first space into 30000 and 1001; "30 1 2" fails because "1 2" is not a number.
        svOutput.remove_prefix(5);
        const auto nSpace = svOutput.find(' ');
        if (nSpace == std::string_view::npos)
            return VideoRateProblemResult(VideoRateProblem::Unreadable);
        const auto nNumerator = ParsePositive(svOutput.substr(0, nSpace));
        const auto nDenominator = ParsePositive(svOutput.substr(nSpace + 1));
        if (!nNumerator || !nDenominator)
            return VideoRateProblemResult(VideoRateProblem::Unreadable);
        return {VideoRate{*nNumerator, *nDenominator}, VideoRateProblem::None, {}};
    }
    if (svOutput == "none not-regular")
        return VideoRateProblemResult(VideoRateProblem::NotRegularFile);
    if (svOutput.starts_with("none cannot-open "))
    {
        // 17 is the length of "none cannot-open "; a positive error number becomes strerror's text
        // as the reason, and zero or anything else is Unreadable.
        svOutput.remove_prefix(17);
        if (const auto nError = ParsePositive(svOutput))
            return VideoRateProblemResult(VideoRateProblem::CannotOpen, std::strerror(*nError));
        return VideoRateProblemResult(VideoRateProblem::Unreadable);
    }
    if (svOutput.starts_with("none "))
    {
        svOutput.remove_prefix(5);
        // NotRegularFile and CannotOpen are not in the table and were handled above; an unknown
        // word falls through to Unreadable.
        for (const auto& [eProblem, svWord] : kAnswerWords)
            if (svOutput == svWord)
                return VideoRateProblemResult(eProblem);
    }
    return VideoRateProblemResult(VideoRateProblem::Unreadable);
}

} // namespace

const char* VideoRateProblemText(VideoRateProblem eProblem)
{
    switch (eProblem)
    {
    case VideoRateProblem::None:
        return "";
    case VideoRateProblem::NotRegularFile:
        return "not a regular file";
    case VideoRateProblem::CannotOpen:
        return "cannot open";
    case VideoRateProblem::NotMedia:
        return "not a video file in a known container";
    case VideoRateProblem::NoVideoStream:
        return "no video stream";
    case VideoRateProblem::UnknownRate:
        return "frame rate unknown";
    case VideoRateProblem::VariableRate:
        return "variable frame rate";
    case VideoRateProblem::TooSlow:
        return "took too long to read";
    case VideoRateProblem::Unreadable:
        return "could not be read";
    case VideoRateProblem::NotInstalled:
        return "video support not installed";
    }
    // Reached only for a value that is none of the enumerators.
    return "";
}

std::string VideoRateHelperProgram()
{
    return (std::filesystem::path(RunningExecutablePath()).parent_path() / QUORVANE_VIDEO_HELPER)
        .string();
}

VideoRateResult VideoRateProblemResult(VideoRateProblem eProblem, std::string strReason)
{
    if (strReason.empty())
        strReason = VideoRateProblemText(eProblem);
    return {std::nullopt, eProblem, std::move(strReason)};
}

std::string VideoRateAnswerLine(const std::optional<VideoRate>& rate, VideoRateProblem eProblem,
                                int nError)
{
    // These two come first because they carry no rate and, for CannotOpen, need nError.
    if (eProblem == VideoRateProblem::NotRegularFile)
        return "none not-regular\n";
    if (eProblem == VideoRateProblem::CannotOpen)
        return "none cannot-open " + std::to_string(nError) + "\n";
    if (rate)
        return "rate " + std::to_string(rate->nNumerator) + " " +
               std::to_string(rate->nDenominator) + "\n";
    // A problem with no word (None without a rate, NotInstalled) is written as unreadable.
    for (const auto& [eWordProblem, svWord] : kAnswerWords)
        if (eWordProblem == eProblem)
            return "none " + std::string(svWord) + "\n";
    return "none unreadable\n";
}

VideoRateResult InterpretVideoRateHelper(std::string_view svOutput, const VideoRateHelperEnd& end)
{
    // The deadline is checked first, so an answer that comes late gives no rate even after a clean
    // exit.
    if (end.bDeadlinePassed)
        return VideoRateProblemResult(VideoRateProblem::TooSlow);
    if (!end.bExited || end.nExitCode != 0)
        return VideoRateProblemResult(VideoRateProblem::Unreadable);
    return ParseAnswer(svOutput);
}
