#pragma once

#include "ByteStream.h"
#include "Charset.h"
#include "ConversionSettings.h"
#include "Disk.h"
#include "MicroDvdWriter.h"
#include "Problem.h"

#include <memory>
#include <optional>
#include <string>

/// What a conversion run needs from the program that starts it: the user's choice of the output,
/// someone to tell its problems, and its files, which are on disk unless a host says otherwise.
class CRunHost
{
public:
    virtual ~CRunHost() = default;

    /// Asks the user where to write the output, starting from the given file name. Gives the
    /// confirmed full path, or nothing when the user cancelled.
    virtual std::optional<std::string> PromptSavePath(const std::string& strInitialName) = 0;

    /// Tells of one problem as the run meets it; the run goes on when it returns.
    virtual void ReportProblem(const Problem& problem) = 0;

    /// Opens the source for reading; no source when it cannot be opened for any reason.
    virtual Opened<CByteSource> OpenSource(const std::string& strPath);

    /// True when the output path names the source itself, however it is spelt.
    virtual bool IsSameFile(const std::string& strSource, const std::string& strOutput);

    /// Starts the output; no sink when it cannot be written for any reason. Its Close puts the new
    /// content in place whole; dropped unclosed, it leaves the old file as it was.
    virtual Opened<CByteSink> OpenOutput(const std::string& strPath);

protected:
    /// The files on disk that the default operations accept: regular files alone unless told
    /// otherwise, so that nothing ever waits on another program; the system's disk unless a host
    /// hands in another.
    explicit CRunHost(FileKinds eDiskKinds = FileKinds::regularOnly, CDisk& disk = SystemDisk())
        : m_eDiskKinds(eDiskKinds), m_disk(disk)
    {
    }

    /// The kinds of files the disk operations accept.
    FileKinds DiskKinds() const { return m_eDiskKinds; }

    /// The disk the default operations use.
    CDisk& Disk() const { return m_disk; }

private:
    FileKinds m_eDiskKinds;
    CDisk& m_disk;
};

/// The character sets of a run that converts its text.
struct EncodingChoice
{
    std::string strOutputName; ///< the output's set as the user named it
    OutputCharset output;      ///< every byte written is in it, behind its mark if it has one
    InputCharset input;        ///< how a source without a byte-order mark is read
};

/// Which readers a run chooses from.
enum class SourceFormats
{
    subRipOnly, ///< every source is read as SubRip
    byContent   ///< a source that begins as MicroDVD is read as MicroDVD, any other as SubRip
};

/// What a run writes.
enum class OutputFormat
{
    microDvd,
    subRip
};

/// How the source is read and what the output adds to the plain lines; the defaults read SubRip
/// by the reading rules alone, write MicroDVD and add nothing.
struct ConversionOptions
{
    bool bRateHeader =
        false; ///< MicroDVD: first line {1}{1}RATE, RATE the rate the run converts with
    TextTransform transformText; ///< applied to the text of every SubRip record written as MicroDVD
    bool bLenient = false; ///< read as players read; what still cannot be read is skipped, reported
    SourceFormats eSourceFormats = SourceFormats::subRipOnly;
    /// With byContent: a source that begins as WebVTT, SubStation or MPL2 is named and not read,
    /// rather than failing as SubRip at its first line.
    bool bNameOtherFormats = false;
    std::optional<float> fFromRate; ///< the rate of a MicroDVD source; else its rate line's
    OutputFormat eOutput = OutputFormat::microDvd;
    /// Without it the source's bytes are written as they are (UTF-16 and UTF-32 as UTF-8, SubRip
    /// behind the mark); with it a source not valid in its set stops the run, leaving the old
    /// output, and characters the output set cannot hold become "?", told once after the output is
    /// in place.
    std::optional<EncodingChoice> encoding;
    /// With encoding: an unmarked source that is valid UTF-8 throughout is read as UTF-8, and
    /// only one that is not in the input set named, so that old files in a code page and UTF-8
    /// downloads both read right. A file is read twice for it; a stream is told by its first
    /// bytes (CheckForUtf8).
    bool bValidUtf8First = false;
};

/// One conversion: checks the frame rate, opens the source, prompts for the output and writes
/// one subtitle at a time in the output format, with the options' additions. Every problem goes
/// to the host as it is met; of the settings the run changes m_strOutput alone.
void ConversionRun(ConversionSettings& settings, CRunHost& host,
                   const ConversionOptions& options = {});
