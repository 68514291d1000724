#include "ConversionRun.h"

#include "ByteOrderMarkSource.h"
#include "ExactTiming.h"
#include "FileAccess.h"
#include "FrameRateText.h"
#include "FrameTiming.h"
#include "InputCharsetSource.h"
#include "MicroDvdReader.h"
#include "MicroDvdText.h"
#include "MicroDvdWriter.h"
#include "OutputCharsetSink.h"
#include "SourceFormat.h"
#include "SubRipReader.h"
#include "SubRipWriter.h"
#include "Utf8OrSet.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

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

/// The source as its reader takes it, in one of the two formats, and the layers that tell how
/// it was read.
struct SubtitleSource
{
    CByteOrderMarkSource* pMarkSource =
        nullptr;                             ///< within the reader's source: the mark and the error
    CInputCharsetSource* pCharset = nullptr; ///< reads an unmarked source in the chosen set
    const InputCharset* pInput = nullptr;    ///< the set chosen, which a fault names
    const CByteCharset* pByteSet = nullptr;  ///< the one-byte set of the text the reader gets
    std::unique_ptr<CSubRipReader> pSubRip = nullptr;
    std::unique_ptr<CMicroDvdReader> pMicroDvd = nullptr;
    int nOpenError = 0; ///< the system's error number when the source could not be opened
    const char* szOtherFormat = nullptr; ///< the format it is in when that is not read, no reader

    bool Opened() const { return pMarkSource != nullptr; }

    /// True when a layer under the reader has stopped it: a failed read, or bytes not valid in
    /// the chosen set.
    bool Failed() const { return pMarkSource->Failed() || (pCharset && pCharset->Failed()); }
};

/// Opens the source through the one decoder, whoever opened it: a byte-order mark is no part of
/// the first subtitle, and UTF-16 and UTF-32 reach the reader as UTF-8. A run that converts its
/// text reads an unmarked source in the chosen set, checked. The format is told from the bytes
/// the reader gets.
SubtitleSource OpenSubtitleSource(CRunHost& host, const std::string& strPath,
                                  const ConversionOptions& options)
{
    Opened<CByteSource> opened = host.OpenSource(strPath);
    if (opened.pStream == nullptr)
        return {.nOpenError = opened.nError};
    auto pMarkSource = std::make_unique<CByteOrderMarkSource>(std::move(opened.pStream));
    SubtitleSource source{.pMarkSource = pMarkSource.get()};
    std::unique_ptr<CByteSource> pDecoded = std::move(pMarkSource);
    if (options.encoding && !source.pMarkSource->Marked())
    {
        const InputCharset* pInput = &options.encoding->input;
        if (options.bValidUtf8First)
        {
            static const InputCharset kUtf8{.strName = "UTF-8", .byteCharset = std::nullopt};
            CheckedSource checked = CheckForUtf8(std::move(pDecoded));
            pDecoded = std::move(checked.pSource);
            if (checked.bValidUtf8)
                pInput = &kUtf8;
        }
        const InputCharset& input = *pInput;
        std::unique_ptr<CInputCharsetSource> pCharset =
            CInputCharsetSource::Open(std::move(pDecoded), input);
        if (pCharset == nullptr)
            return {}; // gone with the set iconv would not open
        source.pCharset = pCharset.get();
        source.pInput = &input;
        source.pByteSet = input.byteCharset ? &*input.byteCharset : nullptr;
        pDecoded = std::move(pCharset);
    }
    // Lenient reading reads past a 0x1A, as players do.
    const EndMark eEndMark = options.bLenient ? EndMark::dropped : EndMark::endsInput;
    DetectedSource detected =
        options.eSourceFormats == SourceFormats::byContent
            ? DetectSourceFormat(std::move(pDecoded), eEndMark)
            : DetectedSource{SourceFormat::subRip, CTextInput(std::move(pDecoded), eEndMark)};
    if (const char* szName = OtherFormatName(detected.eFormat);
        szName != nullptr && options.bNameOtherFormats)
    {
        source.szOtherFormat = szName;
        return source;
    }
    if (detected.eFormat == SourceFormat::microDvd)
    {
        source.pMicroDvd = std::make_unique<CMicroDvdReader>(
            std::move(detected.input),
            MicroDvdReadOptions{.fRate = options.fFromRate, .bLenient = options.bLenient});
        return source;
    }
    // SubRip written as SubRip keeps its text lines apart, a "|" in them being text.
    source.pSubRip = std::make_unique<CSubRipReader>(
        options.bLenient ? ReadingMode::lenient : ReadingMode::standard,
        options.eOutput == OutputFormat::subRip ? TextLines::joinedByLineFeed
                                                : TextLines::joinedByBar);
    source.pSubRip->Open(std::move(detected.input));
    return source;
}

