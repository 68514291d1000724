#pragma once

#include "ByteStream.h"

#include <memory>

/// A source read to its end and held, and whether all of it is valid UTF-8.
struct HeldSource
{
    bool bValidUtf8 = false;
    std::unique_ptr<CByteSource> pSource; ///< gives every byte again, then fails if the read did
};

/// Reads a decoded source (not null) to its end: whether it is UTF-8 or another set shows only
/// there, and a subtitle file is small enough to hold.
HeldSource HoldForUtf8Check(std::unique_ptr<CByteSource> pSource);
