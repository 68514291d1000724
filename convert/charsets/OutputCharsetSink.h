#pragma once

#include "ByteStream.h"
#include "Charset.h"
#include "WriterSink.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

/// The characters an output set had no form for, each written as a near form or as "?". The
/// caller keeps it: a sink is usually owned, and destroyed at its close, by a writer in front of
/// it.
struct CharactersWithoutForm
{
    std::uint64_t nCount = 0;     ///< all of them
    std::uint64_t nNearForms = 0; ///< of those, the ones written as a near form ("..." for "…")
    std::uint64_t nFirstLine = 0; ///< the source line of the first; 0 when no line was set for it
};

/// A sink that takes UTF-8, or text in a one-byte set, and hands it to another sink in an output
/// character set, in large pieces: memory stays flat at any size, and ASCII, where the set writes
/// it as itself, is copied rather than converted.
///
/// A character the set cannot hold is transliterated on its own (glibc's //TRANSLIT: "…" may
/// become "...", "Я" "YA") and counted as a near form; where that gives nothing better than "?",
/// or for U+FFFD (what a malformed source became) and bytes that are not UTF-8, "?" is written in
/// the set and the character counted. Both count with the source line of the first: a near form
/// is a changed text too, and a wrong set can turn a whole script into one. A character
/// transliterated to nothing (a zero-width one such as U+FEFF) is left out and not counted.
/// Transliteration always follows the C locale's table, whatever the process's locale, so the
/// output never depends on the user's settings.
///
/// The mark of the set comes first. Close writes what a stateful set needs to end, then closes
/// the other sink; a sink destroyed unclosed drops it unclosed, as CByteSink says.
class COutputCharsetSink : public CByteSink
{
public:
    /// Null when iconv cannot write the set (see ResolveOutputCharset, which tells that first).
    /// The characters without a form are counted into noForm, which must outlive the sink. With
    /// pFrom the bytes written are text in that set (a source's own, see InputCharset), which
    /// goes through UTF-8; a byte the set has no character for counts as U+FFFD.
    static std::unique_ptr<COutputCharsetSink> Open(std::unique_ptr<CByteSink> pInner,
                                                    const OutputCharset& charset,
                                                    CharactersWithoutForm& noForm,
                                                    const CByteCharset* pFrom = nullptr);
    ~COutputCharsetSink() override;
    COutputCharsetSink(const COutputCharsetSink&) = delete;
    COutputCharsetSink& operator=(const COutputCharsetSink&) = delete;

    /// Takes the next nSize bytes; a character split between writes waits for its end.
    /// False once the other sink has refused a write.
    bool Write(const char* pData, std::size_t nSize) override;
    bool Close() override;
    /// Hands on every character that has ended; the converter's state stays as it is.
    bool Flush() override;
    int Error() const override { return m_inner.Error(); }

    /// The text from byte nOffset on (counted over all bytes ever given to Write) comes from
    /// source line nLine, until the next call; offsets never decrease. A writer in front that
    /// buffers gives its own count of bytes taken, so the call may run ahead of Write.
    void SetLine(std::uint64_t nOffset, std::uint64_t nLine);

private:
    COutputCharsetSink(std::unique_ptr<CByteSink> pInner, CIconv convert, CIconv transliterate,
                       CharactersWithoutForm& noForm);

    void StageFrom(const char* pData, std::size_t nSize);
    void ConvertStaged(bool bFinal);
    void ConvertSpan(const char* pFirst, const char* pLast);
    bool RunConverter(const char** ppIn, std::size_t* pnInLeft);
    void Transliterate(const char* pChar, std::size_t nLength, std::uint64_t nOffset);
    std::optional<std::string> TransliteratedForm(std::string_view svUtf8);
    std::string_view WithoutStart(std::string_view svForm) const;
    void CountWithoutForm(std::uint64_t nOffset);
    void NoForm(std::uint64_t nOffset);
    void PutInitialState();
    void PutOut(const char* pData, std::size_t nSize);
    void FlushOut();
    bool WritesAsciiAsItself();

    CWriterSink m_inner; // after a failed write nothing more goes out, and Close drops it unclosed
    std::optional<CByteCharset> m_from;
    CIconv m_convert;
    CIconv m_transliterate;
    std::string m_strTransliterationStart; // what the transliterating converter writes for no text
    std::string m_strTransliteratedQuestion; // and for "?", without that start
    bool m_bAsciiAsItself = false;
    bool m_bShifted = false; // the converter may have left its initial state
    // UTF-8 taken but not converted: a character whose end has not come yet.
    std::unique_ptr<char[]> m_pStage;
    std::size_t m_nStaged = 0;
    std::uint64_t m_nTaken = 0;   // every byte of UTF-8 staged
    std::uint64_t m_nWritten = 0; // every byte given to Write: the same unless m_from
    std::unique_ptr<char[]> m_pOut;
    std::size_t m_nOut = 0;
    // The lines set for bytes not yet converted, behind the one in force; dropped once the
    // first character without a form has its line. With m_from, the last m_nUnplaced of them
    // are for bytes not yet written, whose UTF-8 has no offset yet.
    struct LineMark
    {
        std::uint64_t nWritten;
        std::uint64_t nStaged;
        std::uint64_t nLine;
    };
    std::deque<LineMark> m_lines;
    std::size_t m_nUnplaced = 0;
    CharactersWithoutForm& m_noForm;
};
