#include "Utf8OrSet.h"

#include "SourceFormat.h"
#include "Utf8.h"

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
    return {bValid, ReplayedSource(std::move(strBytes), std::move(pSource))};
}
