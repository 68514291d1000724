#include "ConversionRun.h"

#include "DecodingSource.h"
#include "ExactTiming.h"
#include "FileAccess.h"
#include "FrameRateText.h"
#include "FrameTiming.h"
#include "MicroDvdReader.h"
#include "MicroDvdText.h"
#include "MicroDvdWriter.h"
#include "SourceFormat.h"
#include "SubRipReader.h"
#include "SubRipWriter.h"

#include <cstdint>
#include <optional>

namespace
{
Problem RecordProblem(ProblemKind kind, const std::string& strSource, std::int64_t nRecord,
                      std::int64_t nLine)
{
    return {.kind = kind, .strPath = strSource, .nRecord = nRecord, .nLine = nLine};
}

Problem SkipProblem(const ReadSkip& skip, const std::string& strSource)
{
    const ProblemKind kind = skip.eKind == SkipKind::unreadableSubtitle
                                 ? ProblemKind::skippedSubtitle
                                 : ProblemKind::skippedTextLines;
    return {.kind = kind, .strPath = strSource, .nLine = skip.nLine};
}

std::int32_t NextNumber(std::int32_t nNumber)
{
    // The record number wraps like the 32-bit value it is.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(nNumber) + 1u);
}

/// The source as its reader takes it, in one of the two formats.
struct SubtitleSource
{
    CDecodingSource* pDecoding = nullptr; ///< within the reader's source: the mark and the error
    std::unique_ptr<CSubRipReader> pSubRip = nullptr;
    std::unique_ptr<CMicroDvdReader> pMicroDvd = nullptr;
    int nOpenError = 0; ///< the system's error number when the source could not be opened

    bool Opened() const { return pDecoding != nullptr; }
};

/// Opens the source through the one decoder, whoever opened it: a byte-order mark is no part of
/// the first subtitle, and UTF-16 and UTF-32 reach the reader as UTF-8. Its format is told from
/// the decoded bytes.
SubtitleSource OpenSubtitleSource(CRunHost& host, const std::string& strPath,
                                  const ConversionOptions& options)
{
    Opened<CByteSource> opened = host.OpenSource(strPath);
    if (opened.pStream == nullptr)
        return {.nOpenError = opened.nError};
    auto pDecoding = std::make_unique<CDecodingSource>(std::move(opened.pStream));
    SubtitleSource source{.pDecoding = pDecoding.get()};
    std::unique_ptr<CByteSource> pDecoded = std::move(pDecoding);
    SourceFormat eFormat = SourceFormat::subRip;
    if (options.eSourceFormats == SourceFormats::byContent)
    {
        DetectedSource detected = DetectSourceFormat(std::move(pDecoded));
        eFormat = detected.eFormat;
        pDecoded = std::move(detected.pSource);
    }
    if (eFormat == SourceFormat::microDvd)
    {
        source.pMicroDvd = std::make_unique<CMicroDvdReader>(
            std::move(pDecoded),
            MicroDvdReadOptions{.fRate = options.fFromRate, .bLenient = options.bLenient});
        return source;
    }
    // SubRip written as SubRip keeps its text lines apart, a "|" in them being text.
    source.pSubRip = std::make_unique<CSubRipReader>(
        options.bLenient ? ReadingMode::lenient : ReadingMode::standard,
        options.eOutput == OutputFormat::subRip ? TextLines::joinedByLineFeed
                                                : TextLines::joinedByBar);
    source.pSubRip->Open(std::move(pDecoded));
    return source;
}

/// Where the subtitles go, each re-timed from its source's format to the output's.
class CSubtitleOutput
{
public:
    virtual ~CSubtitleOutput() = default;
    CSubtitleOutput(const CSubtitleOutput&) = delete;
    CSubtitleOutput& operator=(const CSubtitleOutput&) = delete;

