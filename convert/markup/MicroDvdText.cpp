#include "MicroDvdText.h"

#include "AsciiChars.h"

#include <array>
#include <optional>

namespace
{
/// The styles and colour that codes give a line.
struct LineStyle
{
    bool bItalic = false;
    bool bBold = false;
    bool bUnderline = false;
    std::optional<std::string_view> colour; // "BBGGRR" as written
};

/// Takes the styles of a {y:...} code's value: i, b and u, separated by commas or, as real files
/// write them too, run together ("ui"). A name with any other letter in it gives no style.
void AddStyles(std::string_view value, LineStyle& style)
{
    constexpr std::string_view kStyleLetters = "iIbBuU";
    while (!value.empty())
    {
        const std::size_t nComma = value.find(',');
        const std::string_view name = value.substr(0, nComma);
        if (name.find_first_not_of(kStyleLetters) == std::string_view::npos)
            for (const char c : name)
            {
                const char cLower = ToAsciiLower(c);
                style.bItalic = style.bItalic || cLower == 'i';
                style.bBold = style.bBold || cLower == 'b';
                style.bUnderline = style.bUnderline || cLower == 'u';
            }
        if (nComma == std::string_view::npos)
            break;
        value.remove_prefix(nComma + 1);
    }
}

/// Takes the colour of a {c:$BBGGRR} code's value; any other value gives none.
void SetColour(std::string_view value, LineStyle& style)
{
    if (value.size() != 7 || value[0] != '$')
        return;
    for (const char c : value.substr(1))
        if (!IsAsciiHexDigit(c))
            return;
    style.colour = value.substr(1);
}

/// Reads the codes out of one line: its text without them goes to strText, what the lower-case
/// codes say to line, what the upper-case ones say to every line from here on.
void ReadCodes(std::string_view piece, std::string& strText, LineStyle& line, LineStyle& every)
{
    strText.clear();
    std::size_t nPos = 0;
    while (nPos < piece.size())
    {
        const std::size_t nBrace = piece.find('{', nPos);
        const bool bCode = nBrace != std::string_view::npos && nBrace + 2 < piece.size() &&
                           IsAsciiLetter(piece[nBrace + 1]) && piece[nBrace + 2] == ':';
        const std::size_t nClose = bCode ? piece.find('}', nBrace + 3) : std::string_view::npos;
        if (nClose == std::string_view::npos)
        {
            // Text up to the brace, which begins no code; from there on, look again.
            const std::size_t nTextEnd =
                nBrace == std::string_view::npos ? piece.size() : nBrace + 1;
            strText.append(piece.substr(nPos, nTextEnd - nPos));
            nPos = nTextEnd;
            continue;
        }
        strText.append(piece.substr(nPos, nBrace - nPos));
        const std::string_view value = piece.substr(nBrace + 3, nClose - nBrace - 3);
        switch (piece[nBrace + 1])
        {
        case 'y':
            AddStyles(value, line);
            break;
        case 'Y':
            AddStyles(value, every);
            break;
        case 'c':
            SetColour(value, line);
            break;
        case 'C':
            SetColour(value, every);
            break;
        default:
            break;
        }
        nPos = nClose + 1;
    }
}
} // namespace

std::string SubRipLinesFromMicroDvd(std::string_view text)
{
    std::string strLines;
    std::string strText;
    LineStyle every;
    for (;;)
    {
        const std::size_t nBar = text.find('|');
        LineStyle line;
        ReadCodes(text.substr(0, nBar), strText, line, every);
        if (!IsBlankLine(strText))
        {
            const std::string_view* pColour = line.colour    ? &*line.colour
                                              : every.colour ? &*every.colour
                                                             : nullptr;
            const std::array<std::pair<bool, std::string_view>, 3> styles = {{
                {line.bItalic || every.bItalic, "i"},
                {line.bBold || every.bBold, "b"},
                {line.bUnderline || every.bUnderline, "u"},
            }};
            // Closed in the reverse order: the colour outermost, then i, b, u.
            std::string strClose;
            if (pColour != nullptr)
            {
                const std::string_view bgr = *pColour;
                strLines += "<font color=\"#";
                strLines.append(bgr.substr(4, 2)).append(bgr.substr(2, 2)).append(bgr.substr(0, 2));
                strLines += "\">";
                strClose = "</font>";
            }
            for (const auto& [bOn, name] : styles)
                if (bOn)
                {
                    strLines.append("<").append(name).append(">");
                    strClose.insert(0, "</" + std::string(name) + ">");
                }
            strLines += strText;
            strLines += strClose;
            strLines += '\n';
        }
        if (nBar == std::string_view::npos)
            return strLines;
        text.remove_prefix(nBar + 1);
    }
}