/// Reports the read failure that stopped the source; true when its bytes were not valid in the
/// chosen set, which means it was read in the wrong one and no output is to be put in place.
bool ReportReadFailure(const SubtitleSource& source, CRunHost& host, const std::string& strSource)
{
    if (source.pCharset != nullptr)
    {
        if (const std::optional<std::uint64_t> nLine = source.pCharset->NotValidLine())
        {
            host.ReportProblem({.kind = ProblemKind::notValid,
                                .strPath = strSource,
                                .nLine = static_cast<std::int64_t>(*nLine),
                                .strCharset = source.pInput->strName});
            return true;
        }
    }
    host.ReportProblem({.kind = ProblemKind::cantRead,
                        .strPath = strSource,
                        .nSystemError = source.pMarkSource->Error()});
    return false;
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

    /// Puts the output in place; reports what was left out of it, then a failed write. True when
    /// the output is in place.
    virtual bool Close(CRunHost& host, const ConversionSettings& settings) = 0;

    /// Drops the output unclosed after handing on what was written: a stream shows it, a file
    /// being replaced keeps its old content.
    virtual void Abandon() = 0;

    /// Names the source line of the subtitle put next, for the count of characters without a
    /// form in the output's set.
    void SetSourceLine(std::int64_t nLine)
    {
        if (m_pEncoding != nullptr)
            m_pEncoding->SetLine(BytesPut(), static_cast<std::uint64_t>(nLine));
    }

protected:
    explicit CSubtitleOutput(COutputCharsetSink* pEncoding) : m_pEncoding(pEncoding) {}

    /// Where the next subtitle begins in the output as the writer makes it.
    virtual std::uint64_t BytesPut() const = 0;

private:
    COutputCharsetSink* m_pEncoding; // the converting layer within the writer's sink, if any
};

/// An output through one writer, which answers for its state, closing and abandoning.
template <class Writer> class CWriterOutput : public CSubtitleOutput
{
public:
    bool Ok() const override { return m_writer.Ok(); }

    /// Puts the writer's output in place; a failed write or close is reported with the output's
    /// name, and so is an output in place that the disk did not confirm.
    bool Close(CRunHost& host, const ConversionSettings& settings) override
    {
        if (m_writer.Close())
        {
            if (const int nError = m_writer.Error(); nError != 0)
                host.ReportProblem({.kind = ProblemKind::unconfirmedWrite,
                                    .strPath = settings.m_strOutput,
                                    .nSystemError = nError});
            return true;
        }
        host.ReportProblem({.kind = ProblemKind::cantWrite,
                            .strPath = settings.m_strOutput,
                            .nSystemError = m_writer.Error()});
        return false;
    }

    void Abandon() override { m_writer.Abandon(); }

protected:
    template <class... WriterArgs>
    explicit CWriterOutput(COutputCharsetSink* pEncoding, WriterArgs&&... args)
        : CSubtitleOutput(pEncoding), m_writer(std::forward<WriterArgs>(args)...)
    {
    }

    std::uint64_t BytesPut() const override { return m_writer.BytesPut(); }

    Writer m_writer;
};

