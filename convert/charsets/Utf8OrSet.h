#pragma once

#include "ByteStream.h"

#include <cstddef>
#include <memory>

/// Tells whether bytes handed over in pieces are valid UTF-8 together: a character cut by the end
/// of one piece is completed by the next.
class CUtf8Check
{
public:
    void Add(const char* pData, std::size_t nSize);

    /// False once a byte has been found that no character can hold; a character still cut off
    /// may yet be completed.
    bool NoFaultYet() const { return m_bNoFault; }

    /// True when everything added is valid UTF-8 and ends with a whole character.
    bool Valid() const { return m_bNoFault && m_nCut == 0; }

private:
    bool m_bNoFault = true;
    unsigned char m_cut[4] = {}; // the start of a character cut by the end of the last piece
    std::size_t m_nCut = 0;
};

/// A source that cannot be read twice keeps at most this many bytes for the check; what follows
/// them is read as UTF-8 when they were valid.
inline constexpr std::size_t kUtf8CheckHeld = std::size_t{4} * 1024 * 1024;

/// A source checked for UTF-8, and the same source from its first byte.
struct CheckedSource
{
    bool bValidUtf8 = false;
    std::unique_ptr<CByteSource> pSource; ///< gives every byte again, then fails if the read did
};

/// Reads a decoded source (not null) to its end, or to its first byte that is not UTF-8: whether
/// it is UTF-8 or another set shows only there. A source that rewinds (a file on disk) is read
/// twice, in bounded memory whatever its size; one that cannot (standard input, a pipe) is held,
/// up to kUtf8CheckHeld bytes.
CheckedSource CheckForUtf8(std::unique_ptr<CByteSource> pSource);
