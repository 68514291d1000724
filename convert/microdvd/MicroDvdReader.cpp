#include "MicroDvdReader.h"

#include "AsciiChars.h"
#include "FrameTiming.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

namespace
{
/// How much of a line that runs past the input's buffer is kept: room for any head and any text
/// that fits, and far more. The rest only tells whether it is blank.
constexpr std::size_t kLineKept = std::size_t{64} * 1024;

/// Reads "[sign]digits" at p into nValue, modulo 2^32 as frame numbers are kept; where it ends,
/// or null without a digit.
const char* ReadFrame(const char* p, const char* pEnd, std::int32_t& nValue)
{
    const bool bNegative = p != pEnd && *p == '-';
    if (p != pEnd && (*p == '-' || *p == '+'))
        ++p;
    const char* const pFirst = p;
    std::uint32_t nMagnitude = 0;
    // No bound check: a line is followed by a byte that is no digit (see m_line).
    for (; IsAsciiDigit(*p); ++p)
        nMagnitude = nMagnitude * 10u + static_cast<std::uint32_t>(*p - '0');
    nValue = static_cast<std::int32_t>(bNegative ? 0u - nMagnitude : nMagnitude);
    return p != pFirst ? p : nullptr;
}

/// The place behind c when p stands on it, else null.
const char* Expect(const char* p, const char* pEnd, char c)
{
    return p != nullptr && p != pEnd && *p == c ? p + 1 : nullptr;
}

/// Three seconds at fRate, rounded to the nearest frame (a half up). 3 x a float is exact in a
/// double, and so is adding the half below 2^24.
std::uint32_t ThreeSecondsOfFrames(float fRate)
{
    const double fFrames = std::floor(3.0 * static_cast<double>(fRate) + 0.5);
    return fFrames >= 0.0 && fFrames < 2147483648.0 ? static_cast<std::uint32_t>(fFrames) : 0u;
}
} // namespace

CMicroDvdReader::CMicroDvdReader(std::unique_ptr<CByteSource> pSource, MicroDvdReadOptions options)
    : CMicroDvdReader(
          CTextInput(std::move(pSource), options.bLenient ? EndMark::dropped : EndMark::endsInput),
          options)
{
}

CMicroDvdReader::CMicroDvdReader(CTextInput input, MicroDvdReadOptions options)
    : m_input(std::move(input)), m_options(options)
{
}

CMicroDvdReader::~CMicroDvdReader() = default;

void CMicroDvdReader::Hold(MicroDvdSubtitle& read, bool bEndEmpty)
{
    std::swap(m_held, read);
    m_bHeld = true;
    m_bHeldEndEmpty = bEndEmpty;
}

// A CR just before the LF is part of the line end.
bool CMicroDvdReader::TakeBufferedLine()
{
    const std::string_view buffered = m_input.Buffered();
    const auto* pLineFeed =
        static_cast<const char*>(std::memchr(buffered.data(), '\n', buffered.size()));
    if (pLineFeed == nullptr)
        return false;
    auto nEnd = static_cast<std::size_t>(pLineFeed - buffered.data());
    m_input.Take(nEnd + 1);
    if (nEnd > 0 && buffered[nEnd - 1] == '\r')
        --nEnd;
    m_line = buffered.substr(0, nEnd);
    m_bLineCut = false;
    m_bTextDropped = false;
    m_nLine = m_input.Line();
    m_input.CountLines(1);
    return true;
}

void CMicroDvdReader::KeepOfLine(std::string_view bytes)
{
    const std::size_t nRoom = kLineKept - std::min(kLineKept, m_strLine.size());
    m_strLine.append(bytes.substr(0, std::min(nRoom, bytes.size())));
    if (bytes.size() <= nRoom)
        return;
    m_bLineCut = true;
    m_bTextDropped = m_bTextDropped || !IsBlankLine(bytes.substr(nRoom));
}

bool CMicroDvdReader::GatherLine()
{
    m_strLine.clear();
    m_bLineCut = false;
    m_bTextDropped = false;
    m_nLine = m_input.Line();
    bool bAny = false;
    for (;;)
    {
        if (m_input.Buffered().empty() && !m_input.Refill())
        {
            // A line cut short by a failed read is no line: its rest was never seen.
            if (m_input.Failed())
                return false;
            break; // the last line, without a line end, or no line at all
        }
        bAny = true;
        const std::string_view buffered = m_input.Buffered();
        const auto* pLineFeed =
            static_cast<const char*>(std::memchr(buffered.data(), '\n', buffered.size()));
        if (pLineFeed == nullptr)
        {
            KeepOfLine(buffered);
            m_input.Take(buffered.size());
            continue;
        }
        const auto nEnd = static_cast<std::size_t>(pLineFeed - buffered.data());
        KeepOfLine(buffered.substr(0, nEnd));
        m_input.Take(nEnd + 1);
        m_input.CountLines(1);
        if (!m_bLineCut && !m_strLine.empty() && m_strLine.back() == '\r')
            m_strLine.pop_back();
        break;
    }
    if (!bAny)
        return false;
    m_line = m_strLine;
    return true;
}

