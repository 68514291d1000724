#include "ConversionRun.h"

#include "DecodingSource.h"
#include "FileAccess.h"
#include "FrameRateText.h"
#include "FrameTiming.h"
#include "InputEncoding.h"
#include "MicroDvdWriter.h"
#include "OutputEncoding.h"
#include "SubRipReader.h"

#include <cstdint>

namespace
{
Problem RecordProblem(ProblemKind kind, const std::string& strSource, std::int32_t nRecord,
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

/// The source as the reader takes it, and the layers that tell how it was read.
struct RunSource
{
    std::unique_ptr<CByteSource> pSource; ///< null when the source could not be opened
    CDecodingSource* pDecoding = nullptr;
    CCharsetSource* pCharset = nullptr;     ///< reads an unmarked source in the chosen set
    const CByteCharset* pByteSet = nullptr; ///< the one-byte set of the text the reader gets
};

// Every source goes through the one decoder, whoever opened it: a byte-order mark is no part of
// the first record, and UTF-16 and UTF-32 reach the reader as UTF-8. A run that converts its text
// reads an unmarked source in the chosen set, checked.
RunSource ReadingSource(std::unique_ptr<CByteSource> pOpened, const ConversionOptions& options)
{
    RunSource source;
    if (pOpened == nullptr)
        return source;
    auto pDecoding = std::make_unique<CDecodingSource>(std::move(pOpened));
    source.pDecoding = pDecoding.get();
    if (!options.encoding || pDecoding->Marked())
    {
        source.pSource = std::move(pDecoding);
        return source;
    }
    const InputCharset& input = options.encoding->input;
    std::unique_ptr<CCharsetSource> pCharset = CCharsetSource::Open(std::move(pDecoding), input);
    source.pCharset = pCharset.get();
    if (pCharset == nullptr)
        source.pDecoding = nullptr; // gone with the set iconv would not open
    source.pByteSet = input.byteCharset ? &*input.byteCharset : nullptr;
    source.pSource = std::move(pCharset);
    return source;
}

/// The output as the writer takes it, and the converting layer when there is one.
struct RunSink
{
    std::unique_ptr<CByteSink> pSink; ///< null when the output set cannot be written
    CEncodingSink* pEncoding = nullptr;
};

RunSink WritingSink(std::unique_ptr<CByteSink> pOutput, const ConversionOptions& options,
                    const RunSource& source, CharactersWithoutForm& noForm)
{
    if (!options.encoding)
        return {std::move(pOutput), nullptr};
    std::unique_ptr<CEncodingSink> pEncoding =
        CEncodingSink::Open(std::move(pOutput), options.encoding->output, noForm, source.pByteSet);
    CEncodingSink* pRaw = pEncoding.get();
    return {std::move(pEncoding), pRaw};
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
    const FrameRate rate = ParseFrameRate(settings.m_strFrameRate);
    if (!rate.bValid)
    {
        host.ReportProblem({.kind = ProblemKind::invalidFrameRate});
        return;
    }

    Opened<CByteSource> opened = host.OpenSource(settings.m_strSource);
    RunSource source = ReadingSource(std::move(opened.pStream), options);
    CSubRipReader reader(options.bLenient ? ReadingMode::lenient : ReadingMode::standard);
    if (!reader.Open(std::move(source.pSource))) // the reader owns it from here on
    {
        host.ReportProblem({.kind = ProblemKind::fileNotFound,
                            .strPath = settings.m_strSource,
                            .nSystemError = opened.nError});
        return;
    }

    const std::optional<std::string> strConfirmed = host.PromptSavePath(settings.m_strOutput);
    if (!strConfirmed)
    {
        reader.Close();
        return;
    }
    settings.m_strOutput = *strConfirmed;

    // Opening the source as the output would empty it before a byte of it was read.
    if (host.IsSameFile(settings.m_strSource, settings.m_strOutput))
    {
        host.ReportProblem({.kind = ProblemKind::sourceIsOutput, .strPath = settings.m_strOutput});
        reader.Close();
        return;
    }
    Opened<CByteSink> output = host.OpenOutput(settings.m_strOutput);
    if (output.pStream == nullptr)
    {
        host.ReportProblem({.kind = ProblemKind::cantWrite,
                            .strPath = settings.m_strOutput,
                            .nSystemError = output.nError});
        reader.Close();
        return;
    }
    CharactersWithoutForm noForm; // outlives the sink, which the writer destroys at its close
    RunSink sink = WritingSink(std::move(output.pStream), options, source, noForm);
    if (sink.pSink == nullptr)
    {
        host.ReportProblem({.kind = ProblemKind::cantWrite, .strPath = settings.m_strOutput});
        reader.Close();
        return;
    }
    // The output says what encoding it is in, as a marked source did; it holds the mark even
    // when no record follows. A converting sink writes the mark of its set itself.
    MicroDvdLayout layout;
    layout.bByteOrderMark = !options.encoding && source.pDecoding->Marked();
    if (options.bRateHeader)
        layout.strFirstLine = "{1}{1}" + FrameRateNumberText(rate.fRate);
    layout.transformText = options.transformText;
    CMicroDvdWriter writer(std::move(sink.pSink), std::move(layout));

    SubtitleRecord record;
    ReadResult result = readOk;
    while (writer.Ok())
    {
        result = reader.ReadRecord(record);
        // A skip is told before the record behind it, or the end it reached.
        if (const std::optional<ReadSkip>& skip = reader.Skipped())
            host.ReportProblem(SkipProblem(*skip, settings.m_strSource));
        if (result != readOk)
            break;
        const std::int32_t nStart =
            TimeToFrame(record.timeStart, settings.m_nOffset, settings.m_nTimeScale, rate.fRate);
        const std::int32_t nEnd =
            TimeToFrame(record.timeEnd, settings.m_nOffset, settings.m_nTimeScale, rate.fRate);
        if (sink.pEncoding != nullptr)
            sink.pEncoding->SetLine(writer.BytesPut(),
                                    static_cast<std::uint64_t>(reader.TextLine()));
        writer.WriteLine(nStart, nEnd, record.szText);
    }

    // A source not valid in its set was read in the wrong one: no output is put in place, but a
    // stream keeps the lines before the fault.
    if (result == readError && source.pCharset != nullptr)
    {
        if (const std::optional<std::uint64_t> nLine = source.pCharset->NotValidLine())
        {
            host.ReportProblem({.kind = ProblemKind::notValid,
                                .strPath = settings.m_strSource,
                                .nLine = static_cast<std::int64_t>(*nLine),
                                .strCharset = options.encoding->input.strName});
            writer.Abandon();
            reader.Close();
            return;
        }
    }

    // A bad record is reported while both files are still open, and the lines before it are put
    // in place; a failed write leaves the old output as it was.
    switch (result)
    {
    case readBadNumber:
        host.ReportProblem(RecordProblem(ProblemKind::invalidFormat, settings.m_strSource,
                                         NextNumber(record.nNumber), reader.Line()));
        break;
    case readBadTiming:
        host.ReportProblem(RecordProblem(ProblemKind::invalidFormat, settings.m_strSource,
                                         record.nNumber, reader.Line()));
        break;
    case readTextTooLong:
        host.ReportProblem(RecordProblem(ProblemKind::textTooLong, settings.m_strSource,
                                         record.nNumber, reader.Line()));
        break;
    case readError:
        host.ReportProblem({.kind = ProblemKind::cantRead,
                            .strPath = settings.m_strSource,
                            .nSystemError = source.pDecoding->Error()});
        break;
    case readOk:
    case readEnd:
        break;
    }
    if (!writer.Close())
        host.ReportProblem({.kind = ProblemKind::cantWrite,
                            .strPath = settings.m_strOutput,
                            .nSystemError = writer.Error()});
    else if (noForm.nCount > 0)
        host.ReportProblem({.kind = ProblemKind::noForm,
                            .strPath = settings.m_strSource,
                            .nLine = static_cast<std::int64_t>(noForm.nFirstLine),
                            .strCharset = options.encoding->strOutputName,
                            .nCount = noForm.nCount});
    reader.Close();
}
