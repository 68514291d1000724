#include "OutputCharsetSink.h"

#include "Utf8.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>

namespace
{
// Both large enough that iconv runs once per writer's buffer, small enough to keep memory flat.
constexpr std::size_t kStageSize = std::size_t{64} * 1024;
constexpr std::size_t kOutSize = std::size_t{64} * 1024; // UTF-16 and UTF-32 fill it in turns
// ASCII this long is copied; a shorter run between other characters stays in iconv's piece, so
// that text in Polish is not cut into many small conversions.
constexpr std::size_t kMinCopiedAscii = 32;
constexpr std::size_t kTransliterationRoom = 64; // "(C)", "EUR", "..." and far longer fit
constexpr char kQuestion = '?';
// No text, at an address: a null one would be iconv's call that ends the state.
constexpr std::string_view kNoText = "";
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";
constexpr std::uint64_t kNotYet = ~std::uint64_t{0};

const unsigned char* Bytes(const char* p)
{
    return reinterpret_cast<const unsigned char*>(p);
}

#ifdef _WIN32
/// Windows' best fit does not depend on the thread's locale.
class CLocaleC
{
public:
    CLocaleC() {} // NOLINT(modernize-use-equals-default): a user-provided one marks it used
};
#else
/// The C locale in force on this thread while it lives: glibc transliterates by the locale's
/// table, which must not be the user's.
class CLocaleC
{
public:
    CLocaleC() : m_previous(uselocale(CLocale())) {}
    ~CLocaleC() { uselocale(m_previous); }
    CLocaleC(const CLocaleC&) = delete;
    CLocaleC& operator=(const CLocaleC&) = delete;

private:
    static locale_t CLocale()
    {
        // One for the process, never freed: it is immutable and shared by threads.
        static const locale_t kC = newlocale(LC_ALL_MASK, "C", nullptr);
        return kC;
    }

    locale_t m_previous;
};
#endif
} // namespace

std::unique_ptr<COutputCharsetSink> COutputCharsetSink::Open(std::unique_ptr<CByteSink> pInner,
                                                             const OutputCharset& charset,
                                                             CharactersWithoutForm& noForm,
                                                             const CByteCharset* pFrom)
{
    CIconv convert(charset.strIconvName, "UTF-8");
    CIconv transliterate(charset.strIconvName + "//TRANSLIT", "UTF-8");
    if (!convert.Valid() || !transliterate.Valid())
        return nullptr;
    std::unique_ptr<COutputCharsetSink> pSink(new COutputCharsetSink(
        std::move(pInner), std::move(convert), std::move(transliterate), noForm));
    if (pFrom != nullptr)
        pSink->m_from = *pFrom;
    pSink->PutOut(charset.strMark.data(), charset.strMark.size());
    return pSink;
}

COutputCharsetSink::COutputCharsetSink(std::unique_ptr<CByteSink> pInner, CIconv convert,
                                       CIconv transliterate, CharactersWithoutForm& noForm)
    : m_inner(std::move(pInner)), m_convert(std::move(convert)),
      m_transliterate(std::move(transliterate)), m_pStage(std::make_unique<char[]>(kStageSize)),
      m_pOut(std::make_unique<char[]>(kOutSize)), m_noForm(noForm)
{
    m_noForm = {};
    m_bAsciiAsItself = WritesAsciiAsItself();
    m_strTransliterationStart = TransliteratedForm(kNoText).value_or(std::string());
    m_strTransliteratedQuestion =
        WithoutStart(TransliteratedForm({&kQuestion, 1}).value_or(std::string()));
}

COutputCharsetSink::~COutputCharsetSink() = default;

// ASCII may be copied where the set, from its initial state, writes each ASCII character as that
// byte: true of 8-bit code pages, UTF-8 and ISO-2022-JP, not of UTF-16, UTF-7 or EBCDIC.
bool COutputCharsetSink::WritesAsciiAsItself()
{
    char szAscii[128];
    for (std::size_t i = 0; i < sizeof szAscii; ++i)
        szAscii[i] = static_cast<char>(i);
    char szOut[sizeof szAscii + 1];
    const char* pIn = szAscii;
    std::size_t nInLeft = sizeof szAscii;
    char* pOut = szOut;
    std::size_t nOutLeft = sizeof szOut;
    const bool bConverted = m_convert.Convert(pIn, nInLeft, pOut, nOutLeft) != CIconv::kError &&
                            m_convert.Finish(pOut, nOutLeft) != CIconv::kError;
    m_convert.Reset();
    return bConverted && pOut - szOut == sizeof szAscii &&
           std::memcmp(szOut, szAscii, sizeof szAscii) == 0;
}

void COutputCharsetSink::SetLine(std::uint64_t nOffset, std::uint64_t nLine)
{
    if (m_noForm.nCount > 0)
        return;
    if (m_from)
    {
        m_lines.push_back({nOffset, kNotYet, nLine});
        ++m_nUnplaced;
    }
    else
        m_lines.push_back({nOffset, nOffset, nLine});
}

