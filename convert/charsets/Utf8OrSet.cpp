#include "Utf8OrSet.h"

#include "Utf8.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace
{
constexpr std::size_t kPieceSize = std::size_t{64} * 1024;

bool IsValidUtf8(const std::string& strBytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(strBytes.data());
    std::size_t nLeft = strBytes.size();
    while (nLeft > 0)
    {
        const std::size_t nAscii = utf8::AsciiPrefix(p, nLeft);
        p += nAscii;
        nLeft -= nAscii;
        if (nLeft == 0)
            break;
        // A character cut off by the end is no more valid than a wrong byte.
        const utf8::Sequence sequence = utf8::NextSequence(p, nLeft);
        if (sequence.eKind != utf8::SequenceKind::valid)
            return false;
        p += sequence.nLength;
        nLeft -= sequence.nLength;
    }
    return true;
}

/// The bytes held, then those of the rest, whose failure it reports.
class CHeldBytesSource : public CByteSource
{
public:
    CHeldBytesSource(std::string strHeld, std::unique_ptr<CByteSource> pRest)
        : m_strHeld(std::move(strHeld)), m_pRest(std::move(pRest))
    {
    }

    std::size_t Read(char* pBuffer, std::size_t nSize) override
    {
        if (m_nPos == m_strHeld.size())
            return m_pRest->Read(pBuffer, nSize);
        const std::size_t nCount = std::min(nSize, m_strHeld.size() - m_nPos);
        std::memcpy(pBuffer, m_strHeld.data() + m_nPos, nCount);
        m_nPos += nCount;
        return nCount;
    }
    bool Failed() const override { return m_pRest->Failed(); }
    int Error() const override { return m_pRest->Error(); }

private:
    std::string m_strHeld;
    std::size_t m_nPos = 0;
    std::unique_ptr<CByteSource> m_pRest;
};
} // namespace

HeldSource HoldForUtf8Check(std::unique_ptr<CByteSource> pSource)
{
    std::string strBytes;
    for (;;)
    {
        const std::size_t nHeld = strBytes.size();
        strBytes.resize(nHeld + kPieceSize);
        const std::size_t nRead = pSource->Read(strBytes.data() + nHeld, kPieceSize);
        strBytes.resize(nHeld + nRead);
        if (nRead == 0)
            break;
    }
    const bool bValid = IsValidUtf8(strBytes);
    return {bValid, std::make_unique<CHeldBytesSource>(std::move(strBytes), std::move(pSource))};
}
