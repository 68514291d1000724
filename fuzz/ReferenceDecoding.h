#pragma once

// The marked forms of a source decoded and encoded here on their own, apart from the product's
// decoder and on a whole text at once, for the fuzz targets' oracles.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

/// The bytes as a run must read them.
struct Decoded
{
    bool bMarked = false;
    std::string strText; ///< UTF-8 behind a UTF-16 or UTF-32 mark, else the bytes behind any mark
};

Decoded ReferenceDecode(std::string_view bytes);

/// The code points of valid UTF-8 (no overlong forms, no surrogates); nothing when invalid.
std::optional<std::vector<std::uint32_t>> CodePoints(std::string_view text);

/// Code points as UTF-16 (nUnit 2) or UTF-32 (nUnit 4), behind the form's mark.
std::string Encode(const std::vector<std::uint32_t>& codePoints, std::size_t nUnit,
                   bool bBigEndian);
