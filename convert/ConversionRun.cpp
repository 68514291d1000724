#include "ConversionRun.h"

#include "DecodingSource.h"
#include "FileAccess.h"
#include "FrameRateText.h"
#include "FrameTiming.h"
#include "MicroDvdWriter.h"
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

    // Every source goes through the one decoder, whoever opened it: a byte-order mark is no
    // part of the first record, and UTF-16 and UTF-32 reach the reader as UTF-8.
    Opened<CByteSource> opened = host.OpenSource(settings.m_strSource);
    auto pSource =
        opened.pStream ? std::make_unique<CDecodingSource>(std::move(opened.pStream)) : nullptr;
    CDecodingSource* pDecoding = pSource.get(); // the reader owns it from here on
    CSubRipReader reader(options.bLenient ? ReadingMode::lenient : ReadingMode::standard);
    if (!reader.Open(std::move(pSource)))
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
    // The output says what encoding it is in, as a marked source did; it holds the mark even
    // when no record follows.
    MicroDvdLayout layout;
    layout.bByteOrderMark = pDecoding->Marked();
    if (options.bRateHeader)
        layout.strFirstLine = "{1}{1}" + FrameRateNumberText(rate.fRate);
    layout.transformText = options.transformText;
    CMicroDvdWriter writer(std::move(output.pStream), std::move(layout));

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
        writer.WriteLine(nStart, nEnd, record.szText);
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
                            .nSystemError = pDecoding->Error()});
        break;
    case readOk:
    case readEnd:
        break;
    }
    if (!writer.Close())
        host.ReportProblem({.kind = ProblemKind::cantWrite,
                            .strPath = settings.m_strOutput,
                            .nSystemError = writer.Error()});
    reader.Close();
}
