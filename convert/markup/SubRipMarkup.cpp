#include "SubRipMarkup.h"

#include "AsciiChars.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

// The control codes follow the MicroDVD Player 1.0 documentation, as quoted in
// https://trac.videolan.org/vlc/ticket/1825 (comment 6), and the "Control codes" section of
// https://en.wikipedia.org/wiki/MicroDVD: {y:i}, {y:b} and {y:u} set italic, bold and underline,
// several styles separated by commas ({y:b,u}); {c:$BBGGRR} sets the colour, blue first; a code
// with a lower-case letter applies to the line it stands in, the same code with an upper-case
// letter ({Y:...}, {C:...}) to every line of the subtitle.

namespace
{
constexpr char kLineSeparator = '|';
// The style letters in the order the codes list them.
constexpr std::array<char, 3> kStyleLetters = {'i', 'b', 'u'};
constexpr unsigned kAllStyles = (1u << kStyleLetters.size()) - 1;

using Colour = std::uint32_t; // 0xRRGGBB, as SubRip writes it

struct NamedColour
{
    std::string_view svName;
    Colour nColour;
};

// The sixteen basic colour names of HTML.
constexpr std::array<NamedColour, 16> kColourNames = {{
    {"black", 0x000000},
    {"silver", 0xC0C0C0},
    {"gray", 0x808080},
    {"white", 0xFFFFFF},
    {"maroon", 0x800000},
    {"red", 0xFF0000},
    {"purple", 0x800080},
    {"fuchsia", 0xFF00FF},
    {"green", 0x008000},
    {"lime", 0x00FF00},
    {"olive", 0x808000},
    {"yellow", 0xFFFF00},
    {"navy", 0x000080},
    {"blue", 0x0000FF},
    {"teal", 0x008080},
    {"aqua", 0x00FFFF},
}};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::optional<Colour> HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<Colour>(c - '0');
    const char cLower = ToAsciiLower(c);
    if (cLower >= 'a' && cLower <= 'f')
        return static_cast<Colour>(cLower - 'a' + 10);
    return std::nullopt;
}

/// "#RRGGBB" or one of the basic colour names, in any case.
std::optional<Colour> ParseColour(std::string_view svValue)
{
    if (svValue.size() == 7 && svValue[0] == '#')
    {
        Colour nColour = 0;
        for (const char c : svValue.substr(1))
        {
            const std::optional<Colour> nDigit = HexDigit(c);
            if (!nDigit)
                return std::nullopt;
            nColour = nColour * 16 + *nDigit;
        }
        return nColour;
    }
    for (const NamedColour& named : kColourNames)
        if (EqualsIgnoringAsciiCase(svValue, named.svName))
            return named.nColour;
    return std::nullopt;
}

/// The colour that the attributes of a font tag give, if any: color="...", color='...' or
/// color=... among other attributes.
std::optional<Colour> FontColour(std::string_view svAttributes)
{
    std::optional<Colour> colour;
    std::size_t nPos = 0;
    const auto SkipBlanks = [&]
    {
        while (nPos < svAttributes.size() && IsBlank(svAttributes[nPos]))
            ++nPos;
    };
    // Each round reads one name, with or without a value, and moves on by at least one character.
    for (SkipBlanks(); nPos < svAttributes.size(); SkipBlanks())
    {
        const std::size_t nNameStart = nPos;
        while (nPos < svAttributes.size() && !IsBlank(svAttributes[nPos]) &&
               svAttributes[nPos] != '=')
            ++nPos;
        const std::string_view svName = svAttributes.substr(nNameStart, nPos - nNameStart);
        SkipBlanks();
        std::string_view svValue;
        if (nPos < svAttributes.size() && svAttributes[nPos] == '=')
        {
            ++nPos;
            SkipBlanks();
            if (nPos < svAttributes.size() &&
                (svAttributes[nPos] == '"' || svAttributes[nPos] == '\''))
            {
                const char cQuote = svAttributes[nPos++];
                const std::size_t nEnd =
                    std::min(svAttributes.find(cQuote, nPos), svAttributes.size());
                svValue = svAttributes.substr(nPos, nEnd - nPos);
                nPos = std::min(nEnd + 1, svAttributes.size());
            }
            else
            {
                const std::size_t nValueStart = nPos;
                while (nPos < svAttributes.size() && !IsBlank(svAttributes[nPos]))
                    ++nPos;
                svValue = svAttributes.substr(nValueStart, nPos - nValueStart);
            }
        }
        if (EqualsIgnoringAsciiCase(svName, "color"))
            colour = ParseColour(svValue);
    }
    return colour;
}

