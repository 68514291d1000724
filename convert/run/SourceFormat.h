#pragma once

#include "ByteStream.h"
#include "TextInput.h"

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
/// The first 0x1A byte ends the source. The bytes may begin within the source's blank start, so
/// long as the first of them is blank.
std::optional<SourceFormat> SourceFormatOf(std::string_view start, bool bWhole);

/// A source with its format.
struct DetectedSource
{
    SourceFormat eFormat = SourceFormat::subRip;
    /// The source's input, for its reader to go on with: at most the blank start of a line taken
    CTextInput input;
};

/// Reads the start of a decoded source (not null), its 0x1A bytes taken as eEndMark says, until
/// its format shows. A blank start longer than the input's buffer is taken but for its last byte,
/// which both readers read alike.
DetectedSource DetectSourceFormat(std::unique_ptr<CByteSource> pSource,
                                  EndMark eEndMark = EndMark::endsInput);
