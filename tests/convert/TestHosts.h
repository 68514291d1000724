#pragma once

// A conversion run's host for tests: files on disk, a prompt that confirms a fixed path.

#include "ConversionRun.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

/// A problem in a few words, for event logs and failure reports: the kind, the path, and the
/// record, line and system error number where they are not 0.
inline std::string Describe(const Problem& problem)
{
    static constexpr const char* kKindNames[] = {
        "invalidFrameRate", "fileNotFound", "sourceIsOutput",  "cantWrite",       "cantRead",
        "invalidFormat",    "textTooLong",  "skippedSubtitle", "skippedTextLines"};
    std::string strText = kKindNames[static_cast<int>(problem.kind)];
    if (!problem.strPath.empty())
        strText += " " + problem.strPath;
    if (problem.nRecord != 0)
        strText += " #" + std::to_string(problem.nRecord);
    if (problem.nLine != 0)
        strText += " line " + std::to_string(problem.nLine);
    if (problem.nSystemError != 0)
        strText += " error " + std::to_string(problem.nSystemError);
    return strText;
}

inline void PrintTo(const Problem& problem, std::ostream* pStream)
{
    *pStream << Describe(problem);
}

namespace testhosts
{
/// Confirms m_confirmed at the prompt (or cancels when it is empty) and records the prompts'
/// initial names and the problems.
class CRecordingHost : public CRunHost
{
public:
    explicit CRecordingHost(std::optional<std::string> confirmed = std::nullopt)
        : m_confirmed(std::move(confirmed))
    {
    }

    std::optional<std::string> PromptSavePath(const std::string& strInitialName) override
    {
        m_prompts.push_back(strInitialName);
        return m_confirmed;
    }
    void ReportProblem(const Problem& problem) override { m_problems.push_back(problem); }

    std::optional<std::string> m_confirmed;
    std::vector<std::string> m_prompts;
    std::vector<Problem> m_problems;
};
} // namespace testhosts
