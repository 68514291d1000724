#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

/// UTF-8 as Unicode defines it: no overlong forms, no surrogates, nothing above U+10FFFF.
namespace utf8
{
enum class SequenceKind
{
    valid,      // a whole character
    incomplete, // the bytes end inside a character that may still be completed
    invalid     // no character: skip nLength bytes
};

struct Sequence
{
    SequenceKind eKind;
    std::size_t nLength; // the character's bytes, the bytes present, or the bytes to skip
    std::uint32_t nCodePoint;
};

constexpr std::uint32_t kReplacement = 0xFFFD;

/// The character at p (nSize > 0). An invalid sequence's length is its longest start that
/// could have begun a character (at least 1), so that one fault is skipped as one.
inline Sequence NextSequence(const unsigned char* p, std::size_t nSize)
{
    const unsigned char cLead = p[0];
    if (cLead < 0x80)
        return {SequenceKind::valid, 1, cLead};
    std::size_t nLength = 0;
    std::uint32_t nCodePoint = 0;
    // The second byte's range excludes overlong forms, surrogates and values above U+10FFFF.
    unsigned char cLow = 0x80;
    unsigned char cHigh = 0xBF;
    if (cLead >= 0xC2 && cLead <= 0xDF)
    {
        nLength = 2;
        nCodePoint = cLead & 0x1Fu;
    }
    else if (cLead >= 0xE0 && cLead <= 0xEF)
    {
        nLength = 3;
        nCodePoint = cLead & 0x0Fu;
        if (cLead == 0xE0)
            cLow = 0xA0;
        else if (cLead == 0xED)
            cHigh = 0x9F;
    }
    else if (cLead >= 0xF0 && cLead <= 0xF4)
    {
        nLength = 4;
        nCodePoint = cLead & 0x07u;
        if (cLead == 0xF0)
            cLow = 0x90;
        else if (cLead == 0xF4)
            cHigh = 0x8F;
    }
    else
        return {SequenceKind::invalid, 1, 0};
    for (std::size_t i = 1; i < nLength; ++i)
    {
        if (i == nSize)
            return {SequenceKind::incomplete, nSize, 0};
        const unsigned char c = p[i];
        if (c < cLow || c > cHigh)
            return {SequenceKind::invalid, i, 0};
        cLow = 0x80;
        cHigh = 0xBF;
        nCodePoint = nCodePoint << 6 | (c & 0x3Fu);
    }
    return {SequenceKind::valid, nLength, nCodePoint};
}

/// How many bytes at p are ASCII; eight at a time, as most subtitle text is.
inline std::size_t AsciiPrefix(const unsigned char* p, std::size_t nSize)
{
    std::size_t n = 0;
    for (; n + 8 <= nSize; n += 8)
    {
        std::uint64_t nWord = 0;
        std::memcpy(&nWord, p + n, 8);
        if ((nWord & 0x8080808080808080u) != 0)
            break;
    }
    while (n < nSize && p[n] < 0x80)
        ++n;
    return n;
}
} // namespace utf8
