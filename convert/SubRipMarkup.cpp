#include "SubRipMarkup.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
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
    std::string_view strName;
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

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char AsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsIgnoreCase(std::string_view strA, std::string_view strB)
{
    return strA.size() == strB.size() &&
           std::equal(strA.begin(), strA.end(), strB.begin(),
                      [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::optional<Colour> HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<Colour>(c - '0');
    const char cLower = AsciiLower(c);
    if (cLower >= 'a' && cLower <= 'f')
        return static_cast<Colour>(cLower - 'a' + 10);
    return std::nullopt;
}

/// "#RRGGBB" or one of the basic colour names, in any case.
std::optional<Colour> ParseColour(std::string_view strValue)
{
    if (strValue.size() == 7 && strValue[0] == '#')
    {
        Colour nColour = 0;
        for (const char c : strValue.substr(1))
        {
            const std::optional<Colour> nDigit = HexDigit(c);
            if (!nDigit)
                return std::nullopt;
            nColour = nColour * 16 + *nDigit;
        }
        return nColour;
    }
    for (const NamedColour& named : kColourNames)
        if (EqualsIgnoreCase(strValue, named.strName))
            return named.nColour;
    return std::nullopt;
}

/// The colour that the attributes of a font tag give, if any: color="...", color='...' or
/// color=... among other attributes.
std::optional<Colour> FontColour(std::string_view strAttributes)
{
    std::optional<Colour> colour;
    std::size_t nPos = 0;
    const auto SkipBlanks = [&]
    {
        while (nPos < strAttributes.size() && IsBlank(strAttributes[nPos]))
            ++nPos;
    };
    // Each round reads one name, with or without a value, and moves on by at least one character.
    for (SkipBlanks(); nPos < strAttributes.size(); SkipBlanks())
    {
        const std::size_t nNameStart = nPos;
        while (nPos < strAttributes.size() && !IsBlank(strAttributes[nPos]) &&
               strAttributes[nPos] != '=')
            ++nPos;
        const std::string_view strName = strAttributes.substr(nNameStart, nPos - nNameStart);
        SkipBlanks();
        std::string_view strValue;
        if (nPos < strAttributes.size() && strAttributes[nPos] == '=')
        {
            ++nPos;
            SkipBlanks();
            if (nPos < strAttributes.size() &&
                (strAttributes[nPos] == '"' || strAttributes[nPos] == '\''))
            {
                const char cQuote = strAttributes[nPos++];
                const std::size_t nEnd =
                    std::min(strAttributes.find(cQuote, nPos), strAttributes.size());
                strValue = strAttributes.substr(nPos, nEnd - nPos);
                nPos = std::min(nEnd + 1, strAttributes.size());
            }
            else
            {
                const std::size_t nValueStart = nPos;
                while (nPos < strAttributes.size() && !IsBlank(strAttributes[nPos]))
                    ++nPos;
                strValue = strAttributes.substr(nValueStart, nPos - nValueStart);
            }
        }
        if (EqualsIgnoreCase(strName, "color"))
            colour = ParseColour(strValue);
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

/// The tag whose text between "<" and ">" is strInner, when it is one of those converted.
std::optional<Tag> ParseTag(std::string_view strInner)
{
    const bool bClose = !strInner.empty() && strInner[0] == '/';
    if (bClose)
        strInner.remove_prefix(1);
    if (strInner.size() == 1)
    {
        for (std::size_t nStyle = 0; nStyle < kStyleLetters.size(); ++nStyle)
            if (AsciiLower(strInner[0]) == kStyleLetters[nStyle])
                return Tag{bClose ? Tag::closeStyle : Tag::openStyle, nStyle, std::nullopt};
        return std::nullopt;
    }
    constexpr std::string_view kFont = "font";
    if (strInner.size() < kFont.size() ||
        !EqualsIgnoreCase(strInner.substr(0, kFont.size()), kFont))
        return std::nullopt;
    const std::string_view strRest = strInner.substr(kFont.size());
    if (bClose)
        return strRest.empty() ? std::optional(Tag{Tag::closeFont, 0, std::nullopt}) : std::nullopt;
    if (!strRest.empty() && !IsBlank(strRest[0]))
        return std::nullopt;
    return Tag{Tag::openFont, 0, FontColour(strRest)};
}

/// One line of the subtitle with its tags taken out, and what covers all of its characters.
struct Line
{
    std::string strText;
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
    strShared[1] = AsciiUpper(strShared[1]);
    return strShared;
}
} // namespace

std::string SubRipMarkupToMicroDvd(std::string_view strText)
{
    std::vector<Line> lines(1);
    std::array<unsigned, kStyleLetters.size()> nOpen{}; // open tags of each style
    std::vector<std::optional<Colour>> fonts;           // open font tags, innermost last

    std::size_t nPos = 0;
    while (nPos < strText.size())
    {
        const char c = strText[nPos];
        if (c == kLineSeparator)
        {
            lines.emplace_back();
            ++nPos;
            continue;
        }
        if (c == '<')
        {
            // A tag stands within one line.
            const std::size_t nEnd = strText.find_first_of(">|", nPos + 1);
            const std::optional<Tag> tag = nEnd != std::string_view::npos && strText[nEnd] == '>'
                                               ? ParseTag(strText.substr(nPos + 1, nEnd - nPos - 1))
                                               : std::nullopt;
            if (tag)
            {
                switch (tag->eKind)
                {
                case Tag::openStyle:
                    ++nOpen[tag->nStyle];
                    break;
                case Tag::closeStyle:
                    if (nOpen[tag->nStyle] > 0)
                        --nOpen[tag->nStyle];
                    break;
                case Tag::openFont:
                    fonts.push_back(tag->colour);
                    break;
                case Tag::closeFont:
                    if (!fonts.empty())
                        fonts.pop_back();
                    break;
                }
                nPos = nEnd + 1;
                continue;
            }
        }

        unsigned nActive = 0;
        for (std::size_t nStyle = 0; nStyle < nOpen.size(); ++nStyle)
            if (nOpen[nStyle] > 0)
                nActive |= 1u << nStyle;
        // A font tag without a usable colour leaves the colour of the one around it.
        std::optional<Colour> colour;
        for (auto it = fonts.rbegin(); it != fonts.rend() && !colour; ++it)
            colour = *it;

        Line& line = lines.back();
        if (!line.bHasText)
            line.colour = colour;
        else if (line.colour != colour)
            line.colour.reset();
        line.nStyles &= nActive;
        line.bHasText = true;
        line.strText += c;
        ++nPos;
    }

    for (Line& line : lines)
    {
        if (!line.bHasText)
            continue;
        line.strStyleCode = StyleCode(line.nStyles);
        if (line.colour)
            line.strColourCode = ColourCode(*line.colour);
    }
    const std::string strSharedStyle = SharedCode(lines, &Line::strStyleCode);
    const std::string strSharedColour = SharedCode(lines, &Line::strColourCode);

    std::string strResult = strSharedStyle + strSharedColour;
    for (std::size_t nLine = 0; nLine < lines.size(); ++nLine)
    {
        const Line& line = lines[nLine];
        if (nLine > 0)
            strResult += kLineSeparator;
        if (strSharedStyle.empty())
            strResult += line.strStyleCode;
        if (strSharedColour.empty())
            strResult += line.strColourCode;
        strResult += line.strText;
    }
    return strResult;
}