struct Tag
{
    enum Kind
    {
        openStyle,
        closeStyle,
        openFont,
        closeFont
    };
    Kind eKind = openStyle;
    std::size_t nStyle = 0;       // index into kStyleLetters, for the style tags
    std::optional<Colour> colour; // for an opening font tag that names a usable colour
};

std::optional<std::size_t> StyleIndex(char cLetter)
{
    const auto* const it = std::find(kStyleLetters.begin(), kStyleLetters.end(), cLetter);
    if (it == kStyleLetters.end())
        return std::nullopt;
    return static_cast<std::size_t>(it - kStyleLetters.begin());
}

constexpr std::uint8_t kNoStyle = 0xFF;

// StyleIndex of each byte's lower case, for the loop that takes floods of tags a few bytes each.
constexpr std::array<std::uint8_t, 256> kStyleOfByte = []
{
    std::array<std::uint8_t, 256> styles{};
    styles.fill(kNoStyle);
    for (std::size_t nStyle = 0; nStyle < kStyleLetters.size(); ++nStyle)
    {
        const char cLetter = kStyleLetters[nStyle];
        styles[static_cast<unsigned char>(cLetter)] = static_cast<std::uint8_t>(nStyle);
        styles[static_cast<unsigned char>(cLetter - 'a' + 'A')] = static_cast<std::uint8_t>(nStyle);
    }
    return styles;
}();

/// The tag whose text between "<" and ">" is svInner, when it is one of those converted. Costs
/// a few steps when it is none, so that trying it at every "<" stays linear.
std::optional<Tag> ParseTag(std::string_view svInner)
{
    const bool bClose = !svInner.empty() && svInner[0] == '/';
    if (bClose)
        svInner.remove_prefix(1);
    if (svInner.size() == 1)
    {
        const std::optional<std::size_t> nStyle = StyleIndex(ToAsciiLower(svInner[0]));
        if (!nStyle)
            return std::nullopt;
        return Tag{bClose ? Tag::closeStyle : Tag::openStyle, *nStyle, std::nullopt};
    }
    constexpr std::string_view kFont = "font";
    if (svInner.size() < kFont.size() ||
        !EqualsIgnoringAsciiCase(svInner.substr(0, kFont.size()), kFont))
        return std::nullopt;
    const std::string_view svRest = svInner.substr(kFont.size());
    if (bClose)
        return svRest.empty() ? std::optional(Tag{Tag::closeFont, 0, std::nullopt}) : std::nullopt;
    if (!svRest.empty() && !IsBlank(svRest[0]))
        return std::nullopt;
    return Tag{Tag::openFont, 0, FontColour(svRest)};
}

/// The style tag that one SubStation override stands for (\i1 is <i>, \b0 is </b> ...), when
/// it is one of those; svOverride is its text behind the backslash.
std::optional<Tag> OverrideTag(std::string_view svOverride)
{
    const std::size_t nFirst = svOverride.find_first_not_of(" \t");
    if (nFirst == std::string_view::npos)
        return std::nullopt;
    svOverride = svOverride.substr(nFirst, svOverride.find_last_not_of(" \t") + 1 - nFirst);
    if (svOverride.size() != 2 || (svOverride[1] != '0' && svOverride[1] != '1'))
        return std::nullopt;
    const std::optional<std::size_t> nStyle = StyleIndex(svOverride[0]);
    if (!nStyle)
        return std::nullopt;
    return Tag{svOverride[1] == '1' ? Tag::openStyle : Tag::closeStyle, *nStyle, std::nullopt};
}

/// One line of the subtitle with its tags taken out: where its text ends in the text of all
/// lines, and what covers all of its characters.
struct Line
{
    std::size_t nTextEnd = 0;
    bool bHasText = false;
    unsigned nStyles = kAllStyles; // a bit for each style in kStyleLetters
    std::optional<Colour> colour;
    std::string strStyleCode; // the line's own codes, lower-case; empty for none
    std::string strColourCode;
};

