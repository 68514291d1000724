/*
 * Turns the Save chooser's table into the list the chooser shows and the options a run takes.
 * Chooser indexes match kOutputTypes indexes, and a stored key maps back to one.
 */
#include "FileTypes.h"

#include "Charset.h"
#include "SubRipMarkup.h"

#include <algorithm>
#include <string>

std::vector<FileType> OutputFileTypes()
{
    std::vector<FileType> types;
    types.reserve(kOutputTypes.size());
    for (const OutputType& output : kOutputTypes)
        types.push_back(output.type);
    return types;
}

std::size_t OutputTypeIndex(std::string_view svKey)
{
    const auto* pType =
        std::find_if(kOutputTypes.begin(), kOutputTypes.end(),
                     [svKey](const OutputType& type) { return type.svKey == svKey; });
    // Any key not in the table gives 0, the first entry.
    return pType != kOutputTypes.end() ? static_cast<std::size_t>(pType - kOutputTypes.begin()) : 0;
}

ConversionOptions OutputTypeOptions(const OutputType& type)
{
    ConversionOptions options;
    options.eSourceFormats = SourceFormats::byContent;
    // Types with an empty output set, here "Text" and "All", get only by-content source detection,
    // with no encoding or tag conversion.
    if (type.svOutputSet.empty())
        return options;
    const std::string strOutput(type.svOutputSet);
    const std::string strOther(type.svOtherSet);
    // A set this system's iconv lacks is named all the same: the run then reports that it cannot
    // write the output, or read the source, in it.
    options.encoding = EncodingChoice{
        .strOutputName = strOutput,
        .output = ResolveOutputCharset(strOutput, false)
                      .value_or(OutputCharset{.strIconvName = strOutput, .strMark = {}}),
        .input = ResolveInputCharset(strOther).value_or(
            InputCharset{.strName = strOther, .byteCharset = std::nullopt})};
    // An unmarked source is read as UTF-8 when it is valid, and in svOtherSet otherwise, for
    // example windows-1252 for the UTF-8 type.
    options.bValidUtf8First = true;
    options.transformText = SubRipMarkupToMicroDvd;
    return options;
}
