#include "ConversionRun.h"

#include "DecodingSource.h"
#include "FileAccess.h"
#include "FrameTiming.h"
#include "MicroDvdWriter.h"
#include "SubRipReader.h"

#include <cstdint>

namespace
{
std::string PathMessage(const char* szPrefix, const std::string& strPath)
{
    return szPrefix + strPath + "\n";
}

std::string RecordMessage(const char* szPrefix, const std::string& strSource, std::int32_t nNumber)
{
    return szPrefix + strSource + " subtitle #" + std::to_string(nNumber) + "\n";
}

std::int32_t NextNumber(std::int32_t nNumber)
{
    // The record number wraps like the 32-bit value it is.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(nNumber) + 1u);
}
} // namespace

std::unique_ptr<CByteSource> CRunHost::OpenSource(const std::string& strPath)
{
    return OpenDiskSource(strPath, m_eDiskKinds);
}

bool CRunHost::IsSameFile(const std::string& strSource, const std::string& strOutput)
{
    return ::IsSameFile(strSource, strOutput);
}

std::unique_ptr<CByteSink> CRunHost::OpenOutput(const std::string& strPath)
{
    return OpenDiskOutput(strPath, m_eDiskKinds);
}

void ConversionRun(ConversionSettings& settings, CRunHost& host)
{
    const FrameRate rate = ParseFrameRate(settings.m_strFrameRate);
    if (!rate.bValid)
    {
        host.ShowMessage("Invalid frame rate");
        return;
    }

    // Every source goes through the one decoder, whoever opened it: a byte-order mark is no
    // part of the first record, and UTF-16 and UTF-32 reach the reader as UTF-8.
    std::unique_ptr<CByteSource> pOpened = host.OpenSource(settings.m_strSource);
    auto pSource = pOpened ? std::make_unique<CDecodingSource>(std::move(pOpened)) : nullptr;
    CDecodingSource* pDecoding = pSource.get(); // the reader owns it from here on
    CSubRipReader reader;
    if (!reader.Open(std::move(pSource)))
    {
        host.ShowMessage(PathMessage("File not found: ", settings.m_strSource));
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
        host.ShowMessage(PathMessage("Can't overwrite the source file: ", settings.m_strOutput));
        reader.Close();
        return;
    }
    std::unique_ptr<CByteSink> pSink = host.OpenOutput(settings.m_strOutput);
    if (pSink == nullptr)
    {
        host.ShowMessage(PathMessage("Can't write to file: ", settings.m_strOutput));
        reader.Close();
        return;
    }
    // The output says what encoding it is in, as a marked source did; it holds the mark even
    // when no record follows.
    CMicroDvdWriter writer(std::move(pSink), MicroDvdLayout{pDecoding->Marked()});

    SubtitleRecord record;
    ReadResult result = readOk;
    while (writer.Ok() && (result = reader.ReadRecord(record)) == readOk)
    {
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
        host.ShowMessage(
            RecordMessage("Invalid format: ", settings.m_strSource, NextNumber(record.nNumber)));
        break;
    case readBadTiming:
        host.ShowMessage(RecordMessage("Invalid format: ", settings.m_strSource, record.nNumber));
        break;
    case readTextTooLong:
        host.ShowMessage(RecordMessage("Text too long: ", settings.m_strSource, record.nNumber));
        break;
    case readError:
        host.ShowMessage(PathMessage("Can't read file: ", settings.m_strSource));
        break;
    case readOk:
    case readEnd:
        break;
    }
    if (!writer.Close())
        host.ShowMessage(PathMessage("Can't write to file: ", settings.m_strOutput));
    reader.Close();
}