    virtual void PutSubRip(const SubtitleRecord& record) = 0;
    /// Only for a MicroDVD source, whose rate the output was made with.
    virtual void PutMicroDvd(const MicroDvdSubtitle& subtitle) = 0;

    /// False once a write has failed.
    virtual bool Ok() const = 0;

    /// Puts the output in place; reports what was left out of it, then a failed write.
    virtual void Close(CRunHost& host, const ConversionSettings& settings) = 0;

protected:
    CSubtitleOutput() = default;
};

/// Puts the writer's output in place; a failed write or close is reported with the output's name.
template <class Writer>
void CloseWriter(Writer& writer, CRunHost& host, const std::string& strOutput)
{
    if (!writer.Close())
        host.ReportProblem(
            {.kind = ProblemKind::cantWrite, .strPath = strOutput, .nSystemError = writer.Error()});
}

/// MicroDVD frames at the rate converted with: SubRip times by the float steps of old, MicroDVD
/// frames exactly.
class CMicroDvdOutput final : public CSubtitleOutput
{
public:
    CMicroDvdOutput(std::unique_ptr<CByteSink> pSink, MicroDvdLayout layout,
                    const ConversionSettings& settings, float fRate,
                    std::optional<float> fSourceRate)
        : m_writer(std::move(pSink), std::move(layout)), m_nOffset(settings.m_nOffset),
          m_nStretch(settings.m_nTimeScale), m_fRate(fRate)
    {
        if (fSourceRate)
            m_retiming.emplace(*fSourceRate, m_nOffset, m_nStretch, m_fRate);
    }

    void PutSubRip(const SubtitleRecord& record) override
    {
        m_writer.WriteLine(TimeToFrame(record.timeStart, m_nOffset, m_nStretch, m_fRate),
                           TimeToFrame(record.timeEnd, m_nOffset, m_nStretch, m_fRate),
                           record.szText);
    }

    void PutMicroDvd(const MicroDvdSubtitle& subtitle) override
    {
        m_writer.WriteLine((*m_retiming)(subtitle.nStart), (*m_retiming)(subtitle.nEnd),
                           subtitle.strText);
    }

    bool Ok() const override { return m_writer.Ok(); }

    void Close(CRunHost& host, const ConversionSettings& settings) override
    {
        CloseWriter(m_writer, host, settings.m_strOutput);
    }

private:
    CMicroDvdWriter m_writer;
    std::int32_t m_nOffset;
    std::int32_t m_nStretch;
    float m_fRate;
    std::optional<CFrameRetiming> m_retiming; // a MicroDVD source's frames, worked out once
};

/// SubRip milliseconds, exactly; what ends before 0 is left out and counted.
class CSubRipOutput final : public CSubtitleOutput
{
public:
    CSubRipOutput(std::unique_ptr<CByteSink> pSink, SubRipLayout layout,
                  const ConversionSettings& settings, std::optional<float> fSourceRate)
        : m_writer(std::move(pSink), layout), m_nOffset(settings.m_nOffset),
          m_nStretch(settings.m_nTimeScale)
    {
        if (fSourceRate)
            m_millis.emplace(*fSourceRate, m_nOffset, m_nStretch);
    }

    void PutSubRip(const SubtitleRecord& record) override
    {
        m_writer.WriteRecord(ShiftMillis(record.timeStart, m_nOffset, m_nStretch),
                             ShiftMillis(record.timeEnd, m_nOffset, m_nStretch), record.szText);
    }

    void PutMicroDvd(const MicroDvdSubtitle& subtitle) override
    {
        m_writer.WriteRecord((*m_millis)(subtitle.nStart), (*m_millis)(subtitle.nEnd),
                             SubRipLinesFromMicroDvd(subtitle.strText));
    }

    bool Ok() const override { return m_writer.Ok(); }

