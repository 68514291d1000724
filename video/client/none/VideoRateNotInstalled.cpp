// The client of a build without video reading: no helper exists, so every read answers
// "not installed" at once, and nothing is started or looked at.
#include "VideoRateRead.h"

bool VideoRateReadingBuilt()
{
    return false;
}

CVideoRateRead::CVideoRateRead(const std::string& /*strVideo*/, const std::string& /*strProgram*/,
                               std::chrono::milliseconds /*timeAllowed*/)
    : m_deadline(std::chrono::steady_clock::now()),
      m_startFailure(VideoRateProblemResult(VideoRateProblem::NotInstalled))
{
}

CVideoRateRead::~CVideoRateRead() = default;

VideoRateResult CVideoRateRead::Finish()
{
    return m_startFailure;
}

VideoRateResult ReadVideoFrameRateInHelper(const std::string& strVideo,
                                           const std::string& strProgram,
                                           std::chrono::milliseconds timeAllowed)
{
    return CVideoRateRead(strVideo, strProgram, timeAllowed).Finish();
}
