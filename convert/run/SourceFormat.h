#pragma once

#include "ByteStream.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

/// The subtitle formats a source can hold.
enum class SourceFormat
{
    subRip,
    microDvd
};

/// The format the start of a decoded source shows: MicroDVD when its first line that is not
/// blank begins with "{" and a digit or a sign, SubRip otherwise. Nothing while the bytes seen
/// cannot tell (blank lines alone, or a "{" last) and more may follow; bWhole says none does.
/// The first 0x1A byte ends the source.
std::optional<SourceFormat> SourceFormatOf(std::string_view start, bool bWhole);

/// A source with its format.
struct DetectedSource
{
    SourceFormat eFormat = SourceFormat::subRip;
    std::unique_ptr<CByteSource> pSource; ///< gives every byte of the source again, from the start
};

/// Reads the start of a decoded source (not null) until its format shows. Only the blank lines
/// at its start and the first line's first bytes are held meanwhile.
DetectedSource DetectSourceFormat(std::unique_ptr<CByteSource> pSource);

/// The bytes given, then those of pRest (not null), whose failure it reports.
std::unique_ptr<CByteSource> ReplayedSource(std::string start, std::unique_ptr<CByteSource> pRest);
