/*
 * Maps character set names as the user gives them to what iconv is opened with, owns iconv
 * descriptors through CIconv, and builds the per-byte UTF-8 table of one-byte sets. Both resolvers
 * reject names with a suffix or a NUL, then test a name by opening and closing a descriptor to or
 * from UTF-8.
 */
#include "Charset.h"

#include "AsciiChars.h"

#include <cerrno>
#include <utility>

std::string FoldedCharsetName(std::string_view svName)
{
    std::string strFolded;
    for (const char c : svName)
    {
        // Dropping separators and passing each other character through ToAsciiUpper makes
        // "utf-16le", "UTF_16LE" and "UTF16LE" fold alike.
        if (c == '-' || c == '_')
            continue;
        strFolded += ToAsciiUpper(c);
    }
    return strFolded;
}

namespace
{
/// A name that iconv may be given as it is: not empty, no suffix, no NUL to cut it short.
bool Plain(std::string_view svName)
{
    return !svName.empty() && svName.find("//") == std::string_view::npos &&
           svName.find('\0') == std::string_view::npos;
}

bool Known(const std::string& strTo, const std::string& strFrom)
{
    // The temporary descriptor is closed by its destructor at once; only whether iconv_open
    // succeeded matters.
    return CIconv(strTo, strFrom).Valid();
}
} // namespace

CIconv::CIconv(const std::string& strTo, const std::string& strFrom)
    : m_cd(iconv_open(strTo.c_str(), strFrom.c_str()))
{
}

CIconv::~CIconv()
{
    if (Valid())
        iconv_close(m_cd);
}

// The moved-from object gets kNone, so its destructor does not close the same descriptor again.
CIconv::CIconv(CIconv&& other) noexcept : m_cd(std::exchange(other.m_cd, kNone)) {}

CIconv& CIconv::operator=(CIconv&& other) noexcept
{
    if (this != &other)
    {
        // The old descriptor is closed before taking the other's; the self-check keeps a self-move
        // from closing the one it would keep.
        if (Valid())
            iconv_close(m_cd);
        m_cd = std::exchange(other.m_cd, kNone);
    }
    return *this;
}

std::size_t CIconv::Convert(const char*& pIn, std::size_t& nInLeft, char*& pOut,
                            std::size_t& nOutLeft)
{
    // iconv's input pointer is not const by an old interface; it never writes through it.
    char* pInput = const_cast<char*>(pIn); // NOLINT(cppcoreguidelines-pro-type-const-cast)
    const std::size_t nResult = iconv(m_cd, &pInput, &nInLeft, &pOut, &nOutLeft);
    // iconv has advanced the non-const copy, so the caller's pointer is moved to match.
    pIn = pInput;
    return nResult;
}

std::size_t CIconv::Finish(char*& pOut, std::size_t& nOutLeft)
{
    // A null input asks iconv to write the sequence that returns to the initial state.
    return iconv(m_cd, nullptr, nullptr, &pOut, &nOutLeft);
}

void CIconv::Reset()
{
    // With every pointer null, iconv resets its state and writes nothing.
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
}

std::optional<OutputCharset> ResolveOutputCharset(std::string_view svName, bool bMarkUtf8)
{
    if (!Plain(svName))
        return std::nullopt;
    struct Unicode
    {
        std::string_view svFolded;
        const char* szIconvName;
        std::string_view svMark;
    };
    static constexpr Unicode kUnicode[] = {
        {"UTF16", "UTF-16LE", "\xFF\xFE"},
        {"UTF16LE", "UTF-16LE", "\xFF\xFE"},
        {"UTF16BE", "UTF-16BE", "\xFE\xFF"},
        {"UTF32", "UTF-32LE", std::string_view("\xFF\xFE\0\0", 4)},
        {"UTF32LE", "UTF-32LE", std::string_view("\xFF\xFE\0\0", 4)},
        {"UTF32BE", "UTF-32BE", std::string_view("\0\0\xFE\xFF", 4)},
    };
    const std::string strFolded = FoldedCharsetName(svName);
    OutputCharset charset{std::string(svName), {}};
    for (const Unicode& unicode : kUnicode)
    {
        // For example "utf-16" folds to "UTF16" and is opened as UTF-16LE with the little-endian
        // mark; a name matching no entry keeps svName and gets no mark.
        if (strFolded == unicode.svFolded)
            charset = {unicode.szIconvName, std::string(unicode.svMark)};
    }
    if (bMarkUtf8 && strFolded == "UTF8")
        charset.strMark = "\xEF\xBB\xBF";
    // The name is checked as a target of conversion from UTF-8, the direction in which output is
    // written.
    if (!Known(charset.strIconvName, "UTF-8"))
        return std::nullopt;
    return charset;
}

std::optional<CByteCharset> CByteCharset::Read(const std::string& strName)
{
    CIconv decode("UTF-8", strName);
    if (!decode.Valid())
        return std::nullopt;
    CByteCharset charset;
    // Each byte is converted alone from the initial state, so the table holds what that byte means
    // by itself.
    for (std::size_t i = 0; i < 256; ++i)
    {
        const char cByte = static_cast<char>(i);
        const char* pIn = &cByte;
        std::size_t nInLeft = 1;
        char* pOut = charset.m_forms[i].data();
        std::size_t nOutLeft = charset.m_forms[i].size();
        decode.Reset();
        const std::size_t nResult = decode.Convert(pIn, nInLeft, pOut, nOutLeft);
        // A byte that begins a longer character, or one that changes a state, is no such set.
        if (nResult == CIconv::kError && errno != EILSEQ)
            return std::nullopt;
        // After EILSEQ nothing has been written, so the length is 0 and Utf8 gives an empty view
        // for that byte.
        charset.m_lengths[i] = static_cast<std::uint8_t>(pOut - charset.m_forms[i].data());
        // A byte that converts without error yet writes nothing only changes state, which a
        // one-byte set may not do.
        if (nResult != CIconv::kError && nInLeft == 0 && charset.m_lengths[i] == 0)
            return std::nullopt;
        // Each byte below 0x80 has to give exactly itself.
        if (i < 0x80 && (charset.m_lengths[i] != 1 || charset.m_forms[i][0] != cByte))
            return std::nullopt;
    }
    return charset;
}

std::optional<InputCharset> ResolveInputCharset(std::string_view svName)
{
    if (!Plain(svName))
        return std::nullopt;
    InputCharset charset{std::string(svName), std::nullopt};
    if (!Known("UTF-8", charset.strName))
        return std::nullopt;
    // UTF-8 gets no byte table; for other names, a nullopt from Read leaves the set to be
    // converted rather than checked.
    if (!IsUtf8Name(svName))
        charset.byteCharset = CByteCharset::Read(charset.strName);
    return charset;
}

bool IsUtf8Name(std::string_view svName)
{
    return FoldedCharsetName(svName) == "UTF8";
}
