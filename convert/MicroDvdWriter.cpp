/*
 * Writes MicroDVD subtitle lines, "{start}{end}text" ended by CRLF, into a 64 KiB buffer that goes
 * to the sink whenever it fills and at Close or Abandon. The constructor may first put a UTF-8
 * byte order mark and a first line. Each line's text passes through the optional transform, then
 * PutText turns every LF inside it into CRLF.
 */
#include "MicroDvdWriter.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace
{
constexpr std::size_t kBufferSize = std::size_t{64} * 1024;
// Room for "{", "}{", "}" and two 32-bit numbers with their signs.
constexpr std::size_t kFramesRoom = 32;
} // namespace

CMicroDvdWriter::CMicroDvdWriter(std::unique_ptr<CByteSink> pSink, MicroDvdLayout layout)
    : m_sink(std::move(pSink)), m_pBuffer(std::make_unique<char[]>(kBufferSize)),
      m_transformText(std::move(layout.transformText))
{
    if (layout.bByteOrderMark)
        Put("\xEF\xBB\xBF");
    if (layout.strFirstLine)
    {
        PutText(*layout.strFirstLine);
        Put("\r\n");
    }
}

CMicroDvdWriter::~CMicroDvdWriter() = default;

// The sink's result is not checked here; it writes even when m_nUsed is zero.
void CMicroDvdWriter::Flush()
{
    m_sink.Write(m_pBuffer.get(), m_nUsed);
    m_nUsed = 0;
}

void CMicroDvdWriter::Put(std::string_view data)
{
    // Nearly every piece fits behind what the buffer holds: one copy, no loop.
    if (data.size() <= kBufferSize - m_nUsed)
    {
        std::memcpy(m_pBuffer.get() + m_nUsed, data.data(), data.size());
        m_nUsed += data.size();
    }
    else
        PutInPieces(data);
}

void CMicroDvdWriter::PutInPieces(std::string_view data)
{
    while (!data.empty())
    {
        // The buffer is flushed only when completely full. For example, 70,000 bytes into an empty
        // buffer go out as 65,536 bytes followed by a flush, and the remaining 4,464 bytes stay
        // buffered.
        if (m_nUsed == kBufferSize)
            Flush();
        const std::size_t nCount = std::min(data.size(), kBufferSize - m_nUsed);
        std::memcpy(m_pBuffer.get() + m_nUsed, data.data(), nCount);
        m_nUsed += nCount;
        data.remove_prefix(nCount);
    }
}

void CMicroDvdWriter::PutText(std::string_view text)
{
    for (;;)
    {
        const std::size_t nLineFeed = text.find('\n');
        if (nLineFeed == std::string_view::npos)
        {
            Put(text);
            return;
        }
        Put(text.substr(0, nLineFeed));
        Put("\r\n");
        text.remove_prefix(nLineFeed + 1);
    }
}

void CMicroDvdWriter::WriteLine(std::int32_t nStartFrame, std::int32_t nEndFrame,
                                std::string_view text)
{
    // Once the sink reports trouble, further lines are dropped.
    if (!m_sink.Ok())
        return;
    // An int32 takes at most 11 characters ("-2147483648"), so the two numbers and four braces
    // need at most 26 of the 32 bytes, and to_chars cannot run out of room.
    if (kBufferSize - m_nUsed < kFramesRoom)
        Flush();
    char* const pFirst = m_pBuffer.get() + m_nUsed;
    char* const pLast = pFirst + kFramesRoom;
    char* p = pFirst;
    *p++ = '{';
    p = std::to_chars(p, pLast, nStartFrame).ptr;
    *p++ = '}';
    *p++ = '{';
    p = std::to_chars(p, pLast, nEndFrame).ptr;
    *p++ = '}';
    m_nUsed += static_cast<std::size_t>(p - pFirst);
    if (m_transformText)
        PutText(m_transformText(text));
    else
        PutText(text);
    Put("\r\n"); // the line's own LF, as text mode writes it
}

void CMicroDvdWriter::Abandon()
{
    Flush();
    m_sink.Abandon();
}

bool CMicroDvdWriter::Close()
{
    Flush();
    return m_sink.Close();
}
