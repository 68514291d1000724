#include "TextInput.h"

#include <cstring>

namespace
{
constexpr std::size_t kBufferSize = std::size_t{64} * 1024;
} // namespace

std::size_t TextBeforeEndMark(std::string_view bytes)
{
    const std::size_t nMark = bytes.find('\x1A');
    return nMark == std::string_view::npos ? bytes.size() : nMark;
}

CTextInput::CTextInput() : CTextInput(nullptr) {}

CTextInput::CTextInput(std::unique_ptr<CByteSource> pSource)
    : m_pSource(std::move(pSource)), m_pBuffer(std::make_unique<char[]>(kBufferSize)),
      m_bInputEnded(m_pSource == nullptr)
{
}

CTextInput::~CTextInput() = default;
CTextInput::CTextInput(CTextInput&&) noexcept = default;
CTextInput& CTextInput::operator=(CTextInput&&) noexcept = default;

bool CTextInput::Refill()
{
    // What is still needed moves to the front: the unread bytes, or all from where a look-ahead
    // began, and a held CR.
    const std::size_t nKeep = m_bLookingAhead ? m_nAnchor : m_nPos;
    if (nKeep > 0)
    {
        std::memmove(m_pBuffer.get(), m_pBuffer.get() + nKeep, m_nLength + m_nHeld - nKeep);
        m_nPos -= nKeep;
        m_nAnchor -= m_bLookingAhead ? nKeep : 0;
        m_nLength -= nKeep;
    }
    while (m_nPos == m_nLength && !m_bInputEnded)
    {
        const std::size_t nFrom = m_nLength + m_nHeld;
        if (nFrom == kBufferSize) // a look-ahead as long as the buffer: it goes no further
        {
            m_bWindowFull = true;
            return false;
        }
        char* const pFrom = m_pBuffer.get() + nFrom;
        std::size_t nRead = m_pSource->Read(pFrom, kBufferSize - nFrom);
        if (nRead == 0)
        {
            m_bInputEnded = true;
            m_bReadFailed = m_pSource->Failed();
        }
        if (const std::size_t nText = TextBeforeEndMark({pFrom, nRead}); nText < nRead)
        {
            nRead = nText;
            m_bInputEnded = true;
        }
        TakeLineEnds(nFrom + nRead);
    }
    return m_nPos < m_nLength;
}

// The first CR or LF of the input decides how lines end. In a file whose lines end in a CR
// alone, such a CR reads as an LF from here on. A CR whose next byte has not arrived yet is held
// back until it has.
void CTextInput::TakeLineEnds(std::size_t nEnd)
{
    char* const pBuffer = m_pBuffer.get();
    std::size_t nReady = nEnd;
    const auto lineEndAt = [&](std::size_t i)
    {
        if (i + 1 < nEnd)
            return pBuffer[i + 1] != '\n';
        if (!m_bInputEnded)
            nReady = i;
        return m_bInputEnded;
    };
    for (std::size_t i = m_nLength; i < nEnd && m_eLineEnds == LineEnds::undecided; ++i)
    {
        if (pBuffer[i] == '\n')
            m_eLineEnds = LineEnds::lineFeed;
        else if (pBuffer[i] == '\r' && (i + 1 < nEnd || m_bInputEnded))
            m_eLineEnds = i + 1 < nEnd && (pBuffer[i + 1] == '\n' || pBuffer[i + 1] == '\r')
                              ? LineEnds::lineFeed
                              : LineEnds::carriageReturn;
        else if (pBuffer[i] == '\r')
            nReady = i;
    }
    if (m_eLineEnds == LineEnds::carriageReturn)
        for (std::size_t i = m_nLength; i < nEnd; ++i)
            if (pBuffer[i] == '\r' && lineEndAt(i))
                pBuffer[i] = '\n';
    if (nReady > m_nLength)
        m_bLastLineFeed = pBuffer[nReady - 1] == '\n';
    m_nHeld = nEnd - nReady;
    m_nLength = nReady;
}
