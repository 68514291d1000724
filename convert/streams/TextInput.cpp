#include "TextInput.h"

#include <cstring>

namespace
{
constexpr std::size_t kBufferSize = std::size_t{64} * 1024;
constexpr char kEndOfFileMark = 0x1A;
} // namespace

CTextInput::CTextInput(std::unique_ptr<CByteSource> pSource)
    : m_pSource(std::move(pSource)), m_pBuffer(std::make_unique<char[]>(kBufferSize))
{
}

CTextInput::~CTextInput() = default;

bool CTextInput::Refill()
{
    m_nPos = m_nLength = 0;
    if (m_bInputEnded)
        return false;
    std::size_t nRead = m_pSource->Read(m_pBuffer.get(), kBufferSize);
    if (nRead == 0)
    {
        m_bInputEnded = true;
        m_bReadFailed = m_pSource->Failed();
    }
    if (const void* pMark = std::memchr(m_pBuffer.get(), kEndOfFileMark, nRead))
    {
        nRead = static_cast<std::size_t>(static_cast<const char*>(pMark) - m_pBuffer.get());
        m_bInputEnded = true;
    }
    m_nLength = nRead;
    return nRead > 0;
}