    void Close(CRunHost& host, const ConversionSettings& settings) override
    {
        // One message for the file, however many were left out.
        if (const std::int64_t nLeftOut = m_writer.LeftOut(); nLeftOut > 0)
            host.ReportProblem({.kind = nLeftOut == 1 ? ProblemKind::subtitleLeftOut
                                                      : ProblemKind::subtitlesLeftOut,
                                .strPath = settings.m_strSource,
                                .nCount = nLeftOut});
        CloseWriter(m_writer, host, settings.m_strOutput);
    }

private:
    CSubRipWriter m_writer;
    std::int32_t m_nOffset;
    std::int32_t m_nStretch;
    std::optional<CFrameMillis> m_millis; // a MicroDVD source's frames, worked out once
};

/// The output in the format asked for, from a source with fSourceRate when it is MicroDVD. It
/// says what encoding it is in, as a marked source did; it holds the mark even when no subtitle
/// follows.
std::unique_ptr<CSubtitleOutput> MakeOutput(std::unique_ptr<CByteSink> pSink, bool bMarked,
                                            const SubtitleSource& source,
                                            std::optional<float> fSourceRate,
                                            const ConversionSettings& settings,
                                            const ConversionOptions& options, float fRate)
{
    if (options.eOutput == OutputFormat::subRip)
        return std::make_unique<CSubRipOutput>(
            std::move(pSink), SubRipLayout{.bByteOrderMark = bMarked}, settings, fSourceRate);
    MicroDvdLayout layout;
    layout.bByteOrderMark = bMarked;
    // A source's own rate line is not carried over: the header names the rate written with.
    if (options.bRateHeader)
        layout.strFirstLine = "{1}{1}" + FrameRateNumberText(fRate);
    // SubRip markup means nothing in MicroDVD text, which is copied as it is.
    if (source.pSubRip)
        layout.transformText = options.transformText;
    return std::make_unique<CMicroDvdOutput>(std::move(pSink), std::move(layout), settings, fRate,
                                             fSourceRate);
}

/// Copies every SubRip record to the output; a skip is told before the record behind it, a
/// bad record while both files are still open.
void CopySubRip(CSubRipReader& reader, CDecodingSource& decoding, CSubtitleOutput& output,
                CRunHost& host, const std::string& strSource)
{
    SubtitleRecord record;
    ReadResult result = readOk;
    while (output.Ok())
    {
        result = reader.ReadRecord(record);
        if (const std::optional<ReadSkip>& skip = reader.Skipped())
            host.ReportProblem(SkipProblem(*skip, strSource));
        if (result != readOk)
            break;
        output.PutSubRip(record);
    }
    switch (result)
    {
    case readBadNumber:
        host.ReportProblem(RecordProblem(ProblemKind::invalidFormat, strSource,
                                         NextNumber(record.nNumber), reader.Line()));
        break;
    case readBadTiming:
        host.ReportProblem(
            RecordProblem(ProblemKind::invalidFormat, strSource, record.nNumber, reader.Line()));
        break;
    case readTextTooLong:
        host.ReportProblem(
            RecordProblem(ProblemKind::textTooLong, strSource, record.nNumber, reader.Line()));
        break;
    case readError:
        host.ReportProblem({.kind = ProblemKind::cantRead,
                            .strPath = strSource,
                            .nSystemError = decoding.Error()});
        break;
    case readOk:
    case readEnd:
        break;
    }
}

/// Copies every MicroDVD subtitle to the output, as CopySubRip does.
void CopyMicroDvd(CMicroDvdReader& reader, CDecodingSource& decoding, CSubtitleOutput& output,
                  CRunHost& host, const std::string& strSource)
{
    MicroDvdSubtitle subtitle;
    MicroDvdReadResult result{.eRead = MicroDvdRead::subtitle};
    while (output.Ok())
    {
        result = reader.Read(subtitle);
        if (result.eRead == MicroDvdRead::skipped)
            host.ReportProblem({.kind = ProblemKind::skippedSubtitle,
                                .strPath = strSource,
                                .nLine = result.nLine});
        else if (result.eRead == MicroDvdRead::subtitle)
            output.PutMicroDvd(subtitle);
        else
            break;
    }
    if (result.eRead == MicroDvdRead::badLine)
        host.ReportProblem(
            RecordProblem(ProblemKind::invalidFormat, strSource, result.nPosition, result.nLine));
    else if (result.eRead == MicroDvdRead::readError)
        host.ReportProblem({.kind = ProblemKind::cantRead,
                            .strPath = strSource,
                            .nSystemError = decoding.Error()});
}
} // namespace

