#pragma once

#include <CLI/CLI.hpp>

#include <string>

/// --frame-rate-from VIDEO (and --verbose): the frame-rate text taken from a video's own rate.
class CFrameRateFromVideoOption
{
public:
    /// Adds the options to app, after -r, which they exclude, and an example to the help; nothing
    /// in a build without video reading, which has no such options.
    void AddTo(CLI::App& app);

    /// Whether this build reads videos, and so offers --frame-rate-from.
    static bool Offered();

    /// When a video was named, puts its rate text into strFrameRate; false, after saying why on
    /// standard error, when the video gives none.
    bool Apply(std::string& strFrameRate) const;

private:
    std::string m_strVideo;
    bool m_bVerbose = false;
    const CLI::Option* m_pOption = nullptr;
};
