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

std::unique_ptr<CByteSource> CDiskFiles::OpenSource(const std::string& strPath)
{
    return OpenFileForReading(strPath);
}

bool CDiskFiles::IsSameFile(const std::string& strSource, const std::string& strOutput)
{
    return ::IsSameFile(strSource, strOutput);
}

std::unique_ptr<CByteSink> CDiskFiles::OpenOutput(const std::string& strPath)
{
    return OpenFileForWriting(strPath);
}

void ConversionRun(ConversionSettings& settings, const PromptSavePath& promptSavePath,
                   const ShowMessage& showMessage)
{
    CDiskFiles files;
    ConversionRun(settings, promptSavePath, showMessage, files);
}

void ConversionRun(ConversionSettings& settings, const PromptSavePath& promptSavePath,
                   const ShowMessage& showMessage, CRunFiles& files)
{
    const FrameRate rate = ParseFrameRate(settings.m_strFrameRate);
    if (!rate.bValid)
    {
        showMessage("Invalid frame rate");
        return;
    }

    // Every source goes through the one decoder, whoever opened it: a byte-order mark is no
    // part of the first record, and UTF-16 and UTF-32 reach the reader as UTF-8.
    std::unique_ptr<CByteSource> pOpened = files.OpenSource(settings.m_strSource);
    auto pSource = pOpened ? std::make_unique<CDecodingSource>(std::move(pOpened)) : nullptr;
    CDecodingSource* pDecoding = pSource.get(); // the reader owns it from here on
    CSubRipReader reader;
    if (!reader.Open(std::move(pSource)))
    {
        showMessage(PathMessage("File not found: ", settings.m_strSource));
        return;
    }

    const std::optional<std::string> strConfirmed = promptSavePath(settings.m_strOutput);
    if (!strConfirmed)
    {
        reader.Close();
        return;
    }
    settings.m_strOutput = *strConfirmed;

    // Opening the source as the output would empty it before a byte of it was read.
    if (files.IsSameFile(settings.m_strSource, settings.m_strOutput))
    {
        showMessage(PathMessage("Can't overwrite the source file: ", settings.m_strOutput));
        reader.Close();
        return;
    }
    std::unique_ptr<CByteSink> pSink = files.OpenOutput(settings.m_strOutput);
    if (pSink == nullptr)
    {
        showMessage(PathMessage("Can't write to file: ", settings.m_strOutput));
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

    // A bad record is reported while both files are still open; a failed write ends the run
    // the same way, with the lines written before it kept.
    switch (result)
    {
    case readBadNumber:
        showMessage(
            RecordMessage("Invalid format: ", settings.m_strSource, NextNumber(record.nNumber)));
        break;
    case readBadTiming:
        showMessage(RecordMessage("Invalid format: ", settings.m_strSource, record.nNumber));
        break;
    case readTextTooLong:
        showMessage(RecordMessage("Text too long: ", settings.m_strSource, record.nNumber));
        break;
    case readError:
        showMessage(PathMessage("Can't read file: ", settings.m_strSource));
        break;
    case readOk:
    case readEnd:
        break;
    }
    if (!writer.Close())
        showMessage(PathMessage("Can't write to file: ", settings.m_strOutput));
    reader.Close();
}
