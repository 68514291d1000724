#pragma once

#include <iconv.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// One iconv conversion descriptor, closed once; movable.
class CIconv
{
public:
    /// Opens the conversion from strFrom to strTo; Valid tells whether iconv knew both names.
    CIconv(const std::string& strTo, const std::string& strFrom);
    ~CIconv();
    CIconv(CIconv&& other) noexcept;
    CIconv& operator=(CIconv&& other) noexcept;
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;

    /// What Convert and Finish give when they stopped early.
    static constexpr std::size_t kError = static_cast<std::size_t>(-1);

    bool Valid() const { return m_cd != kNone; }

    /// iconv(3) on this descriptor: converts what it can and moves the pointers past it; -1 with
    /// errno (E2BIG, EILSEQ, EINVAL) when it stopped early.
    std::size_t Convert(const char*& pIn, std::size_t& nInLeft, char*& pOut, std::size_t& nOutLeft);

    /// Writes what brings the converter back to its initial state (stateful sets such as
    /// ISO-2022-JP); -1 with errno E2BIG when it does not fit.
    std::size_t Finish(char*& pOut, std::size_t& nOutLeft);

    /// Forgets any state without writing anything.
    void Reset();

private:
    // iconv_open's failure value.
    static inline const iconv_t kNone =
        reinterpret_cast<iconv_t>(std::intptr_t{-1}); // NOLINT(performance-no-int-to-ptr)
    iconv_t m_cd;
};

/// How output in a character set is written.
struct OutputCharset
{
    std::string strIconvName; ///< the name the converter is opened with
    std::string strMark;      ///< the byte-order mark, in that set, written before everything
};

/// The output set that svName (as the user gives it, in any case) asks for; nothing when iconv
/// cannot write it, which is the caller's "unknown character set". UTF-16 and UTF-32 are
/// written with an explicit byte order, little-endian where the name gives none (the order of
/// the players' own platform), behind the mark that we write, so that it is never doubled;
/// UTF-8 gets its mark only when bMarkUtf8. Other names go to iconv as given, without a mark.
/// A name holding "//" (an error-handling suffix: that is ours to choose) is unknown.
std::optional<OutputCharset> ResolveOutputCharset(std::string_view svName, bool bMarkUtf8);

/// A one-byte character set that writes ASCII as itself (windows-1250, ISO-8859-2, KOI8-R ...),
/// as iconv reads it: each byte's character, taken from iconv once rather than from a table of
/// ours, so that text in it can be checked and turned into UTF-8 without a call per piece.
class CByteCharset
{
public:
    /// Nothing when iconv cannot read the set or it is not such a set.
    static std::optional<CByteCharset> Read(const std::string& strName);

    /// The UTF-8 of the character c stands for; empty when the set has none.
    std::string_view Utf8(unsigned char c) const { return {m_forms[c].data(), m_lengths[c]}; }

private:
    CByteCharset() = default;

    std::array<std::array<char, 4>, 256> m_forms{};
    std::array<std::uint8_t, 256> m_lengths{};
};

/// How an unmarked source in a set is read.
struct InputCharset
{
    std::string strName; ///< the name, as given
    /// Set for a one-byte set: its bytes are checked and reach the reader as they are, so that
    /// the text limit counts them as ever, and the output is converted from them. Otherwise
    /// (UTF-8, which is checked alone, or a set of several bytes or with shift states) the
    /// reader gets UTF-8.
    std::optional<CByteCharset> byteCharset;
};

/// The input set that svName (any case) asks for; nothing when iconv cannot read it, which is
/// the caller's "unknown character set"; same rule as above for "//".
std::optional<InputCharset> ResolveInputCharset(std::string_view svName);

/// True when svName is a spelling of UTF-8 ("UTF-8", "utf8", "Utf_8" ...).
bool IsUtf8Name(std::string_view svName);

/// The name in capitals without '-' and '_', so that "utf-16le" and "UTF16LE" compare equal.
std::string FoldedCharsetName(std::string_view svName);
