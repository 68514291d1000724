#include "FrameRateFromVideo.h"

#include "ExecutablePath.h"
#include "FrameRateText.h"
#include "VideoModule.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>

#include <dlfcn.h>

namespace
{
/// The video reader's entry point, loaded from its fixed place beside the executable; null with
/// the reason in strReason when it cannot be loaded.
VideoModuleEntry LoadVideoModule(std::string& strReason)
{
    const std::filesystem::path module =
        std::filesystem::path(RunningExecutablePath()).parent_path() / QUORVANE_VIDEO_MODULE;
    // Kept loaded until the process ends: the command reads one video at most.
    void* pModule = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* pEntry = pModule != nullptr ? dlsym(pModule, kVideoModuleEntry) : nullptr;
    if (pEntry == nullptr)
    {
        const char* szError = dlerror();
        strReason = std::string("video support not installed: ") +
                    (szError != nullptr ? szError : module.string());
        return nullptr;
    }
    return reinterpret_cast<VideoModuleEntry>(pEntry);
}
} // namespace

void CFrameRateFromVideoOption::AddTo(CLI::App& app)
{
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

bool CFrameRateFromVideoOption::Apply(std::string& strFrameRate) const
{
    if (m_pOption == nullptr || m_pOption->count() == 0)
        return true;
    std::string strReason;
    std::optional<std::string> strText;
    if (const VideoModuleEntry readRate = LoadVideoModule(strReason))
    {
        int nNumerator = 0;
        int nDenominator = 1;
        std::array<char, 256> szReason{};
        if (readRate(m_strVideo.c_str(), &nNumerator, &nDenominator, szReason.data(),
                     szReason.size()))
        {
            strText = FrameRateTextForRate(nNumerator, nDenominator);
            strReason = "frame rate unknown";
        }
        else
            strReason = szReason.data();
    }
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
