/*
 * Builds and recognises two forms of temporary names: a fixed prefix, eight hexadecimal digits of
 * a random value, eight of its mark, then ".new" or ".tmp". The mark mixes the random half with
 * two values of the file, zeros for ".new". A checker works the mark out again from the name's
 * first half and compares it with the second half.
 */
#include "TemporaryNames.h"

#include <cstdio>
#include <cstdlib>

namespace
{
constexpr std::string_view kPrefix = ".quorvane-";
constexpr std::string_view kCreatedEnd = ".new";
constexpr std::string_view kTemporaryEnd = ".tmp";
constexpr std::size_t kHexDigits = 16;

std::string Name(std::uint32_t nHigh, std::uint32_t nLow, std::string_view svEnd)
{
    char digits[kHexDigits + 1];
    // Each half prints zero-padded to eight digits. For example, 0x1f and 0xabc give
    // "0000001f00000abc".
    std::snprintf(digits, sizeof digits, "%08x%08x", unsigned(nHigh), unsigned(nLow));
    return std::string(kPrefix).append(digits).append(svEnd);
}

std::uint32_t Mark(std::uint32_t nRandom, std::uint64_t nFileA, std::uint64_t nFileB)
{
    // The random half goes to the upper 32 bits before nFileA is mixed in. Only the low 32 bits
    // are kept as the mark.
    return static_cast<std::uint32_t>(
        MixedBits(MixedBits((std::uint64_t(nRandom) << 32) ^ nFileA) ^ nFileB));
}
} // namespace

std::uint64_t MixedBits(std::uint64_t nValue)
{
    // splitmix64's finaliser.
    nValue = (nValue ^ (nValue >> 30)) * 0xBF58476D1CE4E5B9ULL;
    nValue = (nValue ^ (nValue >> 27)) * 0x94D049BB133111EBULL;
    return nValue ^ (nValue >> 31);
}

std::string CreatedTemporaryName(std::uint32_t nRandom)
{
    // Zeros stand in for the file's values, because this name is chosen before the file exists.
    return Name(nRandom, Mark(nRandom, 0, 0), kCreatedEnd);
}

std::string CleanupTemporaryName(std::uint32_t nRandom, std::uint64_t nFileA, std::uint64_t nFileB)
{
    return Name(nRandom, Mark(nRandom, nFileA, nFileB), kTemporaryEnd);
}

namespace
{
/// Whether name is ".quorvane-", sixteen lower-case hexadecimal digits and svEnd.
bool HasTemporaryForm(std::string_view svName, std::string_view svEnd)
{
    // The length is checked first, so that substr and HasMark read only digits that are there.
    const std::size_t nLength = kPrefix.size() + kHexDigits + svEnd.size();
    return svName.size() == nLength && svName.starts_with(kPrefix) && svName.ends_with(svEnd) &&
           svName.substr(kPrefix.size(), kHexDigits).find_first_not_of("0123456789abcdef") ==
               std::string_view::npos;
}

/// Whether the second half of the digits of a name of the form is the mark of the first half
/// and of nFileA and nFileB.
bool HasMark(std::string_view svName, std::uint64_t nFileA, std::uint64_t nFileB)
{
    const auto Half = [&](std::size_t nOffset)
    {
        // The digits are copied because strtoul needs a terminated string. Eight hexadecimal
        // digits always fit in 32 bits.
        const std::string strDigits(svName.substr(kPrefix.size() + nOffset, kHexDigits / 2));
        return static_cast<std::uint32_t>(std::strtoul(strDigits.c_str(), nullptr, 16));
    };
    // A name of the right form whose second half differs, such as a user's file, fails this test.
    return Mark(Half(0), nFileA, nFileB) == Half(kHexDigits / 2);
}
} // namespace

bool HasCleanupName(std::string_view svName)
{
    return HasTemporaryForm(svName, kTemporaryEnd);
}

bool CarriesTemporaryMark(std::string_view svName, std::uint64_t nFileA, std::uint64_t nFileB)
{
    return HasCleanupName(svName) && HasMark(svName, nFileA, nFileB);
}

bool CarriesCreatedMark(std::string_view svName)
{
    return HasTemporaryForm(svName, kCreatedEnd) && HasMark(svName, 0, 0);
}
