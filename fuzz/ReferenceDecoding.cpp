/*
 * Reference decoding for the checks: ReferenceDecode picks a form by the leading mark and turns
 * its units into UTF-8 through AppendUtf8. CodePoints reads strict UTF-8 into code points or
 * refuses it. Encode writes code points back out as marked units of a given width and byte order.
 */
#include "ReferenceDecoding.h"

namespace
{
// Writes one code point as UTF-8, with the high bits in the lead byte and six more in each trail
// byte; e.g. 0xE9 gives nTrail 1, lead 0xC0|0x03 = 0xC3, trail 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& strOut, std::uint32_t nCodePoint)
{
    if (nCodePoint < 0x80)
    {
        strOut += static_cast<char>(nCodePoint);
        return;
    }
    const int nTrail = nCodePoint < 0x800 ? 1 : nCodePoint < 0x10000 ? 2 : 3;
    const unsigned nLead[] = {0, 0xC0, 0xE0, 0xF0};
    strOut += static_cast<char>(nLead[nTrail] | nCodePoint >> (6 * nTrail));
    for (int i = nTrail - 1; i >= 0; --i)
        strOut += static_cast<char>(0x80 | (nCodePoint >> (6 * i) & 0x3F));
}
} // namespace

Decoded ReferenceDecode(std::string_view bytes)
{
    struct Form
    {
        std::string_view mark;
        std::size_t nUnit; // 1: the bytes pass unchanged
        bool bBigEndian;
    };
    // The first mark that matches wins, so the four-byte forms stand before the two-byte ones,
    // since the first begins with the bytes of the two-byte little-endian mark.
    static constexpr Form kForms[] = {{std::string_view("\xFF\xFE\0\0", 4), 4, false},
                                      {std::string_view("\0\0\xFE\xFF", 4), 4, true},
                                      {"\xFF\xFE", 2, false},
                                      {"\xFE\xFF", 2, true},
                                      {kUtf8Mark, 1, false}};
    Decoded decoded;
    const Form* pForm = nullptr;
    for (const Form& form : kForms)
        if (bytes.starts_with(form.mark))
        {
            pForm = &form;
            break;
        }
    // With no mark the bytes pass unchanged and bMarked stays false.
    if (pForm == nullptr)
    {
        decoded.strText = bytes;
        return decoded;
    }
    decoded.bMarked = true;
    bytes.remove_prefix(pForm->mark.size());
    if (pForm->nUnit == 1)
    {
        decoded.strText = bytes;
        return decoded;
    }
    std::vector<std::uint32_t> units;
    // Only whole units are gathered here; a partial last unit becomes a single U+FFFD after all
    // the others.
    for (std::size_t i = 0; i + pForm->nUnit <= bytes.size(); i += pForm->nUnit)
    {
        std::uint32_t nUnit = 0;
        for (std::size_t k = 0; k < pForm->nUnit; ++k)
        {
            // Bytes are shifted in most significant first, so little-endian takes them from the
            // unit's end.
            const std::size_t nByte = pForm->bBigEndian ? k : pForm->nUnit - 1 - k;
            nUnit = nUnit << 8 | static_cast<unsigned char>(bytes[i + nByte]);
        }
        units.push_back(nUnit);
    }
    for (std::size_t i = 0; i < units.size(); ++i)
    {
        const std::uint32_t nUnit = units[i];
        const bool bSurrogate = nUnit >= 0xD800 && nUnit <= 0xDFFF;
        // A high surrogate followed by a low one in two-byte units makes one code point: 0xD83D,
        // 0xDE00 gives 0x10000 + 0x3D*0x400 + 0x200 = 0x1F600. Any other surrogate, or a value
        // past 0x10FFFF, becomes U+FFFD.
        if (pForm->nUnit == 2 && nUnit <= 0xDBFF && bSurrogate && i + 1 < units.size() &&
            units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
        {
            AppendUtf8(decoded.strText, 0x10000 + (nUnit - 0xD800) * 0x400 + units[i + 1] - 0xDC00);
            ++i;
        }
        else
            AppendUtf8(decoded.strText, bSurrogate || nUnit > 0x10FFFF ? 0xFFFD : nUnit);
    }
    if (bytes.size() % pForm->nUnit != 0)
        AppendUtf8(decoded.strText, 0xFFFD);
    return decoded;
}

// Strict UTF-8 gives nullopt for a bad lead (0xC0, 0xC1, a trail byte, above 0xF4), a cut or bad
// trail, an overlong form, a surrogate or a value past 0x10FFFF; empty text gives an empty vector.
std::optional<std::vector<std::uint32_t>> CodePoints(std::string_view text)
{
    std::vector<std::uint32_t> codePoints;
    for (std::size_t i = 0; i < text.size();)
    {
        const auto nLead = static_cast<unsigned char>(text[i]);
        const std::size_t nLength = nLead < 0x80                     ? 1
                                    : nLead >= 0xC2 && nLead <= 0xDF ? 2
                                    : nLead >= 0xE0 && nLead <= 0xEF ? 3
                                    : nLead >= 0xF0 && nLead <= 0xF4 ? 4
                                                                     : 0;
        if (nLength == 0 || i + nLength > text.size())
            return std::nullopt;
        // The lead keeps 7 - nLength bits of payload, e.g. 0x1F for two bytes.
        std::uint32_t nCodePoint = nLength == 1 ? nLead : nLead & (0x7F >> nLength);
        for (std::size_t k = 1; k < nLength; ++k)
        {
            const auto nTrail = static_cast<unsigned char>(text[i + k]);
            if ((nTrail & 0xC0) != 0x80)
                return std::nullopt;
            nCodePoint = nCodePoint << 6 | (nTrail & 0x3F);
        }
        // Indexed by length, a value below its length's least is overlong, e.g. E0 80 80 reads 0
        // and is refused.
        const std::uint32_t nLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (nCodePoint < nLeast[nLength] || nCodePoint > 0x10FFFF ||
            (nCodePoint >= 0xD800 && nCodePoint <= 0xDFFF))
            return std::nullopt;
        codePoints.push_back(nCodePoint);
        i += nLength;
    }
    return codePoints;
}

std::string Encode(const std::vector<std::uint32_t>& codePoints, std::size_t nUnit, bool bBigEndian)
{
    // The output always starts with the 0xFEFF mark in the chosen width and order.
    std::vector<std::uint32_t> units = {0xFEFF};
    for (const std::uint32_t nCodePoint : codePoints)
    {
        // Two-byte units split a code point past 0xFFFF into a pair: 0x1F600 gives 0xD83D then
        // 0xDE00.
        if (nUnit == 2 && nCodePoint >= 0x10000)
        {
            units.push_back(0xD800 + ((nCodePoint - 0x10000) >> 10));
            units.push_back(0xDC00 + ((nCodePoint - 0x10000) & 0x3FF));
        }
        else
            units.push_back(nCodePoint);
    }
    std::string strBytes;
    for (const std::uint32_t nValue : units)
        for (std::size_t k = 0; k < nUnit; ++k)
        {
            // Big-endian takes the highest byte first, little-endian the lowest.
            const std::size_t nShift = 8 * (bBigEndian ? nUnit - 1 - k : k);
            strBytes += static_cast<char>(nValue >> nShift & 0xFF);
        }
    return strBytes;
}