std::string StyleCode(unsigned nStyles)
{
    std::string strCode;
    for (std::size_t nStyle = 0; nStyle < kStyleLetters.size(); ++nStyle)
    {
        if ((nStyles & (1u << nStyle)) == 0)
            continue;
        strCode += strCode.empty() ? "{y:" : ",";
        strCode += kStyleLetters[nStyle];
    }
    return strCode.empty() ? strCode : strCode + "}";
}

std::string ColourCode(Colour nColour)
{
    constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string strCode = "{c:$";
    for (const unsigned nShift : {0u, 8u, 16u}) // blue, green, red
    {
        const Colour nByte = (nColour >> nShift) & 0xFF;
        strCode += kHex[nByte >> 4];
        strCode += kHex[nByte & 0xF];
    }
    return strCode + "}";
}

/// The code that every line with text carries, in its upper-case form, when at least two lines
/// have text and they all agree; otherwise empty, and each line keeps its own.
std::string SharedCode(const std::vector<Line>& lines, std::string Line::*pCode)
{
    std::string strShared;
    std::size_t nCount = 0;
    for (const Line& line : lines)
    {
        if (!line.bHasText)
            continue;
        if (nCount++ == 0)
            strShared = line.*pCode;
        else if (line.*pCode != strShared)
            return {};
    }
    if (nCount < 2 || strShared.empty())
        return {};
    strShared[1] = ToAsciiUpper(strShared[1]);
    return strShared;
}

/// Reads one subtitle's text once, left to right, into lines of plain text and what covers them.
class CMarkupPass
{
public:
    explicit CMarkupPass(std::string_view svText) : m_svText(svText)
    {
        m_strPlain.reserve(svText.size());
    }

    void Run();
    std::string Result();

private:
    enum class Taken
    {
        yes,          // taken; the text goes on at m_nTextStart
        notHere,      // text, but one may start behind it
        notOnThisLine // text, and so is every other of its kind on the rest of its line
    };

    std::size_t Find(char c, std::size_t nFrom) const;
    Taken TakeTag(std::size_t nPos, std::size_t nLineEnd);
    Taken TakeOverrideBlock(std::size_t nPos, std::size_t nLineEnd);
    void TakeFollowingTags(std::size_t nLineEnd);
    void Apply(const Tag& tag);
    void OpenStyle(std::size_t nStyle) { ++m_nOpen[nStyle]; }
    void CloseStyle(std::size_t nStyle)
    {
        if (m_nOpen[nStyle] > 0)
            --m_nOpen[nStyle];
    }
    void EndText(std::size_t nPos);

    std::string_view m_svText;
    std::size_t m_nTextStart = 0; // where the text not yet added to the current line starts
    std::string m_strPlain;       // the text of all lines without their tags, one after another
    std::vector<Line> m_lines = std::vector<Line>(1);
    std::array<unsigned, kStyleLetters.size()> m_nOpen{}; // open tags of each style
    // The colour of each open font tag, innermost last; one without a usable colour of its own
    // carries the colour of the one around it.
    std::vector<std::optional<Colour>> m_fontColours;
    // The first ">" behind the last "<" tried, or the end of its line: every later "<" before it
    // finds the same one, so that "<<<<...>" is not searched again at each "<".
    std::size_t m_nTagEnd = 0;
    // The last tag taken, from "<" to ">", and what it is.
    std::string_view m_svLastTag;
    Tag m_lastTag;
};

