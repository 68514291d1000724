#pragma once

#include "ByteStream.h"
#include "TextInput.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

/// The subtitle formats a source can hold: the two that are read, and those told by name.
enum class SourceFormat
{
    subRip,
    microDvd,
    webVtt,     ///< first line "WEBVTT", alone or before a blank
    subStation, ///< first line "[Script Info]"
    mpl2        ///< first line "[digits][digits]..."
};

/// The name of a format that is not read ("WebVTT"); null for SubRip and MicroDVD.
const char* OtherFormatName(SourceFormat eFormat);

/// The format the start of a decoded source shows: MicroDVD when its first line that is not
/// blank begins with "{" and a digit or a sign, one of the formats told by name when it begins
/// as that format's first line does, SubRip otherwise. Nothing while the bytes seen cannot tell
/// (blank lines alone, or the start of such a line last) and more may follow; bWhole says none
/// does.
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
