#pragma once

#include "ByteStream.h"
#include "TextInput.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

/// One MicroDVD subtitle as read, its end resolved.
struct MicroDvdSubtitle
{
    std::int32_t nStart = 0; ///< the start frame, the low 32 bits of what is written
    std::int32_t nEnd = 0;   ///< the end frame; an empty end already resolved
    std::string strText;     ///< the rest of the line, bytes unchanged (its "|" separate lines)
    std::int64_t nLine = 0;  ///< the source line it stands on, from 1

    bool operator==(const MicroDvdSubtitle&) const = default;
};

/// What one CMicroDvdReader::Read found.
enum class MicroDvdRead
{
    subtitle,        ///< a subtitle was read
    skipped,         ///< lenient reading skipped a line that is no subtitle; reading goes on
    longTextSkipped, ///< lenient reading skipped a subtitle whose text does not fit
    end,             ///< the input has ended
    badLine,         ///< a line that is no subtitle stopped the reading
    textTooLong,     ///< a subtitle whose text does not fit stopped the reading
    readError,       ///< the source failed to read; what came before was handed out
    unknownRate,     ///< no rate was given and the source has no rate line: nothing is read
};

/// Where CMicroDvdReader::Read stopped, with the place of a skipped or bad line.
struct MicroDvdReadResult
{
    MicroDvdRead eRead = MicroDvdRead::end;
    std::int64_t nLine = 0;     ///< skipped, badLine, textTooLong and its skip: its source line
    std::int64_t nPosition = 0; ///< badLine, textTooLong: its place among the subtitles, from 1

    bool operator==(const MicroDvdReadResult&) const = default;
};

/// How a MicroDVD source is read.
struct MicroDvdReadOptions
{
    std::optional<float> fRate; ///< the source's frame rate when given; else its rate line's
    bool bLenient = false;      ///< a line that is no subtitle is skipped rather than stopping, and
                                ///< a 0x1A byte is dropped rather than ending the input
};

/// Reads MicroDVD subtitles, "{start}{end}text" one to a line, from already decoded bytes, as a
/// text input (CTextInput) gives its bytes and lines. Blank lines are skipped. When the first line
/// that is not blank is exactly "{1}{1}" and a text whose leading number is a valid frame rate, it
/// gives the source's rate and is no subtitle. An empty end ("{}") is the next subtitle's start
/// when that is later, else the start plus three seconds at the source rate, rounded to the nearest
/// frame. A text (the line behind its frames, its line end excluded) takes at most
/// kSubtitleTextSize - 1 bytes, as a SubRip record's does, so that no line is ever held whole.
class CMicroDvdReader
{
public:
    /// Takes the source (not null).
    explicit CMicroDvdReader(std::unique_ptr<CByteSource> pSource,
                             MicroDvdReadOptions options = {});
    /// Goes on reading an input another reader has begun (the format detection).
    explicit CMicroDvdReader(CTextInput input, MicroDvdReadOptions options = {});
    ~CMicroDvdReader();
    CMicroDvdReader(const CMicroDvdReader&) = delete;
    CMicroDvdReader& operator=(const CMicroDvdReader&) = delete;

    /// The source's frame rate: the one given, else that of its rate line; none without either.
    /// Reads up to the first line that is not blank to know.
    std::optional<float> SourceRate();

    /// Reads the next subtitle into subtitle; with any other result subtitle may hold anything
    /// (its buffer is reused). After end, badLine, readError or unknownRate every
    /// further call gives the same. A line skipped while the reader looks ahead for an empty
    /// end's next start is reported before the subtitle that waits for it.
    MicroDvdReadResult Read(MicroDvdSubtitle& subtitle);

    /// After end: the line of a 0x1A that ended the input with more than blank lines behind it,
    /// which only lenient reading reads past; none otherwise.
    std::optional<std::int64_t> EndMarkLine() const { return m_input.EndMarkLine(); }

private:
    bool TakeBufferedLine();
    void KeepOfLine(std::string_view bytes);
    bool GatherLine();
    bool NextLine();
    MicroDvdReadResult ParseNext(MicroDvdSubtitle& subtitle, bool& bEndEmpty);
    void ReadHead();
    void ResolveEnd(MicroDvdSubtitle& held, const MicroDvdSubtitle* pNext) const;
    void Hold(MicroDvdSubtitle& read, bool bEndEmpty);

    CTextInput m_input;
    MicroDvdReadOptions m_options;

    // The line read last, without its line end: where it stands in the input's buffer when it
    // stood there whole, else gathered in m_strLine, which keeps no more than its first bytes.
    // Valid until the next line is read. The byte behind it, its line end or the string's
    // closing NUL, is always there to read.
    std::string_view m_line;
    std::string m_strLine;
    bool m_bLineCut = false;       // m_strLine dropped the line's further bytes
    bool m_bTextDropped = false;   // and some of them were not blank
    std::int64_t m_nLine = 0;      // its source line
    std::int64_t m_nSubtitles = 0; // subtitle lines met so far, the rate line not counted

    bool m_bHeadRead = false;
    std::optional<float> m_fRate;
    // The subtitle read but not yet handed out; with an empty end it waits for the next one.
    // The three subtitles trade their texts' buffers rather than allocate one per subtitle.
    MicroDvdSubtitle m_held;
    bool m_bHeld = false;
    bool m_bHeldEndEmpty = false;
    MicroDvdSubtitle m_next;                       // the subtitle read behind the held one
    std::optional<MicroDvdReadResult> m_firstSkip; // a lenient skip met while reading the head
    std::optional<MicroDvdReadResult> m_stop;      // end, badLine or readError, once met
};