// The text is searched for each of "|", "<" and "{" separately, every search starting behind the
// last one's find (or where a tag or block has ended, or behind a line in which no more can
// start), so that no byte is looked at twice for one character and the time stays linear in the
// text's length, however many "<" or "{\" it holds.
void CMarkupPass::Run()
{
    std::size_t nLineEnd = Find(kLineSeparator, 0);
    std::size_t nLess = Find('<', 0);
    std::size_t nBrace = Find('{', 0);
    for (;;)
    {
        const std::size_t nPos = std::min({nLineEnd, nLess, nBrace});
        if (nPos == nLineEnd)
        {
            EndText(nPos);
            m_lines.back().nTextEnd = m_strPlain.size();
            if (nPos == m_svText.size())
                return;
            m_lines.emplace_back();
            m_nTextStart = nPos + 1;
            nLineEnd = Find(kLineSeparator, nPos + 1);
            continue;
        }
        const bool bTag = nPos == nLess;
        std::size_t& nNext = bTag ? nLess : nBrace;
        switch (bTag ? TakeTag(nPos, nLineEnd) : TakeOverrideBlock(nPos, nLineEnd))
        {
        case Taken::yes:
            TakeFollowingTags(nLineEnd);
            if (nLess < m_nTextStart)
                nLess = Find('<', m_nTextStart);
            if (nBrace < m_nTextStart)
                nBrace = Find('{', m_nTextStart);
            break;
        case Taken::notHere:
            nNext = Find(m_svText[nPos], nPos + 1);
            break;
        case Taken::notOnThisLine:
            nNext = Find(m_svText[nPos], nLineEnd);
            break;
        }
    }
}

/// The position of the first c at or after nFrom, or the text's size.
std::size_t CMarkupPass::Find(char c, std::size_t nFrom) const
{
    return std::min(m_svText.find(c, nFrom), m_svText.size());
}

/// Takes the tag starting at nPos, when it is one of those converted. A tag stands within one
/// line.
CMarkupPass::Taken CMarkupPass::TakeTag(std::size_t nPos, std::size_t nLineEnd)
{
    if (nPos >= m_nTagEnd)
        m_nTagEnd = std::min(Find('>', nPos + 1), nLineEnd);
    if (m_nTagEnd == nLineEnd)
        return Taken::notOnThisLine;
    const std::optional<Tag> tag = ParseTag(m_svText.substr(nPos + 1, m_nTagEnd - nPos - 1));
    if (!tag)
        return Taken::notHere;
    EndText(nPos);
    Apply(*tag);
    m_nTextStart = m_nTagEnd + 1;
    m_svLastTag = m_svText.substr(nPos, m_nTextStart - nPos);
    m_lastTag = *tag;
    return Taken::yes;
}

/// Takes the tags and blocks that follow the one just taken with no text between, as long as
/// each is a style tag ("<i>", "</B>"), a block of one style override ("{\i1}") or the same bytes
/// as the last tag taken ("<font color=red>"): what TakeTag and TakeOverrideBlock would do with
/// them, without a search or a parse for each, so that a flood of them costs a few steps a tag.
void CMarkupPass::TakeFollowingTags(std::size_t nLineEnd)
{
    const char* const pText = m_svText.data();
    const char* const pLineEnd = pText + nLineEnd;
    const char* p = pText + m_nTextStart;
    const char* pTagEnd = nullptr; // the ">" of the last tag taken here
    while (pLineEnd - p >= 3)
    {
        if (p[0] == '<')
        {
            if (const std::uint8_t nStyle = kStyleOfByte[static_cast<unsigned char>(p[1])];
                nStyle != kNoStyle && p[2] == '>')
            {
                OpenStyle(nStyle);
                p += 3;
            }
            else if (const std::uint8_t nClosed = kStyleOfByte[static_cast<unsigned char>(p[2])];
                     nClosed != kNoStyle && p[1] == '/' && pLineEnd - p >= 4 && p[3] == '>')
            {
                CloseStyle(nClosed);
                p += 4;
            }
            else if (const std::size_t nSize = m_svLastTag.size();
                     nSize > 0 && static_cast<std::size_t>(pLineEnd - p) >= nSize &&
                     std::memcmp(p, m_svLastTag.data(), nSize) == 0)
            {
                Apply(m_lastTag);
                p += nSize;
            }
            else
                break;
            pTagEnd = p - 1;
            continue;
        }
        // An override block stands for its tag only with the letter in lower case.
        const std::uint8_t nStyle =
            pLineEnd - p >= 5 ? kStyleOfByte[static_cast<unsigned char>(p[2])] : kNoStyle;
        if (p[0] != '{' || p[1] != '\\' || nStyle == kNoStyle || p[2] != kStyleLetters[nStyle] ||
            (p[3] != '0' && p[3] != '1') || p[4] != '}')
            break;
        if (p[3] == '1')
            OpenStyle(nStyle);
        else
            CloseStyle(nStyle);
        p += 5;
    }
    if (pTagEnd != nullptr)
        m_nTagEnd = static_cast<std::size_t>(pTagEnd - pText);
    m_nTextStart = static_cast<std::size_t>(p - pText);
}

