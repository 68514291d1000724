#include "TextInput.h"

#include "AsciiChars.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
constexpr std::size_t kBufferSize = std::size_t{64} * 1024;
constexpr char kEndMarkByte = '\x1A';
} // namespace

std::size_t TextBeforeEndMark(std::string_view bytes)
{
    const std::size_t nMark = bytes.find(kEndMarkByte);
    return nMark == std::string_view::npos ? bytes.size() : nMark;
}

CTextInput::CTextInput() : CTextInput(nullptr) {}

CTextInput::CTextInput(std::unique_ptr<CByteSource> pSource, EndMark eEndMark)
    : m_pSource(std::move(pSource)), m_pBuffer(std::make_unique<char[]>(kBufferSize)),
      m_bInputEnded(m_pSource == nullptr), m_eEndMark(eEndMark)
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
            if (m_eEndMark == EndMark::dropped)
                nRead = static_cast<std::size_t>(
                    std::remove(pFrom + nText, pFrom + nRead, kEndMarkByte) - pFrom);
            else
            {
                m_bTextBehindEndMark = TextFollows({pFrom + nText, nRead - nText});
                nRead = nText;
                m_bInputEnded = true;
            }
        }
        TakeLineEnds(nFrom + nRead);
    }
    return m_nPos < m_nLength;
}

// Whether anything but blanks and marks follows a mark, from rest on to the end of the source.
// The source is read on a piece at a time and nothing is kept, so a long rest costs no memory; a
// read that fails there has failed on bytes, which are no blank line either.
bool CTextInput::TextFollows(std::string_view rest)
{
    const auto text = [](std::string_view bytes)
    {
        return std::any_of(bytes.begin(), bytes.end(),
                           [](char c) { return c != kEndMarkByte && !IsAsciiWhitespace(c); });
    };
    if (text(rest))
        return true;
    std::array<char, 4096> piece{};
    for (;;)
    {
        const std::size_t nRead = m_pSource->Read(piece.data(), piece.size());
        if (nRead == 0)
            return m_pSource->Failed();
        if (text({piece.data(), nRead}))
            return true;
    }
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