/// MicroDVD frames at the rate converted with: SubRip times by the float steps of old, MicroDVD
/// frames exactly.
class CMicroDvdOutput final : public CWriterOutput<CMicroDvdWriter>
{
public:
    CMicroDvdOutput(std::unique_ptr<CByteSink> pSink, COutputCharsetSink* pEncoding,
                    MicroDvdLayout layout, const ConversionSettings& settings, float fRate,
                    std::optional<float> fSourceRate)
        : CWriterOutput(pEncoding, std::move(pSink), std::move(layout)),
          m_nOffset(settings.m_nOffset), m_nStretch(settings.m_nTimeScale), m_fRate(fRate)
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
        m_writer.WriteSingleLine((*m_retiming)(subtitle.nStart), (*m_retiming)(subtitle.nEnd),
                                 subtitle.strText);
    }

private:
    std::int32_t m_nOffset;
    std::int32_t m_nStretch;
    float m_fRate;
    std::optional<CFrameRetiming> m_retiming; // a MicroDVD source's frames, worked out once
};

/// SubRip milliseconds, exactly; what ends before 0 is left out and counted.
class CSubRipOutput final : public CWriterOutput<CSubRipWriter>
{
public:
    CSubRipOutput(std::unique_ptr<CByteSink> pSink, COutputCharsetSink* pEncoding,
                  SubRipLayout layout, const ConversionSettings& settings,
                  std::optional<float> fSourceRate)
        : CWriterOutput(pEncoding, std::move(pSink), layout), m_nOffset(settings.m_nOffset),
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

    bool Close(CRunHost& host, const ConversionSettings& settings) override
    {
        // One message for the file, however many were left out.
        if (const std::int64_t nLeftOut = m_writer.LeftOut(); nLeftOut > 0)
            host.ReportProblem({.kind = nLeftOut == 1 ? ProblemKind::subtitleLeftOut
                                                      : ProblemKind::subtitlesLeftOut,
                                .strPath = settings.m_strSource,
                                .nCount = static_cast<std::uint64_t>(nLeftOut)});
        return CWriterOutput::Close(host, settings);
    }

private:
    std::int32_t m_nOffset;
    std::int32_t m_nStretch;
    std::optional<CFrameMillis> m_millis; // a MicroDVD source's frames, worked out once
};

/// The output as the writer takes it, and the converting layer when there is one.
struct RunSink
{
    std::unique_ptr<CByteSink> pSink; ///< null when the output set cannot be written
    COutputCharsetSink* pEncoding = nullptr;
};

RunSink WritingSink(std::unique_ptr<CByteSink> pOutput, const ConversionOptions& options,
                    const CByteCharset* pByteSet, CharactersWithoutForm& noForm)
{
    if (!options.encoding)
        return {std::move(pOutput), nullptr};
    std::unique_ptr<COutputCharsetSink> pEncoding =
        COutputCharsetSink::Open(std::move(pOutput), options.encoding->output, noForm, pByteSet);
    COutputCharsetSink* pRaw = pEncoding.get();
    return {std::move(pEncoding), pRaw};
}

/// The output in the format asked for, from a source with fSourceRate when it is MicroDVD.
/// SubRip says what encoding it is in, as a marked source did, and holds the mark even when no
/// subtitle follows. MicroDVD never carries the source's mark: players show it as garbage or
/// drop the first subtitle behind it. A converting sink writes the mark of its set itself.
std::unique_ptr<CSubtitleOutput> MakeOutput(RunSink sink, const SubtitleSource& source,
                                            std::optional<float> fSourceRate,
                                            const ConversionSettings& settings,
                                            const ConversionOptions& options, float fRate)
{
    if (options.eOutput == OutputFormat::subRip)
    {
        const bool bMarked = !options.encoding && source.pMarkSource->Marked();
        return std::make_unique<CSubRipOutput>(std::move(sink.pSink), sink.pEncoding,
                                               SubRipLayout{.bByteOrderMark = bMarked}, settings,
                                               fSourceRate);
    }
    MicroDvdLayout layout;
    // A source's own rate line is not carried over: the header names the rate written with.
    if (options.bRateHeader)
        layout.strFirstLine = "{1}{1}" + FrameRateNumberText(fRate);
    // SubRip markup means nothing in MicroDVD text, which is copied as it is.
    if (source.pSubRip)
        layout.transformText = options.transformText;
    return std::make_unique<CMicroDvdOutput>(std::move(sink.pSink), sink.pEncoding,
                                             std::move(layout), settings, fRate, fSourceRate);
}

