#pragma once

#include "ByteStream.h"
#include "WriterSink.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

/// Maps a record's text to the text written for it.
using TextTransform = std::function<std::string(std::string_view svText)>;

/// What a MicroDVD output holds beyond the plain lines; left empty, the output is the plain one.
struct MicroDvdLayout
{
    std::optional<std::string> strFirstLine; ///< a line of its own, before the subtitles
    TextTransform transformText; ///< applied to every record's text before it is written
};

/// Writes MicroDVD lines to a byte sink through a large buffer, in text mode: every LF goes
/// out as CR LF. Once a write fails, nothing more is written.
class CMicroDvdWriter
{
public:
    /// Takes the sink; Close closes it, and a writer destroyed unclosed drops it unclosed. What
    /// the layout puts before the lines is written at once, so it stands in the output even with
    /// no line.
    explicit CMicroDvdWriter(std::unique_ptr<CByteSink> pSink, MicroDvdLayout layout = {});
    ~CMicroDvdWriter();
    CMicroDvdWriter(const CMicroDvdWriter&) = delete;
    CMicroDvdWriter& operator=(const CMicroDvdWriter&) = delete;

    /// Writes "{start}{end}text" and a line end; the text may hold any byte.
    void WriteLine(std::int32_t nStartFrame, std::int32_t nEndFrame, std::string_view text);

    /// WriteLine for a text that holds no LF, as no text of a MicroDVD subtitle read does: it is
    /// put as it stands, without a search for LFs.
    void WriteSingleLine(std::int32_t nStartFrame, std::int32_t nEndFrame, std::string_view text);

    /// The bytes put so far, those still in the buffer included: where the next line begins in
    /// the output as the writer makes it.
    std::uint64_t BytesPut() const { return m_sink.Written() + m_nUsed; }

    /// False once any write has failed.
    bool Ok() const { return m_sink.Ok(); }

    /// Writes what is buffered and closes the sink; false when anything failed along the way, and
    /// then the sink is dropped unclosed.
    bool Close();

    /// Hands what it holds to the sink and has it hand that on, then drops the sink unclosed: a
    /// stream shows every line written, a file being replaced keeps its old content.
    void Abandon();

    /// The sink's error number of the failed write or close; 0 when there is none to give.
    int Error() const { return m_sink.Error(); }

private:
    bool PutFrames(std::int32_t nStartFrame, std::int32_t nEndFrame);
    void Put(std::string_view data);
    void PutInPieces(std::string_view data);
    void PutText(std::string_view text);
    void Flush();

    CWriterSink m_sink;
    std::unique_ptr<char[]> m_pBuffer;
    std::size_t m_nUsed = 0;
    TextTransform m_transformText;
};
