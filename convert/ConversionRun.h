#pragma once

#include "ByteStream.h"
#include "ConversionSettings.h"
#include "MicroDvdWriter.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

/// Asks the user where to write the output, starting from the given file name.
/// Gives the confirmed full path, or nothing when the user cancelled.
using PromptSavePath = std::function<std::optional<std::string>(const std::string& strInitialName)>;

/// Shows one message to the user and returns when it has been dismissed.
using ShowMessage = std::function<void(const std::string& strText)>;

/// One conversion: checks the frame rate, opens the SubRip source, prompts for the output and
/// writes one MicroDVD line per record. Everything it has to say goes through showMessage;
/// of the settings it changes m_strOutput alone.
void ConversionRun(ConversionSettings& settings, const PromptSavePath& promptSavePath,
                   const ShowMessage& showMessage);

/// The file operations of a run, so that a run can work on files, standard streams or memory.
class CRunFiles
{
public:
    virtual ~CRunFiles() = default;

    /// Opens the source for reading; null when it cannot be opened for any reason.
    virtual std::unique_ptr<CByteSource> OpenSource(const std::string& strPath) = 0;

    /// True when the output path names the source itself, so that opening it would empty it.
    virtual bool IsSameFile(const std::string& strSource, const std::string& strOutput) = 0;

    /// Creates or empties the output; null when it cannot be opened for any reason.
    virtual std::unique_ptr<CByteSink> OpenOutput(const std::string& strPath) = 0;
};

/// The run's files on disk, opened shared; the same file is recognised however it is spelt.
class CDiskFiles : public CRunFiles
{
public:
    std::unique_ptr<CByteSource> OpenSource(const std::string& strPath) override;
    bool IsSameFile(const std::string& strSource, const std::string& strOutput) override;
    std::unique_ptr<CByteSink> OpenOutput(const std::string& strPath) override;
};

/// Additions to the output beyond the plain MicroDVD lines; the defaults add nothing.
struct ConversionOptions
{
    bool bRateHeader = false;    ///< first line {1}{1}RATE, RATE the rate the run converts with
    TextTransform transformText; ///< applied to every record's text before it is written
};

/// ConversionRun on the files that files gives, with the options' additions to the output.
void ConversionRun(ConversionSettings& settings, const PromptSavePath& promptSavePath,
                   const ShowMessage& showMessage, CRunFiles& files,
                   const ConversionOptions& options = {});
