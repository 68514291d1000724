#include "MicroDvdWriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace
{
constexpr std::size_t kBufferSize = std::size_t{64} * 1024;
// Room for "{", "}{", "}" and two 32-bit numbers with their signs.
constexpr std::size_t kFramesRoom = 32;

// "00" to "99": the digits of a number are written two at a time.
constexpr std::array<char, 200> kDigitPairs = []
{
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i)
    {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

constexpr std::array<std::uint32_t, 10> kPowersOfTen = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

/// How many decimal digits n has: log10 from log2 (1233 / 4096 is just below log10 2), then
/// one more when n reaches the next power of ten.
int DecimalDigits(std::uint32_t n)
{
    const int nGuess = static_cast<int>(std::bit_width(n)) * 1233 >> 12;
    return nGuess + (n >= kPowersOfTen[static_cast<std::size_t>(nGuess)] ? 1 : 0);
}

/// Writes n < 100 as two digits at p.
void PutTwoDigits(char* p, std::uint32_t n)
{
    std::memcpy(p, &kDigitPairs[std::size_t{2} * n], 2);
}

/// Writes the frame number in decimal at p; where it ends. Frame numbers make up much of a
/// MicroDVD file, so this is to_chars without its checks, two digits a step.
char* PutFrame(char* p, std::int32_t nFrame)
{
    auto n = static_cast<std::uint32_t>(nFrame);
    if (nFrame < 0)
    {
        *p++ = '-';
        n = 0u - n;
    }
    char* const pEnd = p + std::max(DecimalDigits(n), 1);
    char* pDigits = pEnd;
    while (n >= 100)
    {
        pDigits -= 2;
        PutTwoDigits(pDigits, n % 100);
        n /= 100;
    }
    if (n >= 10)
        PutTwoDigits(pDigits - 2, n);
    else
        pDigits[-1] = static_cast<char>('0' + n);
    return pEnd;
}
} // namespace

CMicroDvdWriter::CMicroDvdWriter(std::unique_ptr<CByteSink> pSink, MicroDvdLayout layout)
    : m_sink(std::move(pSink)), m_pBuffer(std::make_unique<char[]>(kBufferSize)),
      m_transformText(std::move(layout.transformText))
{
    if (layout.strFirstLine)
    {
        PutText(*layout.strFirstLine);
        Put("\r\n");
    }
}

CMicroDvdWriter::~CMicroDvdWriter() = default;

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

bool CMicroDvdWriter::PutFrames(std::int32_t nStartFrame, std::int32_t nEndFrame)
{
    if (!m_sink.Ok())
        return false;
    if (kBufferSize - m_nUsed < kFramesRoom)
        Flush();
    char* const pFirst = m_pBuffer.get() + m_nUsed;
    char* p = pFirst;
    *p++ = '{';
    p = PutFrame(p, nStartFrame);
    *p++ = '}';
    *p++ = '{';
    p = PutFrame(p, nEndFrame);
    *p++ = '}';
    m_nUsed += static_cast<std::size_t>(p - pFirst);
    return true;
}

void CMicroDvdWriter::WriteLine(std::int32_t nStartFrame, std::int32_t nEndFrame,
                                std::string_view text)
{
    if (!PutFrames(nStartFrame, nEndFrame))
        return;
    if (m_transformText)
        PutText(m_transformText(text));
    else
        PutText(text);
    Put("\r\n"); // the line's own LF, as text mode writes it
}

void CMicroDvdWriter::WriteSingleLine(std::int32_t nStartFrame, std::int32_t nEndFrame,
                                      std::string_view text)
{
    // A transformed text may hold LFs of its own.
    if (m_transformText)
    {
        WriteLine(nStartFrame, nEndFrame, text);
        return;
    }
    if (!PutFrames(nStartFrame, nEndFrame))
        return;
    Put(text);
    Put("\r\n");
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
