#pragma once

// A conversion run's host for tests: files on disk, a prompt that confirms a fixed path.

#include "ConversionRun.h"

#include <optional>
#include <string>
#include <vector>

namespace testhosts
{
/// Confirms m_confirmed at the prompt (or cancels when it is empty) and records the prompts'
/// initial names and the messages.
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
    void ShowMessage(const std::string& strText) override { m_messages.push_back(strText); }

    std::optional<std::string> m_confirmed;
    std::vector<std::string> m_prompts;
    std::vector<std::string> m_messages;
};
} // namespace testhosts
