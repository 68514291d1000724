/*
 * Adds --frame-rate-from and --verbose to a CLI11 app when this build reads video rates; otherwise
 * it adds, on Windows only, a hidden option that fails as soon as it is used. AddTo must run
 * before parsing, because Apply checks the option pointer it stores. After parsing, Apply asks a
 * helper program for the video's rate, turns that rate into frame-rate text and writes the text
 * over the caller's rate.
 */
#include "FrameRateFromVideo.h"

#include "FrameRateText.h"
#include "FrameTiming.h"
#include "VideoRateRead.h"

#include <cstdio>
#include <optional>

void CFrameRateFromVideoOption::AddTo(CLI::App& app)
{
    // When video is not read, m_pOption stays null, so Apply later leaves the rate alone.
    if (!Offered())
    {
#ifdef _WIN32
        // Users of the other build may know the option: a usage error says why it is not here,
        // and --help leaves it out.
        app.add_option("--frame-rate-from", m_strVideo)
            ->group("")
            ->each(
                [](const std::string&)
                {
                    // Thrown for any value given, so the option is a usage error only when used;
                    // the empty group keeps it out of --help.
                    throw CLI::ValidationError("--frame-rate-from",
                                               "not in the Windows build, which reads no video; "
                                               "give the rate with -r");
                });
#endif
        return;
    }
    // --frame-rate must already be on app for excludes to name it.
    m_pOption = app.add_option("--frame-rate-from", m_strVideo,
                               "take the frame rate from this video (Matroska, MP4, AVI, MPEG, "
                               "...): a preset's text when within 0.001 of one")
                    ->option_text("VIDEO")
                    ->excludes("--frame-rate");
    app.add_flag("--verbose", m_bVerbose, "say which frame-rate text the video gave");
    app.footer(app.get_footer() +
               "\n\nExample: quorvane-cli --frame-rate-from film.mkv --verbose film.srt\n"
               "  says \"frame rate from film.mkv: 23.976 (NTSC)\" (for a 24000/1001 video) "
               "and writes film.txt at that rate.");
}

bool CFrameRateFromVideoOption::Offered()
{
    return VideoRateReadingBuilt();
}

bool CFrameRateFromVideoOption::Apply(std::string& strFrameRate) const
{
    // The option is unoffered or not given, so the caller's rate stays.
    if (m_pOption == nullptr || m_pOption->count() == 0)
        return true;
    const VideoRateResult result = ReadVideoFrameRateInHelper(m_strVideo, VideoRateHelperProgram());
    std::string strReason = result.strReason;
    std::optional<std::string> strText;
    if (result.rate)
    {
        strText = FrameRateTextForRate(result.rate->nNumerator, result.rate->nDenominator);
        // Preset reason: it stands if FrameRateTextForRate gives no text.
        strReason = VideoRateProblemText(VideoRateProblem::UnknownRate);
        // Said once here rather than as "Invalid frame rate" for every input.
        if (strText && !ParseFrameRate(*strText).bValid)
        {
            // A text that ParseFrameRate refuses is dropped, so the check below reports this
            // reason.
            strReason = *strText + " frames per second is outside 10-100";
            strText.reset();
        }
    }
    // Without a rate, result.strReason is what gets reported.
    if (!strText)
    {
        std::fprintf(stderr, "quorvane-cli: No video frame rate in: %s (%s)\n", m_strVideo.c_str(),
                     strReason.c_str());
        return false;
    }
    if (m_bVerbose)
        std::fprintf(stderr, "quorvane-cli: frame rate from %s: %s\n", m_strVideo.c_str(),
                     strText->c_str());
    strFrameRate = *strText;
    return true;
}