/// What lenient reading skipped, told in order before the subtitle behind it. Until a subtitle
/// has been read the skips are held, a few hundred at most, since a source where none reads gets
/// one message instead; past that many they are told as met, and that message still follows.
class CSkipReport
{
public:
    CSkipReport(CRunHost& host, const std::string& strSource) : m_host(host), m_strSource(strSource)
    {
    }

    void Skipped(const Problem& problem)
    {
        if (m_nSkips++ == 0)
            m_nFirstLine = problem.nLine;
        if (m_bTelling)
            m_host.ReportProblem(problem);
        else if (m_held.size() < kMostHeld)
            m_held.push_back(problem);
        else
            TellHeld();
    }

    /// A subtitle was read, or the reading stopped at a fault: what was held is told.
    void Tell()
    {
        if (!m_bTelling)
            TellHeld();
    }

    /// At the end of the source: when something was skipped and no subtitle read, tells so
    /// with the number of timing lines among what was skipped, and gives true, since no output is
    /// to be put in place.
    bool NothingRead(std::uint64_t nTimingLines)
    {
        if (m_bTelling || m_nSkips == 0)
            return false;
        m_host.ReportProblem({.kind = ProblemKind::nothingRead,
                              .strPath = m_strSource,
                              .nLine = m_nFirstLine,
                              .nCount = nTimingLines});
        return true;
    }

    std::uint64_t Skips() const { return m_nSkips; }

private:
    static constexpr std::size_t kMostHeld = 256;

    void TellHeld()
    {
        for (const Problem& problem : m_held)
            m_host.ReportProblem(problem);
        m_held.clear();
        m_held.shrink_to_fit();
        m_bTelling = true;
    }

    CRunHost& m_host;
    const std::string& m_strSource;
    std::vector<Problem> m_held;
    std::uint64_t m_nSkips = 0;
    std::int64_t m_nFirstLine = 0;
    bool m_bTelling = false; // a subtitle was read, or too many skips came before one
};

/// Tells of a 0x1A that cut off the rest of the source, when the reading reached it.
void ReportEndMark(std::optional<std::int64_t> nMarkLine, CRunHost& host,
                   const std::string& strSource)
{
    if (nMarkLine)
        host.ReportProblem(
            {.kind = ProblemKind::stoppedAtEndMark, .strPath = strSource, .nLine = *nMarkLine});
}

/// Copies every SubRip record to the output; a skip is told before the record behind it, a
/// bad record while both files are still open. True when the output is to be abandoned.
bool CopySubRip(const SubtitleSource& source, CSubtitleOutput& output, CRunHost& host,
                const std::string& strSource)
{
    CSubRipReader& reader = *source.pSubRip;
    CSkipReport skips(host, strSource);
    SubtitleRecord record;
    ReadResult result = readOk;
    while (output.Ok())
    {
        result = reader.ReadRecord(record);
        if (const std::optional<ReadSkip>& skip = reader.Skipped())
            skips.Skipped(SkipProblem(*skip, strSource));
        if (result != readOk)
        {
            if (result != readTextSkipped)
                break;
            skips.Skipped({.kind = ProblemKind::skippedLongText,
                           .strPath = strSource,
                           .nLine = reader.Line()});
            continue;
        }
        skips.Tell();
        output.SetSourceLine(reader.TextLine());
        output.PutSubRip(record);
    }
    if (result == readEnd && skips.NothingRead(reader.TimingLinesSkipped()))
        return true;
    skips.Tell();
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
        return ReportReadFailure(source, host, strSource);
    case readEnd:
        ReportEndMark(reader.EndMarkLine(), host, strSource);
        break;
    case readOk:
    case readTextSkipped:
        break;
    }
    return false;
}

