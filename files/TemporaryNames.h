// The names of the temporary files a replacement writes, the same on every system: while it is
// made, a dot, "quorvane-", sixteen random hexadecimal digits and ".new", a name the cleanup never
// takes; once locked, the cleanup name, with ".tmp" and the digits in two halves: a random one,
// and a mark worked out from it and from what the system keeps of that file alone, so that a file
// merely named like one (a copy, a user's) is never taken.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// The name of a temporary file while it is made.
std::string CreatedTemporaryName(std::uint32_t nRandomHigh, std::uint32_t nRandomLow);

/// The cleanup name of a temporary file: its random half, and the mark of that half and of the
/// file's own lasting values nFileA and nFileB.
std::string CleanupTemporaryName(std::uint32_t nRandom, std::uint64_t nFileA, std::uint64_t nFileB);

/// Whether name has the form of a temporary file's cleanup name.
bool HasCleanupName(std::string_view svName);

/// Whether name is a cleanup name whose mark is the one of the file with the values nFileA and
/// nFileB.
bool CarriesTemporaryMark(std::string_view svName, std::uint64_t nFileA, std::uint64_t nFileB);

/// Every input bit moves every output bit.
std::uint64_t MixedBits(std::uint64_t nValue);
