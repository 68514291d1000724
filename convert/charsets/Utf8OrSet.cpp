#include "Utf8OrSet.h"

#include "Utf8.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace
{
constexpr std::size_t kPieceSize = std::size_t{64} * 1024;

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

/// Holds the source's bytes until its end, its first fault or kUtf8CheckHeld bytes. When the
/// bytes held are valid and more follow, the source is taken for UTF-8: its reader then stops
/// at a later fault as at any byte not in the set it reads.
CheckedSource HoldForCheck(std::unique_ptr<CByteSource> pSource)
{
    CUtf8Check check;
    std::string strHeld;
    bool bEnded = false;
    while (check.NoFaultYet() && strHeld.size() < kUtf8CheckHeld)
    {
        const std::size_t nHeld = strHeld.size();
        const std::size_t nWanted = std::min(kPieceSize, kUtf8CheckHeld - nHeld);
        strHeld.resize(nHeld + nWanted);
        const std::size_t nRead = pSource->Read(strHeld.data() + nHeld, nWanted);
        strHeld.resize(nHeld + nRead);
        if (nRead == 0)
        {
            bEnded = true;
            break;
        }
        check.Add(strHeld.data() + nHeld, nRead);
    }
    const bool bValid = bEnded ? check.Valid() : check.NoFaultYet();
    return {bValid, std::make_unique<CHeldBytesSource>(std::move(strHeld), std::move(pSource))};
}
} // namespace

void CUtf8Check::Add(const char* pData, std::size_t nSize)
{
    const auto* p = reinterpret_cast<const unsigned char*>(pData);
    if (m_nCut > 0 && m_bNoFault)
    {
        // Four bytes always tell a character from a fault.
        const std::size_t nTaken = std::min(nSize, sizeof m_cut - m_nCut);
        std::memcpy(m_cut + m_nCut, p, nTaken);
        const utf8::Sequence sequence = utf8::NextSequence(m_cut, m_nCut + nTaken);
        if (sequence.eKind == utf8::SequenceKind::incomplete)
        {
            m_nCut += nTaken;
            return;
        }
        if (sequence.eKind == utf8::SequenceKind::invalid)
        {
            m_bNoFault = false;
            return;
        }
        p += sequence.nLength - m_nCut;
        nSize -= sequence.nLength - m_nCut;
        m_nCut = 0;
    }
    while (m_bNoFault && nSize > 0)
    {
        const std::size_t nAscii = utf8::AsciiPrefix(p, nSize);
        p += nAscii;
        nSize -= nAscii;
        if (nSize == 0)
            break;
        const utf8::Sequence sequence = utf8::NextSequence(p, nSize);
        if (sequence.eKind == utf8::SequenceKind::incomplete)
        {
            std::memcpy(m_cut, p, nSize);
            m_nCut = nSize;
            return;
        }
        m_bNoFault = sequence.eKind == utf8::SequenceKind::valid;
        p += sequence.nLength;
        nSize -= sequence.nLength;
    }
}

CheckedSource CheckForUtf8(std::unique_ptr<CByteSource> pSource)
{
    // Rewound first, so that a source that cannot be read twice is known before a byte of it
    // is lost.
    if (!pSource->Rewind())
        return HoldForCheck(std::move(pSource));
    CUtf8Check check;
    const auto pPiece = std::make_unique<char[]>(kPieceSize);
    while (check.NoFaultYet())
    {
        const std::size_t nRead = pSource->Read(pPiece.get(), kPieceSize);
        if (nRead == 0)
            break;
        check.Add(pPiece.get(), nRead);
    }
    // It rewound before the check, so it does again.
    pSource->Rewind();
    return {check.Valid(), std::move(pSource)};
}
