#include "SourceFormat.h"

#include <algorithm>
#include <string>
#include <utility>

namespace
{
constexpr std::size_t kPieceSize = std::size_t{4} * 1024;

bool IsWhitespace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/// The bytes it holds, then those of the source behind them.
class CReplaySource : public CByteSource
{
public:
    CReplaySource(std::string start, std::unique_ptr<CByteSource> pRest)
        : m_start(std::move(start)), m_pRest(std::move(pRest))
    {
    }

    std::size_t Read(char* pBuffer, std::size_t nSize) override
    {
        if (m_nPos < m_start.size())
        {
            const std::size_t nCount = m_start.copy(pBuffer, nSize, m_nPos);
            m_nPos += nCount;
            return nCount;
        }
        return m_pRest->Read(pBuffer, nSize);
    }

    bool Failed() const override { return m_pRest->Failed(); }

private:
    std::string m_start;
    std::size_t m_nPos = 0;
    std::unique_ptr<CByteSource> m_pRest;
};
} // namespace

std::optional<SourceFormat> SourceFormatOf(std::string_view start, bool bWhole)
{
    if (const std::size_t nMark = start.find('\x1A'); nMark != std::string_view::npos)
    {
        start = start.substr(0, nMark);
        bWhole = true;
    }
    const auto pFirst = std::find_if_not(start.begin(), start.end(), IsWhitespace);
    if (pFirst == start.end())
        return bWhole ? std::optional(SourceFormat::subRip) : std::nullopt;
    const auto nFirst = static_cast<std::size_t>(pFirst - start.begin());
    // Blanks before the brace on its own line make it no MicroDVD line.
    const bool bLineStart = nFirst == 0 || start[nFirst - 1] == '\n' || start[nFirst - 1] == '\r';
    if (!bLineStart || start[nFirst] != '{')
        return SourceFormat::subRip;
    if (nFirst + 1 == start.size())
        return bWhole ? std::optional(SourceFormat::subRip) : std::nullopt;
    const char c = start[nFirst + 1];
    return (c >= '0' && c <= '9') || c == '+' || c == '-' ? SourceFormat::microDvd
                                                          : SourceFormat::subRip;
}

DetectedSource DetectSourceFormat(std::unique_ptr<CByteSource> pSource)
{
    std::string start;
    std::optional<SourceFormat> format;
    while (!format)
    {
        const std::size_t nHeld = start.size();
        start.resize(nHeld + kPieceSize);
        const std::size_t nRead = pSource->Read(start.data() + nHeld, kPieceSize);
        start.resize(nHeld + nRead);
        format = SourceFormatOf(start, nRead == 0);
    }
    return {*format, std::make_unique<CReplaySource>(std::move(start), std::move(pSource))};
}

std::unique_ptr<CByteSource> ReplayedSource(std::string start, std::unique_ptr<CByteSource> pRest)
{
    return std::make_unique<CReplaySource>(std::move(start), std::move(pRest));
}