bool CMicroDvdReader::NextLine()
{
    return TakeBufferedLine() || GatherLine();
}

MicroDvdReadResult CMicroDvdReader::ParseNext(MicroDvdSubtitle& subtitle, bool& bEndEmpty)
{
    for (;;)
    {
        if (!NextLine())
            return {m_input.Failed() ? MicroDvdRead::readError : MicroDvdRead::end};
        const std::string_view line = m_line;
        if (IsBlankLine(line) && !m_bTextDropped)
            continue;
        const char* const pEnd = line.data() + line.size();
        const char* p = Expect(line.data(), pEnd, '{');
        if (p != nullptr)
            p = Expect(ReadFrame(p, pEnd, subtitle.nStart), pEnd, '}');
        p = Expect(p, pEnd, '{');
        const char* pText = Expect(p, pEnd, '}');
        bEndEmpty = pText != nullptr;
        if (p != nullptr && !bEndEmpty)
        {
            p = ReadFrame(p, pEnd, subtitle.nEnd);
            pText = Expect(p, pEnd, '}');
        }
        if (pText == nullptr)
        {
            if (m_options.bLenient)
                return {MicroDvdRead::skipped, m_nLine};
            return {MicroDvdRead::badLine, m_nLine, m_nSubtitles + 1};
        }
        // A cut line has a head within what was kept (a frame number of tens of thousands of
        // digits aside, which then does not read), and a text behind it that does not fit.
        if (m_bLineCut || static_cast<std::size_t>(pEnd - pText) >= kSubtitleTextSize)
        {
            if (m_options.bLenient)
                return {MicroDvdRead::longTextSkipped, m_nLine};
            return {MicroDvdRead::textTooLong, m_nLine, m_nSubtitles + 1};
        }
        if (bEndEmpty)
            subtitle.nEnd = subtitle.nStart;
        subtitle.strText.assign(pText, pEnd);
        subtitle.nLine = m_nLine;
        ++m_nSubtitles;
        return {MicroDvdRead::subtitle};
    }
}

void CMicroDvdReader::ReadHead()
{
    m_bHeadRead = true;
    std::optional<float> fLineRate;
    bool bEndEmpty = false;
    const MicroDvdReadResult result = ParseNext(m_next, bEndEmpty);
    switch (result.eRead)
    {
    case MicroDvdRead::subtitle:
        if (m_line.starts_with("{1}{1}"))
        {
            const FrameRate rate = ParseFrameRate(m_next.strText);
            if (rate.bValid)
            {
                fLineRate = rate.fRate;
                --m_nSubtitles;
                break;
            }
        }
        Hold(m_next, bEndEmpty);
        break;
    case MicroDvdRead::skipped:
    case MicroDvdRead::longTextSkipped:
        m_firstSkip = result;
        break;
    default:
        m_stop = result;
        break;
    }
    m_fRate = m_options.fRate ? m_options.fRate : fLineRate;
}

std::optional<float> CMicroDvdReader::SourceRate()
{
    if (!m_bHeadRead)
        ReadHead();
    return m_fRate;
}

void CMicroDvdReader::ResolveEnd(MicroDvdSubtitle& held, const MicroDvdSubtitle* pNext) const
{
    if (pNext != nullptr && pNext->nStart > held.nStart)
        held.nEnd = pNext->nStart;
    else
        held.nEnd = static_cast<std::int32_t>(static_cast<std::uint32_t>(held.nStart) +
                                              ThreeSecondsOfFrames(*m_fRate));
}

MicroDvdReadResult CMicroDvdReader::Read(MicroDvdSubtitle& subtitle)
{
    if (!SourceRate())
        return {MicroDvdRead::unknownRate};
    if (m_firstSkip)
        return *std::exchange(m_firstSkip, std::nullopt);
    for (;;)
    {
        if (m_bHeld && (!m_bHeldEndEmpty || m_stop))
        {
            if (m_bHeldEndEmpty)
                ResolveEnd(m_held, nullptr);
            std::swap(subtitle, m_held);
            m_bHeld = false;
            return {MicroDvdRead::subtitle};
        }
        if (m_stop)
            return *m_stop;
        // With nothing held, straight into the caller's subtitle, which is handed out as it is
        // unless its end waits for the next start.
        MicroDvdSubtitle& read = m_bHeld ? m_next : subtitle;
        bool bEndEmpty = false;
        const MicroDvdReadResult result = ParseNext(read, bEndEmpty);
        if (result.eRead == MicroDvdRead::skipped || result.eRead == MicroDvdRead::longTextSkipped)
            return result;
        if (result.eRead != MicroDvdRead::subtitle)
        {
            m_stop = result;
            continue;
        }
        if (m_bHeld)
        {
            // The held subtitle waited for this one's start.
            ResolveEnd(m_held, &m_next);
            std::swap(subtitle, m_held);
            std::swap(m_held, m_next);
            m_bHeldEndEmpty = bEndEmpty;
            return {MicroDvdRead::subtitle};
        }
        if (!bEndEmpty)
            return {MicroDvdRead::subtitle};
        Hold(subtitle, bEndEmpty);
    }
}