bool COutputCharsetSink::Write(const char* pData, std::size_t nSize)
{
    if (!m_from)
    {
        while (nSize > 0 && m_inner.Ok())
        {
            const std::size_t nCount = std::min(nSize, kStageSize - m_nStaged);
            std::memcpy(m_pStage.get() + m_nStaged, pData, nCount);
            m_nStaged += nCount;
            m_nTaken += nCount;
            m_nWritten += nCount;
            pData += nCount;
            nSize -= nCount;
            ConvertStaged(false);
        }
        return m_inner.Ok();
    }
    while (nSize > 0 && m_inner.Ok())
    {
        // The marks of the bytes from here on get the offset their UTF-8 is staged at.
        while (m_nUnplaced > 0 && m_lines[m_lines.size() - m_nUnplaced].nWritten <= m_nWritten)
            m_lines[m_lines.size() - m_nUnplaced--].nStaged = m_nTaken;
        std::size_t nCount = nSize;
        if (m_nUnplaced > 0)
            nCount = static_cast<std::size_t>(std::min<std::uint64_t>(
                nCount, m_lines[m_lines.size() - m_nUnplaced].nWritten - m_nWritten));
        // A byte's UTF-8 takes four bytes at most.
        nCount = std::min(nCount, (kStageSize - m_nStaged) / 4);
        if (nCount == 0)
        {
            ConvertStaged(false);
            continue;
        }
        StageFrom(pData, nCount);
        pData += nCount;
        nSize -= nCount;
    }
    ConvertStaged(false);
    return m_inner.Ok();
}

// Stages the UTF-8 of nSize bytes of text in the one-byte set, which has room.
void COutputCharsetSink::StageFrom(const char* pData, std::size_t nSize)
{
    char* pStaged = m_pStage.get() + m_nStaged;
    for (std::size_t i = 0; i < nSize;)
    {
        const std::size_t nAscii = utf8::AsciiPrefix(Bytes(pData + i), nSize - i);
        std::memcpy(pStaged, pData + i, nAscii);
        pStaged += nAscii;
        i += nAscii;
        if (i == nSize)
            break;
        std::string_view form = m_from->Utf8(static_cast<unsigned char>(pData[i++]));
        if (form.empty())
            form = kReplacementUtf8;
        pStaged = std::copy(form.begin(), form.end(), pStaged);
    }
    const auto nStaged = static_cast<std::size_t>(pStaged - m_pStage.get()) - m_nStaged;
    m_nStaged += nStaged;
    m_nTaken += nStaged;
    m_nWritten += nSize;
}

bool COutputCharsetSink::Close()
{
    if (!m_inner.IsOpen())
        return false;
    ConvertStaged(true);
    PutInitialState();
    FlushOut();
    return m_inner.Close();
}

bool COutputCharsetSink::Flush()
{
    if (!m_inner.IsOpen())
        return false;
    ConvertStaged(false);
    FlushOut();
    return m_inner.Flush();
}

// Converts what is staged, up to a character that has not ended yet unless bFinal.
void COutputCharsetSink::ConvertStaged(bool bFinal)
{
    const char* const pStage = m_pStage.get();
    const char* const pEnd = pStage + m_nStaged;
    const std::uint64_t nStageOffset = m_nTaken - m_nStaged;
    const char* pSpan = pStage; // the start of what iconv is to convert in one piece
    const char* p = pStage;
    while (p < pEnd)
    {
        const std::size_t nAscii = utf8::AsciiPrefix(Bytes(p), static_cast<std::size_t>(pEnd - p));
        if (m_bAsciiAsItself && nAscii >= kMinCopiedAscii)
        {
            ConvertSpan(pSpan, p);
            PutInitialState();
            PutOut(p, nAscii);
            p += nAscii;
            pSpan = p;
            continue;
        }
        p += nAscii;
        if (p == pEnd)
            break;
        const utf8::Sequence sequence =
            utf8::NextSequence(Bytes(p), static_cast<std::size_t>(pEnd - p));
        if (sequence.eKind == utf8::SequenceKind::valid &&
            sequence.nCodePoint != utf8::kReplacement)
        {
            p += sequence.nLength;
            continue;
        }
        if (sequence.eKind == utf8::SequenceKind::incomplete && !bFinal)
            break;
        ConvertSpan(pSpan, p);
        NoForm(nStageOffset + static_cast<std::uint64_t>(p - pStage));
        p += sequence.nLength;
        pSpan = p;
    }
    ConvertSpan(pSpan, p);
    m_nStaged = static_cast<std::size_t>(pEnd - p);
    std::memmove(m_pStage.get(), p, m_nStaged);
    // The lines of bytes converted are needed no more, but for the one in force.
    const std::uint64_t nConverted = m_nTaken - m_nStaged;
    while (m_lines.size() > 1 && m_lines[1].nStaged <= nConverted)
        m_lines.pop_front();
}