Opened<CByteSource> CRunHost::OpenSource(const std::string& strPath)
{
    return OpenSourceFile(strPath, m_eDiskKinds);
}

bool CRunHost::IsSameFile(const std::string& strSource, const std::string& strOutput)
{
    return ::IsSameFile(strSource, strOutput);
}

Opened<CByteSink> CRunHost::OpenOutput(const std::string& strPath)
{
    return OpenOutputFile(strPath, m_eDiskKinds);
}

void ConversionRun(ConversionSettings& settings, CRunHost& host, const ConversionOptions& options)
{
    // SubRip output has no frames, so no rate to convert with.
    FrameRate rate{.bValid = true};
    if (options.eOutput == OutputFormat::microDvd)
    {
        rate = ParseFrameRate(settings.m_strFrameRate);
        if (!rate.bValid)
        {
            host.ReportProblem({.kind = ProblemKind::invalidFrameRate});
            return;
        }
    }

    SubtitleSource source = OpenSubtitleSource(host, settings.m_strSource, options);
    if (!source.Opened())
    {
        host.ReportProblem({.kind = ProblemKind::fileNotFound,
                            .strPath = settings.m_strSource,
                            .nSystemError = source.nOpenError});
        return;
    }
    // A MicroDVD source without its rate cannot be re-timed: nothing is written for it.
    std::optional<float> fSourceRate;
    if (source.pMicroDvd)
    {
        fSourceRate = source.pMicroDvd->SourceRate();
        if (!fSourceRate)
        {
            if (source.pDecoding->Failed())
                host.ReportProblem({.kind = ProblemKind::cantRead,
                                    .strPath = settings.m_strSource,
                                    .nSystemError = source.pDecoding->Error()});
            else
                host.ReportProblem(
                    {.kind = ProblemKind::unknownSourceRate, .strPath = settings.m_strSource});
            return;
        }
    }

    const std::optional<std::string> strConfirmed = host.PromptSavePath(settings.m_strOutput);
    if (!strConfirmed)
        return;
    settings.m_strOutput = *strConfirmed;

    // Opening the source as the output would empty it before a byte of it was read.
    if (host.IsSameFile(settings.m_strSource, settings.m_strOutput))
    {
        host.ReportProblem({.kind = ProblemKind::sourceIsOutput, .strPath = settings.m_strOutput});
        return;
    }
    Opened<CByteSink> opened = host.OpenOutput(settings.m_strOutput);
    if (opened.pStream == nullptr)
    {
        host.ReportProblem({.kind = ProblemKind::cantWrite,
                            .strPath = settings.m_strOutput,
                            .nSystemError = opened.nError});
        return;
    }
    const std::unique_ptr<CSubtitleOutput> pOutput =
        MakeOutput(std::move(opened.pStream), source.pDecoding->Marked(), source, fSourceRate,
                   settings, options, rate.fRate);

    // What was read before a bad subtitle is put in place; a failed write leaves the old output
    // as it was.
    if (source.pMicroDvd)
        CopyMicroDvd(*source.pMicroDvd, *source.pDecoding, *pOutput, host, settings.m_strSource);
    else
        CopySubRip(*source.pSubRip, *source.pDecoding, *pOutput, host, settings.m_strSource);
    pOutput->Close(host, settings);
}
