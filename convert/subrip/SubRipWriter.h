#pragma once

#include "ByteStream.h"
#include "WriterSink.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

/// What a SubRip output holds beyond its records.
struct SubRipLayout
{
    bool bByteOrderMark = false; ///< the output begins with the UTF-8 byte-order mark
};

/// Writes SubRip records to a byte sink through a large buffer: numbered from 1, timing lines
/// "HH:MM:SS,mmm --> HH:MM:SS,mmm" (two or more hour digits), a blank line after each record,
/// CR LF line ends. Once a write fails, nothing more is written.
class CSubRipWriter
{
public:
    /// Takes the sink; Close closes it, and a writer destroyed unclosed drops it unclosed. The
    /// mark is written at once, so it stands in the output even with no record.
    explicit CSubRipWriter(std::unique_ptr<CByteSink> pSink, SubRipLayout layout = {});
    ~CSubRipWriter();
    CSubRipWriter(const CSubRipWriter&) = delete;
    CSubRipWriter& operator=(const CSubRipWriter&) = delete;

    /// Writes one record from its times in milliseconds and its lines, each ended by LF (the
    /// last LF may be left out; no line is blank). No line at all is written as one line holding
    /// a space. A time below 0 is written 00:00:00,000; a record whose end is below 0 is left
    /// out and counted instead, and false says so.
    bool WriteRecord(std::int64_t nStartMillis, std::int64_t nEndMillis, std::string_view lines);

    /// How many records were left out for ending before 0.
    std::int64_t LeftOut() const { return m_nLeftOut; }

    /// False once any write has failed.
    bool Ok() const { return m_sink.Ok(); }

    /// Writes what is buffered and closes the sink; false when anything failed along the way, and
    /// then the sink is dropped unclosed.
    bool Close();

    /// Hands what it holds to the sink and has it hand that on, then drops the sink unclosed: a
    /// stream shows every record written, a file being replaced keeps its old content.
    void Abandon();

    /// The bytes put so far, those still in the buffer included: where the next record begins in
    /// the output as the writer makes it.
    std::uint64_t BytesPut() const { return m_sink.Written() + m_strBuffer.size(); }

    /// The sink's error number of the failed write or close; 0 when there is none to give.
    int Error() const { return m_sink.Error(); }

private:
    void PutTime(std::int64_t nMillis);
    void Flush();

    CWriterSink m_sink;
    std::string m_strBuffer;
    std::int64_t m_nNumber = 0;
    std::int64_t m_nLeftOut = 0;
};
