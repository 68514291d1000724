#pragma once

#include "ByteStream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

/// Bytes a subtitle's text may take with a zero byte behind it, in either source format: the
/// text of a SubRip record's fixed buffer, which MicroDVD lines are held to as well.
inline constexpr std::size_t kSubtitleTextSize = 1024;

/// How many of the bytes come before the first 0x1A, the old end-of-file mark that ends every
/// subtitle text.
std::size_t TextBeforeEndMark(std::string_view bytes);

/// What a 0x1A byte, the old end-of-file mark, does to a text input.
enum class EndMark
{
    endsInput, ///< the first one ends the input, as text mode did
    dropped    ///< every one is left out, as no player shows it, and reading goes on
};

/// A byte source read as subtitle readers take it, through a 64 KiB buffer. The first 0x1A byte
/// (unless marks are dropped) or a read failure ends the input. Lines end at LF, CR LF being one
/// line end; when the first line end of the source is a CR alone, every CR that no LF follows ends
/// a line as well, and reads as an LF, so that readers see LFs alone. Lines are counted from 1 as
/// the LFs are taken.
class CTextInput
{
public:
    static constexpr int kEnd = -1; ///< no byte: the input has ended

    /// An input that has ended before its first byte.
    CTextInput();
    /// Takes the source (null gives an input that has ended).
    explicit CTextInput(std::unique_ptr<CByteSource> pSource,
                        EndMark eEndMark = EndMark::endsInput);
    ~CTextInput();
    CTextInput(CTextInput&&) noexcept;
    CTextInput& operator=(CTextInput&&) noexcept;

    /// Where the bytes buffered and not yet taken begin, and where they end; the same only when
    /// Refill has to run.
    const char* Next() const { return m_pBuffer.get() + m_nPos; }
    const char* Last() const { return m_pBuffer.get() + m_nLength; }
    std::string_view Buffered() const { return {Next(), m_nLength - m_nPos}; }

    /// Takes nCount of the buffered bytes, or those up to p; the caller counts their LFs.
    void Take(std::size_t nCount) { m_nPos += nCount; }
    void TakeTo(const char* p) { m_nPos = static_cast<std::size_t>(p - m_pBuffer.get()); }
    void CountLines(std::size_t nLineFeeds) { m_nLine += static_cast<std::int64_t>(nLineFeeds); }

    /// The next byte, or kEnd; refills as needed.
    int Peek()
    {
        if (m_nPos < m_nLength || Refill())
            return static_cast<unsigned char>(m_pBuffer[m_nPos]);
        return kEnd;
    }

    /// Takes the next byte, counting an LF; kEnd once the input has ended.
    int Get()
    {
        const int c = Peek();
        if (c != kEnd)
            ++m_nPos;
        if (c == '\n')
            ++m_nLine;
        return c;
    }

    /// Reads more behind the bytes not yet taken; false when none are buffered and none can be
    /// read: the input has ended, or a look-ahead filled the buffer.
    bool Refill();

    /// The line of the next byte, counted from 1.
    std::int64_t Line() const { return m_nLine; }

    /// The line where reading stopped: at the end of the input its last line (an LF belongs to the
    /// line it ends), else that of the next byte.
    std::int64_t StopLine() { return Peek() == kEnd && m_bLastLineFeed ? m_nLine - 1 : m_nLine; }

    /// From here on the buffer keeps every byte, so that reading can go back here: as far as the
    /// buffer reaches. LookAheadFull tells when it reached no further.
    void BeginLookAhead()
    {
        m_bLookingAhead = true;
        m_bWindowFull = false;
        m_nAnchor = m_nPos;
        m_nAnchorLine = m_nLine;
    }
    void BackToAnchor()
    {
        m_nPos = m_nAnchor;
        m_nLine = m_nAnchorLine;
    }
    void EndLookAhead() { m_bLookingAhead = false; }
    bool LookAheadFull() const { return m_bWindowFull; }

    /// True when the input ended because the source failed to read.
    bool Failed() const { return m_bReadFailed; }

    /// Once all is taken: the line of a 0x1A that ended the input when something other than
    /// blank lines and further 0x1A bytes followed it, the rest of the source being cut off.
    std::optional<std::int64_t> EndMarkLine() const
    {
        return m_bTextBehindEndMark ? std::optional(m_nLine) : std::nullopt;
    }

private:
    void TakeLineEnds(std::size_t nEnd);
    bool TextFollows(std::string_view rest);

    enum class LineEnds
    {
        undecided,
        lineFeed,
        carriageReturn
    };

    std::unique_ptr<CByteSource> m_pSource;
    std::unique_ptr<char[]> m_pBuffer;
    std::size_t m_nPos = 0;
    std::size_t m_nLength = 0;  // bytes ready to read
    std::size_t m_nHeld = 0;    // behind them, a CR whose next byte decides what it is
    bool m_bInputEnded = false; // end of source, read failure or 0x1A: nothing more is read
    bool m_bReadFailed = false; // the source failed, so what was read may be cut short
    EndMark m_eEndMark = EndMark::endsInput;
    bool m_bTextBehindEndMark = false;
    LineEnds m_eLineEnds = LineEnds::undecided;
    bool m_bLastLineFeed = false; // the last byte taken into the buffer is an LF
    std::int64_t m_nLine = 1;     // the line of the byte at m_nPos
    bool m_bLookingAhead = false; // bytes from m_nAnchor on stay in the buffer
    bool m_bWindowFull = false;   // the look-ahead met the end of the buffer
    std::size_t m_nAnchor = 0;
    std::int64_t m_nAnchorLine = 0;
};
