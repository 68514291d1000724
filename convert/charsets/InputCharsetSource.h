#pragma once

#include "ByteStream.h"
#include "Charset.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

/// A source that reads an unmarked source as text in one character set. UTF-8 is checked (no
/// overlong forms, surrogates or values above U+10FFFF) and a one-byte set's bytes are checked
/// against the set, both handed on as they are; any other set is converted to UTF-8 (see
/// InputCharset for which the reader gets). At the first byte that is not valid in the set, or an
/// incomplete character at the end, it stops: what came before has been handed on, Read gives 0
/// from there on, Failed is true (so a reader does not take the input as complete), and
/// NotValidLine tells where: the expected outcome of a wrong set, not an error of the program.
class CInputCharsetSource : public CByteSource
{
public:
    /// Null when iconv cannot read the set (ResolveInputCharset gives none for such a name).
    static std::unique_ptr<CInputCharsetSource> Open(std::unique_ptr<CByteSource> pInner,
                                                     const InputCharset& charset);
    ~CInputCharsetSource() override;
    CInputCharsetSource(const CInputCharsetSource&) = delete;
    CInputCharsetSource& operator=(const CInputCharsetSource&) = delete;

    std::size_t Read(char* pBuffer, std::size_t nSize) override;
    /// True when the other source failed or the input is not valid in the set.
    bool Failed() const override;

    /// The source line of the first byte not valid in the set (1 + the LFs before it; CR LF is
    /// one line end), once that has been met; nothing while the input is valid.
    std::optional<std::uint64_t> NotValidLine() const { return m_nNotValidLine; }

private:
    CInputCharsetSource(std::unique_ptr<CByteSource> pInner,
                        const std::optional<CByteCharset>& byteCharset,
                        std::optional<CIconv> convert);

    void Produce();
    void ProduceChecked();
    std::size_t CheckedPrefix(const unsigned char* p, std::size_t nSize);
    void ProduceConverted();
    bool Refill();
    void StopNotValid();

    std::unique_ptr<CByteSource> m_pInner;
    std::optional<CByteCharset> m_byteCharset; // a one-byte set, only checked
    std::optional<CIconv> m_convert;           // another set than UTF-8, converted
    bool m_bInnerEnded = false;
    bool m_bEnded = false;
    std::optional<std::uint64_t> m_nNotValidLine;
    std::uint64_t m_nLineFeeds = 0; // in what has been handed on
    // Input read but not yet checked or converted: [m_nInPos, m_nInLength).
    std::unique_ptr<char[]> m_pIn;
    std::size_t m_nInPos = 0;
    std::size_t m_nInLength = 0;
    bool m_bNeedInput = false;      // what is left of the input ends inside a character
    bool m_bNotValidAhead = false;  // the fault follows what is ready
    std::unique_ptr<char[]> m_pOut; // the converted text, for a set other than UTF-8
    // UTF-8 ready to be handed on, in the input (checked) or the converted text.
    const char* m_pReady = nullptr;
    std::size_t m_nReady = 0;
};