/// Copies every MicroDVD subtitle to the output, as CopySubRip does.
bool CopyMicroDvd(const SubtitleSource& source, CSubtitleOutput& output, CRunHost& host,
                  const std::string& strSource)
{
    CSkipReport skips(host, strSource);
    MicroDvdSubtitle subtitle;
    MicroDvdReadResult result{.eRead = MicroDvdRead::subtitle};
    while (output.Ok())
    {
        result = source.pMicroDvd->Read(subtitle);
        if (result.eRead == MicroDvdRead::skipped || result.eRead == MicroDvdRead::longTextSkipped)
            skips.Skipped({.kind = result.eRead == MicroDvdRead::skipped
                                       ? ProblemKind::skippedSubtitle
                                       : ProblemKind::skippedLongText,
                           .strPath = strSource,
                           .nLine = result.nLine});
        else if (result.eRead == MicroDvdRead::subtitle)
        {
            skips.Tell();
            output.SetSourceLine(subtitle.nLine);
            output.PutMicroDvd(subtitle);
        }
        else
            break;
    }
    // Every line a MicroDVD reading skips is one subtitle's timing and text.
    if (result.eRead == MicroDvdRead::end && skips.NothingRead(skips.Skips()))
        return true;
    skips.Tell();
    if (result.eRead == MicroDvdRead::end)
        ReportEndMark(source.pMicroDvd->EndMarkLine(), host, strSource);
    else if (result.eRead == MicroDvdRead::badLine || result.eRead == MicroDvdRead::textTooLong)
        host.ReportProblem(RecordProblem(result.eRead == MicroDvdRead::badLine
                                             ? ProblemKind::invalidFormat
                                             : ProblemKind::textTooLong,
                                         strSource, result.nPosition, result.nLine));
    else if (result.eRead == MicroDvdRead::readError)
        return ReportReadFailure(source, host, strSource);
    return false;
}
} // namespace

Opened<CByteSource> CRunHost::OpenSource(const std::string& strPath)
{
    return OpenSourceFile(m_disk, strPath, m_eDiskKinds);
}

bool CRunHost::IsSameFile(const std::string& strSource, const std::string& strOutput)
{
    return m_disk.IsSameFile(strSource, strOutput);
}

Opened<CByteSink> CRunHost::OpenOutput(const std::string& strPath)
{
    return OpenOutputFile(m_disk, strPath, m_eDiskKinds);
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
    if (source.szOtherFormat != nullptr)
    {
        host.ReportProblem({.kind = ProblemKind::otherFormat,
                            .strPath = settings.m_strSource,
                            .strFormat = source.szOtherFormat});
        return;
    }
    // A MicroDVD source without its rate cannot be re-timed: nothing is written for it.
    std::optional<float> fSourceRate;
    if (source.pMicroDvd)
    {
        fSourceRate = source.pMicroDvd->SourceRate();
        if (!fSourceRate)
        {
            if (source.Failed())
                ReportReadFailure(source, host, settings.m_strSource);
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
    CharactersWithoutForm noForm; // outlives the sink, which the writer destroys at its close
    RunSink sink = WritingSink(std::move(opened.pStream), options, source.pByteSet, noForm);
    if (sink.pSink == nullptr)
    {
        host.ReportProblem({.kind = ProblemKind::cantWrite, .strPath = settings.m_strOutput});
        return;
    }
    const std::unique_ptr<CSubtitleOutput> pOutput =
        MakeOutput(std::move(sink), source, fSourceRate, settings, options, rate.fRate);

    // What was read before a bad subtitle is put in place; a failed write leaves the old output
    // as it was. A source not valid in its set was read in the wrong one: no output is put in
    // place, but a stream keeps the lines before the fault.
    const bool bAbandon = source.pMicroDvd
                              ? CopyMicroDvd(source, *pOutput, host, settings.m_strSource)
                              : CopySubRip(source, *pOutput, host, settings.m_strSource);
    if (bAbandon)
        pOutput->Abandon();
    else if (pOutput->Close(host, settings) && noForm.nCount > 0)
        host.ReportProblem({.kind = ProblemKind::noForm,
                            .strPath = settings.m_strSource,
                            .nLine = static_cast<std::int64_t>(noForm.nFirstLine),
                            .strCharset = options.encoding->strOutputName,
                            .nCount = noForm.nCount,
                            .nNearForms = noForm.nNearForms});
}
