/*
 * Formats each record into one string buffer and hands it to the sink only once the buffer reaches
 * 64 KiB, or on Close and Abandon. Record numbers come from a counter raised only for records
 * actually formatted, so left-out records leave no gap.
 */
#include "SubRipWriter.h"

#include <array>
#include <charconv>

namespace
{
constexpr std::size_t kBufferSize = std::size_t{64} * 1024;

/// nValue in at least nDigits digits, zeros in front; nValue is not negative.
void PutNumber(std::string& strOut, std::int64_t nValue, int nDigits)
{
    // Any int64 fits in 24 decimal characters, so to_chars cannot run out of room and ptr marks
    // the end of the digits.
    std::array<char, 24> szDigits{};
    const auto nLength = static_cast<int>(
        std::to_chars(szDigits.data(), szDigits.data() + szDigits.size(), nValue).ptr -
        szDigits.data());
    if (nLength < nDigits)
        strOut.append(static_cast<std::size_t>(nDigits - nLength), '0');
    strOut.append(szDigits.data(), static_cast<std::size_t>(nLength));
}
} // namespace

CSubRipWriter::CSubRipWriter(std::unique_ptr<CByteSink> pSink, SubRipLayout layout)
    : m_sink(std::move(pSink))
{
    m_strBuffer.reserve(kBufferSize);
    if (layout.bByteOrderMark)
        m_strBuffer += "\xEF\xBB\xBF";
}

CSubRipWriter::~CSubRipWriter() = default;

void CSubRipWriter::Flush()
{
    m_sink.Write(m_strBuffer.data(), m_strBuffer.size());
    m_strBuffer.clear();
}

void CSubRipWriter::PutTime(std::int64_t nMillis)
{
    if (nMillis < 0)
        nMillis = 0;
    // Hours do not wrap at 24. For example, 3723004 ms is written 01:02:03,004.
    PutNumber(m_strBuffer, nMillis / 3600000, 2);
    m_strBuffer += ':';
    PutNumber(m_strBuffer, nMillis / 60000 % 60, 2);
    m_strBuffer += ':';
    PutNumber(m_strBuffer, nMillis / 1000 % 60, 2);
    m_strBuffer += ',';
    PutNumber(m_strBuffer, nMillis % 1000, 3);
}

bool CSubRipWriter::WriteRecord(std::int64_t nStartMillis, std::int64_t nEndMillis,
                                std::string_view lines)
{
    if (nEndMillis < 0)
    {
        ++m_nLeftOut;
        return false;
    }
    // After a failed write the record is dropped unnumbered; true still says it was not left out
    // for its end.
    if (!m_sink.Ok())
        return true;
    PutNumber(m_strBuffer, ++m_nNumber, 1);
    m_strBuffer += "\r\n";
    PutTime(nStartMillis);
    m_strBuffer += " --> ";
    PutTime(nEndMillis);
    m_strBuffer += "\r\n";
    // An empty text would let the blank line end the record at once, so one line holding a space
    // is written.
    if (lines.empty())
        lines = " ";
    while (!lines.empty())
    {
        const std::size_t nLineFeed = lines.find('\n');
        m_strBuffer.append(lines.substr(0, nLineFeed));
        m_strBuffer += "\r\n";
        // With no LF left the rest was the last line. A trailing LF empties lines without adding a
        // blank line.
        lines.remove_prefix(nLineFeed == std::string_view::npos ? lines.size() : nLineFeed + 1);
    }
    m_strBuffer += "\r\n";
    if (m_strBuffer.size() >= kBufferSize)
        Flush();
    return true;
}

bool CSubRipWriter::Close()
{
    Flush();
    return m_sink.Close();
}

void CSubRipWriter::Abandon()
{
    Flush();
    m_sink.Abandon();
}