// Converts whole, valid characters other than U+FFFD.
void COutputCharsetSink::ConvertSpan(const char* pFirst, const char* pLast)
{
    const char* pIn = pFirst;
    auto nInLeft = static_cast<std::size_t>(pLast - pFirst);
    while (nInLeft > 0 && !RunConverter(&pIn, &nInLeft))
    {
        // The input is valid UTF-8: the set has no such character.
        const std::size_t nLength = utf8::NextSequence(Bytes(pIn), nInLeft).nLength;
        Transliterate(pIn, nLength,
                      m_nTaken - m_nStaged + static_cast<std::uint64_t>(pIn - m_pStage.get()));
        pIn += nLength;
        nInLeft -= nLength;
    }
}

// Runs the converter on the input, or with none back to its initial state, into the output,
// handing it on whenever it is full; false when it stopped at a character it has no form for.
bool COutputCharsetSink::RunConverter(const char** ppIn, std::size_t* pnInLeft)
{
    for (;;)
    {
        char* pOut = m_pOut.get() + m_nOut;
        std::size_t nOutLeft = kOutSize - m_nOut;
        const std::size_t nResult = ppIn != nullptr
                                        ? m_convert.Convert(*ppIn, *pnInLeft, pOut, nOutLeft)
                                        : m_convert.Finish(pOut, nOutLeft);
        m_nOut = static_cast<std::size_t>(pOut - m_pOut.get());
        m_bShifted = ppIn != nullptr;
        if (nResult != CIconv::kError)
            return true;
        if (errno != E2BIG)
            return false;
        FlushOut();
    }
}

void COutputCharsetSink::Transliterate(const char* pChar, std::size_t nLength,
                                       std::uint64_t nOffset)
{
    const std::optional<std::string> form = TransliteratedForm({pChar, nLength});
    if (!form || WithoutStart(*form) == m_strTransliteratedQuestion)
    {
        NoForm(nOffset);
        return;
    }
    if (!WithoutStart(*form).empty())
    {
        CountWithoutForm(nOffset);
        ++m_noForm.nNearForms;
    }
    // The form begins in the initial state: so must what it follows.
    PutInitialState();
    PutOut(form->data(), form->size());
}

// What the transliterating converter writes for the characters from its initial state and back
// to it, in the C locale; nothing when it fails.
std::optional<std::string> COutputCharsetSink::TransliteratedForm(std::string_view svUtf8)
{
    char szForm[kTransliterationRoom];
    char* pOut = szForm;
    std::size_t nOutLeft = sizeof szForm;
    const CLocaleC localeC;
    m_transliterate.Reset();
    const char* pIn = svUtf8.data();
    std::size_t nInLeft = svUtf8.size();
    if (m_transliterate.Convert(pIn, nInLeft, pOut, nOutLeft) == CIconv::kError ||
        m_transliterate.Finish(pOut, nOutLeft) == CIconv::kError)
        return std::nullopt;
    return std::string(szForm, pOut);
}

// A set that announces itself at the start of its text (ISO-2022-KR's designation) announces
// itself again in each transliteration, twice where glibc falls back on "?": the forms compare
// without it.
std::string_view COutputCharsetSink::WithoutStart(std::string_view svForm) const
{
    if (!m_strTransliterationStart.empty())
        while (svForm.starts_with(m_strTransliterationStart))
            svForm.remove_prefix(m_strTransliterationStart.size());
    return svForm;
}

// Counts a character without a form, at the staged offset nOffset; the first one's line is kept.
void COutputCharsetSink::CountWithoutForm(std::uint64_t nOffset)
{
    if (m_noForm.nCount++ > 0)
        return;
    for (const LineMark& mark : m_lines)
    {
        if (mark.nStaged > nOffset)
            break;
        m_noForm.nFirstLine = mark.nLine;
    }
    m_lines.clear();
    m_nUnplaced = 0;
}

// Counts a character without a form and writes "?" for it (nothing in a set without "?").
void COutputCharsetSink::NoForm(std::uint64_t nOffset)
{
    CountWithoutForm(nOffset);
    const char* pIn = &kQuestion;
    std::size_t nInLeft = 1;
    RunConverter(&pIn, &nInLeft);
}

void COutputCharsetSink::PutInitialState()
{
    if (m_bShifted)
        RunConverter(nullptr, nullptr);
}

void COutputCharsetSink::PutOut(const char* pData, std::size_t nSize)
{
    while (nSize > 0)
    {
        if (m_nOut == kOutSize)
            FlushOut();
        const std::size_t nCount = std::min(nSize, kOutSize - m_nOut);
        std::memcpy(m_pOut.get() + m_nOut, pData, nCount);
        m_nOut += nCount;
        pData += nCount;
        nSize -= nCount;
    }
}

// Hands the converted bytes on; once the other sink has failed, they are dropped.
void COutputCharsetSink::FlushOut()
{
    m_inner.Write(m_pOut.get(), m_nOut);
    m_nOut = 0;
}
