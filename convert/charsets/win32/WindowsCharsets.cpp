/*
 * Supplies iconv_open, iconv and iconv_close on Windows over a fixed table of character sets: the
 * Unicode forms are read and written by code here, and every other set goes through the system's
 * code-page conversions. iconv_open looks both names up and accepts only a "//TRANSLIT" suffix on
 * the target, which turns on Windows' near forms. iconv then decodes one character from the input,
 * encodes it into the target and moves both buffers past it only once it fits, so on any error the
 * pointers rest at the start of the character that stopped it. A converter keeps no state but its
 * two sets and that flag.
 */
#include "iconv.h"

#include "Charset.h"

#include "Utf8.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace
{
// How a set's bytes become characters: the five Unicode forms by the code below, codePage by the
// system's conversion for nCodePage.
enum class Encoding
{
    utf8,
    utf16le,
    utf16be,
    utf32le,
    utf32be,
    codePage
};

struct Charset
{
    // The name WindowsCharsetNames reports.
    std::string_view svName;
    Encoding eEncoding;
    // 0 for the Unicode forms, which never read it.
    unsigned nCodePage;
    std::string_view svFoldedNames; // every spelling known, folded, a space after each
};

// The names glibc knows these sets by; the Unicode forms are the program's own work.
constexpr Charset kCharsets[] = {
    {"UTF-8", Encoding::utf8, 0, "UTF8 "},
    {"UTF-16LE", Encoding::utf16le, 0, "UTF16LE "},
    // Unmarked UTF-16 and UTF-32 are read big-endian, as glibc reads them.
    {"UTF-16BE", Encoding::utf16be, 0, "UTF16BE UTF16 "},
    {"UTF-32LE", Encoding::utf32le, 0, "UTF32LE "},
    {"UTF-32BE", Encoding::utf32be, 0, "UTF32BE UTF32 "},
    {"windows-1250", Encoding::codePage, 1250, "WINDOWS1250 CP1250 MSEE "},
    {"windows-1251", Encoding::codePage, 1251, "WINDOWS1251 CP1251 MSCYRL "},
    {"windows-1252", Encoding::codePage, 1252, "WINDOWS1252 CP1252 MSANSI "},
    {"windows-1253", Encoding::codePage, 1253, "WINDOWS1253 CP1253 MSGREEK "},
    {"windows-1254", Encoding::codePage, 1254, "WINDOWS1254 CP1254 MSTURK "},
    {"windows-1255", Encoding::codePage, 1255, "WINDOWS1255 CP1255 MSHEBR "},
    {"windows-1256", Encoding::codePage, 1256, "WINDOWS1256 CP1256 MSARAB "},
    {"windows-1257", Encoding::codePage, 1257, "WINDOWS1257 CP1257 WINBALTRIM "},
    {"windows-1258", Encoding::codePage, 1258, "WINDOWS1258 CP1258 "},
    {"CP437", Encoding::codePage, 437, "CP437 IBM437 437 "},
    {"CP850", Encoding::codePage, 850, "CP850 IBM850 850 "},
    {"CP852", Encoding::codePage, 852, "CP852 IBM852 852 "},
    {"CP866", Encoding::codePage, 866, "CP866 IBM866 866 "},
    {"KOI8-R", Encoding::codePage, 20866, "KOI8R "},
    {"KOI8-U", Encoding::codePage, 21866, "KOI8U "},
    {"ISO-8859-1", Encoding::codePage, 28591, "ISO88591 LATIN1 L1 "},
    {"ISO-8859-2", Encoding::codePage, 28592, "ISO88592 LATIN2 L2 "},
    {"ISO-8859-3", Encoding::codePage, 28593, "ISO88593 LATIN3 L3 "},
    {"ISO-8859-4", Encoding::codePage, 28594, "ISO88594 LATIN4 L4 "},
    {"ISO-8859-5", Encoding::codePage, 28595, "ISO88595 CYRILLIC "},
    {"ISO-8859-6", Encoding::codePage, 28596, "ISO88596 ARABIC "},
    {"ISO-8859-7", Encoding::codePage, 28597, "ISO88597 GREEK "},
    {"ISO-8859-8", Encoding::codePage, 28598, "ISO88598 HEBREW "},
    {"ISO-8859-9", Encoding::codePage, 28599, "ISO88599 LATIN5 L5 "},
    {"ISO-8859-13", Encoding::codePage, 28603, "ISO885913 LATIN7 L7 "},
    {"ISO-8859-15", Encoding::codePage, 28605, "ISO885915 LATIN9 "},
    {"SHIFT_JIS", Encoding::codePage, 932, "SHIFTJIS SJIS MSKANJI CP932 "},
    {"GBK", Encoding::codePage, 936, "GBK CP936 "},
    {"BIG5", Encoding::codePage, 950, "BIG5 CP950 "},
    {"EUC-KR", Encoding::codePage, 51949, "EUCKR "},
    {"GB18030", Encoding::codePage, 54936, "GB18030 "},
};

// Returns the first set in table order with a spelling equal to the folded name, or null. The key
// ends in a space so that "UTF16" cannot match the start of "UTF16LE ".
const Charset* Find(std::string_view svName)
{
    const std::string strKey = FoldedCharsetName(svName) + ' ';
    for (const Charset& charset : kCharsets)
    {
        for (std::size_t nAt = charset.svFoldedNames.find(strKey); nAt != std::string_view::npos;
             nAt = charset.svFoldedNames.find(strKey, nAt + 1))
        {
            // A match must also start a spelling: "437 " is found first inside "CP437 " at offset
            // 2, after 'P', so the search goes on and finds the standalone "437 ".
            if (nAt == 0 || charset.svFoldedNames[nAt - 1] == ' ')
                return &charset;
        }
    }
    return nullptr;
}

enum class Outcome
{
    done,
    // A code-page hole also counts as invalid, so a strict conversion fails on it as on a
    // malformed byte.
    invalid,   // no character, or one the set cannot hold
    incomplete // the input ends inside a character
};

struct Decoded
{
    Outcome eOutcome;
    // The bytes the character took; 0 unless eOutcome is done.
    std::size_t nLength;
    char32_t cCodePoint;
};

bool IsSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

/// Windows fills the holes of its code pages: windows-125x with C1 controls, others with
/// characters of the private use area. The sets' published tables (and glibc) have nothing there.
bool IsHole(unsigned nCodePage, char32_t c)
{
    const bool bWindowsAnsi = nCodePage >= 1250 && nCodePage <= 1258;
    // The private use range is rejected for every code page, not only those Windows fills with it.
    return (bWindowsAnsi && c >= 0x80 && c <= 0x9F) || (c >= 0xE000 && c <= 0xF8FF);
}

// Reads nSize bytes as one number: bytes 0x12 0x34 give 0x1234 big-endian and 0x3412
// little-endian.
std::uint32_t Unit(const unsigned char* p, std::size_t nSize, bool bBigEndian)
{
    std::uint32_t n = 0;
    for (std::size_t i = 0; i < nSize; ++i)
        n |= std::uint32_t{p[bBigEndian ? i : nSize - 1 - i]} << (8 * (nSize - 1 - i));
    return n;
}

// The inverse of Unit: writes n's low byte last for big-endian and first for little-endian.
void PutUnit(std::uint32_t n, std::size_t nSize, bool bBigEndian, unsigned char* p)
{
    for (std::size_t i = 0; i < nSize; ++i)
        p[bBigEndian ? nSize - 1 - i : i] = static_cast<unsigned char>(n >> (8 * i));
}

// A high surrogate must be followed by a low one; example D83D DE00 gives 0x10000 + (0x3D << 10 |
// 0x200) = 0x1F600.
Decoded DecodeUtf16(const unsigned char* p, std::size_t nSize, bool bBigEndian)
{
    if (nSize < 2)
        return {Outcome::incomplete, 0, 0};
    const std::uint32_t nFirst = Unit(p, 2, bBigEndian);
    if (!IsSurrogate(nFirst))
        return {Outcome::done, 2, nFirst};
    // A low surrogate with no high one before it.
    if (nFirst >= 0xDC00)
        return {Outcome::invalid, 0, 0};
    if (nSize < 4)
        return {Outcome::incomplete, 0, 0};
    const std::uint32_t nSecond = Unit(p + 2, 2, bBigEndian);
    if (nSecond < 0xDC00 || nSecond > 0xDFFF)
        return {Outcome::invalid, 0, 0};
    return {Outcome::done, 4, 0x10000 + ((nFirst - 0xD800) << 10 | (nSecond - 0xDC00))};
}

// Tries the first one byte, then two, up to the set's longest form: MB_ERR_INVALID_CHARS makes a
// lead byte without its trail fail, so the loop goes on to a longer prefix.
Decoded DecodeCodePage(unsigned nCodePage, const unsigned char* p, std::size_t nSize)
{
    CPINFO info{};
    // When Windows gives no facts about the code page, every character is taken as one byte.
    const std::size_t nMax = GetCPInfo(nCodePage, &info) != 0 ? info.MaxCharSize : 1;
    const char* pBytes = reinterpret_cast<const char*>(p);
    // The shortest start of the input that Windows reads as one character.
    for (std::size_t n = 1; n <= std::min(nMax, nSize); ++n)
    {
        wchar_t w[2] = {};
        const int nUnits =
            MultiByteToWideChar(nCodePage, MB_ERR_INVALID_CHARS, pBytes, static_cast<int>(n), w, 2);
        char32_t c = w[0];
        // Two surrogates make one character above U+FFFF; one unit is a character of its own;
        // anything else, a failure included, tries a longer prefix.
        if (nUnits == 2 && IsSurrogate(w[0]) && IsSurrogate(w[1]))
            c = 0x10000 + ((char32_t{w[0]} - 0xD800) << 10 | (char32_t{w[1]} - 0xDC00));
        else if (nUnits != 1)
            continue;
        if (IsHole(nCodePage, c))
            return {Outcome::invalid, 0, 0};
        return {Outcome::done, n, c};
    }
    // Nothing read within the bytes present: incomplete while the input is shorter than the
    // longest form, so more may still come, invalid otherwise.
    return {nSize < nMax ? Outcome::incomplete : Outcome::invalid, 0, 0};
}

Decoded Decode(const Charset& charset, const unsigned char* p, std::size_t nSize)
{
    switch (charset.eEncoding)
    {
    case Encoding::utf8:
    {
        const utf8::Sequence sequence = utf8::NextSequence(p, nSize);
        if (sequence.eKind == utf8::SequenceKind::valid)
            return {Outcome::done, sequence.nLength, sequence.nCodePoint};
        return {sequence.eKind == utf8::SequenceKind::incomplete ? Outcome::incomplete
                                                                 : Outcome::invalid,
                0, 0};
    }
    case Encoding::utf16le:
    case Encoding::utf16be:
        return DecodeUtf16(p, nSize, charset.eEncoding == Encoding::utf16be);
    case Encoding::utf32le:
    case Encoding::utf32be:
    {
        // Any four bytes form a unit; only its value can be wrong.
        if (nSize < 4)
            return {Outcome::incomplete, 0, 0};
        const std::uint32_t n = Unit(p, 4, charset.eEncoding == Encoding::utf32be);
        if (n > 0x10FFFF || IsSurrogate(n))
            return {Outcome::invalid, 0, 0};
        return {Outcome::done, 4, n};
    }
    case Encoding::codePage:
        break;
    }
    return DecodeCodePage(charset.nCodePage, p, nSize);
}

// Takes only code points the decoders let through, none a surrogate or above U+10FFFF. Example
// U+00E9: length 2, p[1] = 0x80 | 0x29 = 0xA9, then c is 3 and p[0] = 0xC0 | 3 = 0xC3.
std::size_t EncodeUtf8(char32_t c, unsigned char* p)
{
    if (c < 0x80)
    {
        p[0] = static_cast<unsigned char>(c);
        return 1;
    }
    std::size_t nLength = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    static constexpr unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
    for (std::size_t i = nLength - 1; i > 0; --i, c >>= 6)
        p[i] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    p[0] = static_cast<unsigned char>(kLead[nLength] | c);
    return nLength;
}

/// The UTF-16 of c in w; its length.
int Utf16(char32_t c, wchar_t* w)
{
    // Example U+1F600: 0xF600 splits into w[0] = 0xD800 + 0x3D = 0xD83D and w[1] = 0xDC00 + 0x200
    // = 0xDE00.
    if (c < 0x10000)
    {
        w[0] = static_cast<wchar_t>(c);
        return 1;
    }
    w[0] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
    w[1] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    return 2;
}

// The room given to one character's form; WideCharToMultiByte is told this size, so a longer form
// fails and counts as none.
constexpr std::size_t kMaxForm = 8;

/// The bytes of c in the code page; 0 when it has none. A character counts as held only when
/// its bytes read back as that character: Windows' conversion alone may write a near form or
/// the default character instead, and tells so not for every code page.
std::size_t EncodeCodePage(unsigned nCodePage, char32_t c, bool bBestFit, unsigned char* p)
{
    wchar_t w[2] = {};
    const int nUnits = Utf16(c, w);
    char* pForm = reinterpret_cast<char*>(p);
    // With near forms allowed, whatever Windows writes is taken as it is, and a hole becomes "?"
    // rather than a failure.
    if (bBestFit)
    {
        if (IsHole(nCodePage, c))
        {
            p[0] = '?';
            return 1;
        }
        const int n =
            WideCharToMultiByte(nCodePage, 0, w, nUnits, pForm, kMaxForm, nullptr, nullptr);
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    if (IsHole(nCodePage, c))
        return 0;
    // Code page 54936 is given no flags, so for it only the read-back below keeps a near form out.
    const DWORD nFlags = nCodePage == 54936 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int n =
        WideCharToMultiByte(nCodePage, nFlags, w, nUnits, pForm, kMaxForm, nullptr, nullptr);
    wchar_t back[2] = {};
    // Reading the bytes back must give exactly the same UTF-16, else the character has no form
    // here.
    if (n <= 0 ||
        MultiByteToWideChar(nCodePage, MB_ERR_INVALID_CHARS, pForm, n, back, 2) != nUnits ||
        std::memcmp(back, w, sizeof(wchar_t) * static_cast<std::size_t>(nUnits)) != 0)
        return 0;
    return static_cast<std::size_t>(n);
}

// The Unicode forms hold every character, so only a code page can give 0; bBestFit matters only
// there.
std::size_t Encode(const Charset& charset, char32_t c, bool bBestFit, unsigned char* p)
{
    switch (charset.eEncoding)
    {
    case Encoding::utf8:
        return EncodeUtf8(c, p);
    case Encoding::utf16le:
    case Encoding::utf16be:
    {
        wchar_t w[2] = {};
        const auto nUnits = static_cast<std::size_t>(Utf16(c, w));
        for (std::size_t i = 0; i < nUnits; ++i)
            PutUnit(w[i], 2, charset.eEncoding == Encoding::utf16be, p + 2 * i);
        return 2 * nUnits;
    }
    case Encoding::utf32le:
    case Encoding::utf32be:
        PutUnit(c, 4, charset.eEncoding == Encoding::utf32be, p);
        return 4;
    case Encoding::codePage:
        break;
    }
    return EncodeCodePage(charset.nCodePage, c, bBestFit, p);
}

// A code page counts only when the system has it installed.
bool Available(const Charset& charset)
{
    return charset.eEncoding != Encoding::codePage || IsValidCodePage(charset.nCodePage) != 0;
}

// iconv_open's failure value.
const iconv_t kNone =
    reinterpret_cast<iconv_t>(std::intptr_t{-1}); // NOLINT(performance-no-int-to-ptr)
// iconv's failure value; errno tells which failure it was.
constexpr std::size_t kError = static_cast<std::size_t>(-1);
} // namespace

// What an iconv_t from iconv_open points at; iconv_close deletes it.
struct WindowsConverter
{
    const Charset* pTo;
    const Charset* pFrom;
    bool bBestFit;
};

iconv_t iconv_open(const char* tocode, const char* fromcode)
{
    std::string_view svTo = tocode;
    bool bBestFit = false;
    if (const std::size_t nSuffix = svTo.find("//"); nSuffix != std::string_view::npos)
    {
        // Any other suffix, such as "//IGNORE", is refused with EINVAL.
        if (FoldedCharsetName(svTo.substr(nSuffix)) != "//TRANSLIT")
        {
            errno = EINVAL;
            return kNone;
        }
        bBestFit = true;
        svTo = svTo.substr(0, nSuffix);
    }
    const Charset* pTo = Find(svTo);
    // The source name is looked up as it stands: a suffix on it makes Find fail.
    const Charset* pFrom = Find(fromcode);
    if (pTo == nullptr || pFrom == nullptr || !Available(*pTo) || !Available(*pFrom))
    {
        errno = EINVAL;
        return kNone;
    }
    // Allocated here and freed only by iconv_close.
    return new WindowsConverter{pTo, pFrom, bBestFit};
}

std::size_t iconv(iconv_t cd, char** inbuf, std::size_t* inbytesleft, char** outbuf,
                  std::size_t* outbytesleft)
{
    // No set here has shift states: there is nothing to reset or to write at the end.
    if (inbuf == nullptr || *inbuf == nullptr)
        return 0;
    while (*inbytesleft > 0)
    {
        const Decoded decoded =
            Decode(*cd->pFrom, reinterpret_cast<const unsigned char*>(*inbuf), *inbytesleft);
        if (decoded.eOutcome != Outcome::done)
        {
            // EINVAL tells the caller to hold the cut character's bytes until more input comes;
            // EILSEQ that they can never be read or written.
            errno = decoded.eOutcome == Outcome::incomplete ? EINVAL : EILSEQ;
            return kError;
        }
        unsigned char form[kMaxForm];
        const std::size_t nForm = Encode(*cd->pTo, decoded.cCodePoint, cd->bBestFit, form);
        if (nForm == 0)
        {
            errno = EILSEQ;
            return kError;
        }
        // Checked before any byte is copied, so a character never goes out in part.
        if (nForm > *outbytesleft)
        {
            errno = E2BIG;
            return kError;
        }
        std::memcpy(*outbuf, form, nForm);
        *outbuf += nForm;
        *outbytesleft -= nForm;
        *inbuf += decoded.nLength;
        *inbytesleft -= decoded.nLength;
    }
    // The count of irreversible conversions is always 0 here, even when near forms were written.
    return 0;
}

int iconv_close(iconv_t cd)
{
    delete cd;
    return 0;
}

// The sets of the table this system can serve, in table order, by their reported names.
std::vector<std::string> WindowsCharsetNames()
{
    std::vector<std::string> names;
    for (const Charset& charset : kCharsets)
    {
        if (Available(charset))
            names.emplace_back(charset.svName);
    }
    return names;
}
