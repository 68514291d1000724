#include "DroppedFiles.h"

#include "AsciiChars.h"

#include "FrameRateText.h"
#include "FrameTiming.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace
{

bool IsSubRipName(std::string_view svPath)
{
    constexpr std::string_view svSuffix = ".srt";
    return svPath.size() >= svSuffix.size() &&
           EqualsIgnoringAsciiCase(svPath.substr(svPath.size() - svSuffix.size()), svSuffix);
}

} // namespace

CDroppedFiles::CDroppedFiles(const std::vector<std::string>& paths)
{
    for (const std::string& strPath : paths)
    {
        // Not even looked at here: a stalled disk would hold up the window. The helper tells
        // whether the file is a regular one, within its deadline.
        if (IsSubRipName(strPath))
            TakeSource(strPath);
        else
            m_toRead.push_back(strPath);
    }
}

void CDroppedFiles::TakeSource(const std::string& strPath)
{
    if (m_bSourceFound)
        return;
    m_bSourceFound = true;
    m_changes.strSource = strPath;
}

const std::string* CDroppedFiles::NextToRead() const
{
    if (m_toRead.empty() || (m_bSourceFound && m_bRateFound))
        return nullptr;
    return &m_toRead.front();
}

void CDroppedFiles::TakeReading(const VideoRateResult& result)
{
    if (m_toRead.empty())
        return;
    const std::string strPath = std::move(m_toRead.front());
    m_toRead.pop_front();
    switch (result.eProblem)
    {
    case VideoRateProblem::None:
        if (m_bRateFound)
            break;
        // A rate outside the range a conversion takes is no rate for the box.
        if (auto strText = FrameRateTextForRate(result.rate->nNumerator, result.rate->nDenominator);
            strText && ParseFrameRate(*strText).bValid)
        {
            m_bRateFound = true;
            m_changes.strFrameRate = std::move(strText);
        }
        break;
    case VideoRateProblem::CannotOpen:
    case VideoRateProblem::NotMedia:
    case VideoRateProblem::NoVideoStream:
    // Without its helper the window cannot tell a video, as a build without video reading.
    case VideoRateProblem::NotInstalled:
        TakeSource(strPath);
        break;
    // A video without a rate, or a file that may be a hostile one: nothing.
    case VideoRateProblem::UnknownRate:
    case VideoRateProblem::VariableRate:
    case VideoRateProblem::NotRegularFile:
    case VideoRateProblem::TooSlow:
    case VideoRateProblem::Unreadable:
        break;
    }
}

DroppedFileChanges CDroppedFiles::TakeChanges()
{
    return std::exchange(m_changes, {});
}
