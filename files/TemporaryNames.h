// The names of the temporary files a replacement writes, the same on every system: while it is
// made, a dot, "quorvane-", sixteen hexadecimal digits and ".new", the digits a random half and
// a mark worked out from it, a name chosen before the file exists; once locked, the cleanup name,
// with ".tmp" and the digits again in two halves: a random one, and a mark worked out from it and
// from what the system keeps of that file alone, so that a file merely named like one (a copy, a
// user's) is never taken. The cleanup takes a ".new" file only while it is still empty, as every
// one of ours is until it is renamed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// The name of a temporary file while it is made: its random half, and the mark of that half.
std::string CreatedTemporaryName(std::uint32_t nRandom);

/// The cleanup name of a temporary file: its random half, and the mark of that half and of the
/// file's own lasting values nFileA and nFileB.
std::string CleanupTemporaryName(std::uint32_t nRandom, std::uint64_t nFileA, std::uint64_t nFileB);

/// Whether name has the form of a temporary file's cleanup name.
bool HasCleanupName(std::string_view svName);

/// Whether name is a cleanup name whose mark is the one of the file with the values nFileA and
/// nFileB.
bool CarriesTemporaryMark(std::string_view svName, std::uint64_t nFileA, std::uint64_t nFileB);

/// Whether name is the name of a temporary file while it is made, its mark right.
bool CarriesCreatedMark(std::string_view svName);

/// Every input bit moves every output bit.
std::uint64_t MixedBits(std::uint64_t nValue);
