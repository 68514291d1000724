#include "InputCharsetSource.h"

#include "Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace
{
// As the decoding source's: one inner read per many of the reader's, memory kept flat.
constexpr std::size_t kInSize = std::size_t{64} * 1024;
constexpr std::size_t kOutSize = std::size_t{64} * 1024;
} // namespace

std::unique_ptr<CInputCharsetSource> CInputCharsetSource::Open(std::unique_ptr<CByteSource> pInner,
                                                               const InputCharset& charset)
{
    std::optional<CIconv> convert;
    if (!charset.byteCharset && !IsUtf8Name(charset.strName))
    {
        convert.emplace("UTF-8", charset.strName);
        if (!convert->Valid())
            return nullptr;
    }
    return std::unique_ptr<CInputCharsetSource>(
        new CInputCharsetSource(std::move(pInner), charset.byteCharset, std::move(convert)));
}

CInputCharsetSource::CInputCharsetSource(std::unique_ptr<CByteSource> pInner,
                                         const std::optional<CByteCharset>& byteCharset,
                                         std::optional<CIconv> convert)
    : m_pInner(std::move(pInner)), m_byteCharset(byteCharset), m_convert(std::move(convert)),
      m_pIn(std::make_unique<char[]>(kInSize)),
      m_pOut(m_convert ? std::make_unique<char[]>(kOutSize) : nullptr)
{
}

CInputCharsetSource::~CInputCharsetSource() = default;

bool CInputCharsetSource::Failed() const
{
    return m_nNotValidLine.has_value() || m_pInner->Failed();
}

std::size_t CInputCharsetSource::Read(char* pBuffer, std::size_t nSize)
{
    while (m_nReady == 0)
    {
        if (m_bEnded || m_nNotValidLine)
            return 0;
        Produce();
    }
    const std::size_t nCount = std::min(nSize, m_nReady);
    std::memcpy(pBuffer, m_pReady, nCount);
    m_nLineFeeds += static_cast<std::uint64_t>(std::count(pBuffer, pBuffer + nCount, '\n'));
    m_pReady += nCount;
    m_nReady -= nCount;
    return nCount;
}

// Makes text ready, or reads more input, or ends; called when nothing is ready.
void CInputCharsetSource::Produce()
{
    if (m_bNotValidAhead)
        StopNotValid();
    else if (m_convert)
        ProduceConverted();
    else
        ProduceChecked();
}

// How many bytes at p are valid in the set, up to a fault or a character not ended yet.
std::size_t CInputCharsetSource::CheckedPrefix(const unsigned char* p, std::size_t nSize)
{
    std::size_t nValid = 0;
    while (nValid < nSize)
    {
        nValid += utf8::AsciiPrefix(p + nValid, nSize - nValid);
        if (nValid == nSize)
            break;
        if (m_byteCharset)
        {
            if (m_byteCharset->Utf8(p[nValid]).empty())
            {
                m_bNotValidAhead = true;
                break;
            }
            ++nValid;
            continue;
        }
        const utf8::Sequence sequence = utf8::NextSequence(p + nValid, nSize - nValid);
        if (sequence.eKind == utf8::SequenceKind::valid)
        {
            nValid += sequence.nLength;
            continue;
        }
        if (sequence.eKind == utf8::SequenceKind::incomplete)
            m_bNeedInput = true;
        else
            m_bNotValidAhead = true;
        break;
    }
    return nValid;
}

void CInputCharsetSource::ProduceChecked()
{
    if (!m_bNeedInput && m_nInPos < m_nInLength)
    {
        const std::size_t nValid = CheckedPrefix(
            reinterpret_cast<const unsigned char*>(m_pIn.get() + m_nInPos), m_nInLength - m_nInPos);
        if (nValid > 0)
        {
            m_pReady = m_pIn.get() + m_nInPos;
            m_nReady = nValid;
            m_nInPos += nValid;
            return;
        }
        if (m_bNotValidAhead)
        {
            StopNotValid();
            return;
        }
    }
    if (!Refill())
    {
        // A character cut off by the end; one cut off by a failed read is the read's fault.
        if (m_nInPos < m_nInLength && !m_pInner->Failed())
            StopNotValid();
        else
            m_bEnded = true;
    }
}

void CInputCharsetSource::ProduceConverted()
{
    char* pOut = m_pOut.get();
    if (!m_bNeedInput && m_nInPos < m_nInLength)
    {
        const char* pIn = m_pIn.get() + m_nInPos;
        std::size_t nInLeft = m_nInLength - m_nInPos;
        std::size_t nOutLeft = kOutSize;
        if (m_convert->Convert(pIn, nInLeft, pOut, nOutLeft) == CIconv::kError)
        {
            if (errno == EILSEQ)
                m_bNotValidAhead = true;
            else if (errno == EINVAL)
                m_bNeedInput = true;
        }
        m_nInPos = static_cast<std::size_t>(pIn - m_pIn.get());
        if (pOut != m_pOut.get())
        {
            m_pReady = m_pOut.get();
            m_nReady = static_cast<std::size_t>(pOut - m_pOut.get());
            return;
        }
        if (m_bNotValidAhead)
        {
            StopNotValid();
            return;
        }
    }
    if (Refill())
        return;
    if (m_nInPos < m_nInLength && !m_pInner->Failed())
    {
        StopNotValid();
        return;
    }
    // The end: a stateful set may still hold a character.
    std::size_t nOutLeft = kOutSize;
    m_convert->Finish(pOut, nOutLeft);
    m_pReady = m_pOut.get();
    m_nReady = static_cast<std::size_t>(pOut - m_pOut.get());
    m_bEnded = true;
}

// Keeps what is left of the input and reads more behind it; false at the end of the input.
bool CInputCharsetSource::Refill()
{
    if (m_bInnerEnded)
        return false;
    std::memmove(m_pIn.get(), m_pIn.get() + m_nInPos, m_nInLength - m_nInPos);
    m_nInLength -= m_nInPos;
    m_nInPos = 0;
    const std::size_t nRead = m_pInner->Read(m_pIn.get() + m_nInLength, kInSize - m_nInLength);
    if (nRead == 0)
    {
        m_bInnerEnded = true;
        return false;
    }
    m_nInLength += nRead;
    m_bNeedInput = false;
    return true;
}

// Everything before the fault has been handed on: its line is the one after their line feeds.
void CInputCharsetSource::StopNotValid()
{
    m_nNotValidLine = m_nLineFeeds + 1;
}