/// Takes the SubStation override block "{\...}" starting at nPos, when it is one. Its style
/// overrides count as the tags they stand for, every other one is dropped. A block stands
/// within one line.
CMarkupPass::Taken CMarkupPass::TakeOverrideBlock(std::size_t nPos, std::size_t nLineEnd)
{
    const std::size_t nBody = nPos + 2;
    if (nBody > nLineEnd || m_svText[nPos + 1] != '\\')
        return Taken::notHere;
    const std::size_t nEnd = std::min(Find('}', nBody), nLineEnd);
    if (nEnd == nLineEnd)
        return Taken::notOnThisLine;
    EndText(nPos);
    std::string_view svBody = m_svText.substr(nBody, nEnd - nBody);
    for (;;)
    {
        const std::size_t nBackslash = svBody.find('\\');
        if (const std::optional<Tag> tag = OverrideTag(svBody.substr(0, nBackslash)))
            Apply(*tag);
        if (nBackslash == std::string_view::npos)
            break;
        svBody.remove_prefix(nBackslash + 1);
    }
    m_nTextStart = nEnd + 1;
    return Taken::yes;
}

void CMarkupPass::Apply(const Tag& tag)
{
    switch (tag.eKind)
    {
    case Tag::openStyle:
        OpenStyle(tag.nStyle);
        break;
    case Tag::closeStyle:
        CloseStyle(tag.nStyle);
        break;
    case Tag::openFont:
        m_fontColours.push_back(tag.colour || m_fontColours.empty() ? tag.colour
                                                                    : m_fontColours.back());
        break;
    case Tag::closeFont:
        if (!m_fontColours.empty())
            m_fontColours.pop_back();
        break;
    }
}

/// Adds the text of the current line up to before nPos, all of it under the tags open now.
void CMarkupPass::EndText(std::size_t nPos)
{
    if (m_nTextStart == nPos)
        return;
    unsigned nActive = 0;
    for (std::size_t nStyle = 0; nStyle < m_nOpen.size(); ++nStyle)
        if (m_nOpen[nStyle] > 0)
            nActive |= 1u << nStyle;
    const std::optional<Colour> colour =
        m_fontColours.empty() ? std::nullopt : m_fontColours.back();

    Line& line = m_lines.back();
    if (!line.bHasText)
        line.colour = colour;
    else if (line.colour != colour)
        line.colour.reset();
    line.nStyles &= nActive;
    line.bHasText = true;
    m_strPlain.append(m_svText.substr(m_nTextStart, nPos - m_nTextStart));
    m_nTextStart = nPos;
}

std::string CMarkupPass::Result()
{
    for (Line& line : m_lines)
    {
        if (!line.bHasText)
            continue;
        line.strStyleCode = StyleCode(line.nStyles);
        if (line.colour)
            line.strColourCode = ColourCode(*line.colour);
    }
    const std::string strSharedStyle = SharedCode(m_lines, &Line::strStyleCode);
    const std::string strSharedColour = SharedCode(m_lines, &Line::strColourCode);

    std::string strResult = strSharedStyle + strSharedColour;
    strResult.reserve(m_strPlain.size() + m_lines.size() * 24 + 24);
    std::size_t nTextStart = 0;
    for (std::size_t nLine = 0; nLine < m_lines.size(); ++nLine)
    {
        const Line& line = m_lines[nLine];
        if (nLine > 0)
            strResult += kLineSeparator;
        if (strSharedStyle.empty())
            strResult += line.strStyleCode;
        if (strSharedColour.empty())
            strResult += line.strColourCode;
        strResult.append(m_strPlain, nTextStart, line.nTextEnd - nTextStart);
        nTextStart = line.nTextEnd;
    }
    return strResult;
}
} // namespace

std::string SubRipMarkupToMicroDvd(std::string_view svText)
{
    CMarkupPass pass(svText);
    pass.Run();
    return pass.Result();
}
