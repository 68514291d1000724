// The MicroDVD reader on arbitrary bytes, with the format detection and the SubRip lines of
// what it reads.
//
// The first byte picks the options: bit 0 lenient reading, bits 1-2 the given rate (none, 25,
// 23.976, 29.97), bits 3-5 the size of the pieces the source hands out. Beyond "no crash", each
// input checks: lines of subtitles and skips lie within the source and subtitles' lines rise;
// writing what was read as MicroDVD (behind a rate line, so that no subtitle is taken for one)
// and reading that again gives the same subtitles and a clean end; SubRip lines made of a
// subtitle's text are never blank; the format detection gives every byte back.

#include "ByteStream.h"
#include "FuzzCheck.h"
#include "MicroDvdReader.h"
#include "MicroDvdText.h"
#include "MicroDvdWriter.h"
#include "SourceFormat.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
struct Reading
{
    std::vector<MicroDvdSubtitle> subtitles;
    MicroDvdReadResult stop;

    bool operator==(const Reading&) const = default;
};

Reading ReadAll(CTextInput input, MicroDvdReadOptions options, std::int64_t nLines)
{
    CMicroDvdReader reader(std::move(input), options);
    Reading reading;
    if (!reader.SourceRate())
    {
        reading.stop = reader.Read(reading.subtitles.emplace_back());
        reading.subtitles.clear();
        Check(reading.stop.eRead == MicroDvdRead::unknownRate, "no rate, nothing read");
        return reading;
    }
    std::int64_t nLastSkip = 0;
    for (;;)
    {
        MicroDvdSubtitle subtitle;
        const MicroDvdReadResult result = reader.Read(subtitle);
        if (result.eRead == MicroDvdRead::skipped || result.eRead == MicroDvdRead::longTextSkipped)
        {
            Check(options.bLenient, "skips only when lenient");
            Check(result.nLine > nLastSkip && result.nLine <= nLines, "skip line");
            nLastSkip = result.nLine;
            continue;
        }
        if (result.eRead != MicroDvdRead::subtitle)
        {
            reading.stop = result;
            return reading;
        }
        Check(subtitle.nLine >= 1 && subtitle.nLine <= nLines, "subtitle line");
        Check(reading.subtitles.empty() || subtitle.nLine > reading.subtitles.back().nLine,
              "subtitle lines rise");
        Check(subtitle.strText.find('\n') == std::string::npos, "no LF in a text");
        Check(subtitle.strText.size() < kSubtitleTextSize, "a text that fits");
        reading.subtitles.push_back(std::move(subtitle));
    }
}

void CheckSubRipLines(std::string_view text)
{
    const std::string strLines = SubRipLinesFromMicroDvd(text);
    std::string_view lines = strLines;
    while (!lines.empty())
    {
        const std::size_t nLineFeed = lines.find('\n');
        Check(nLineFeed != std::string_view::npos, "every SubRip line ends");
        const std::string_view line = lines.substr(0, nLineFeed);
        Check(line.find_first_not_of(" \t\r\v\f") != std::string_view::npos,
              "no blank SubRip line");
        lines.remove_prefix(nLineFeed + 1);
    }
}

CTextInput InputOf(std::string_view input, std::size_t nPiece)
{
    return CTextInput(std::make_unique<CMemorySource>(input, nPiece));
}

/// The detection tells what the whole source shows, and its reader goes on as one from the start.
void CheckDetection(std::string_view input, std::size_t nPiece, MicroDvdReadOptions options,
                    const Reading& fromStart, std::int64_t nLines)
{
    DetectedSource detected = DetectSourceFormat(std::make_unique<CMemorySource>(input, nPiece));
    Check(detected.eFormat == SourceFormatOf(input, true), "detection as the whole start shows");
    if (detected.eFormat == SourceFormat::microDvd)
        Check(ReadAll(std::move(detected.input), options, nLines) == fromStart,
              "a detected source reads as from its start");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    if (nSize == 0)
        return 0;
    const std::uint8_t nChoice = pData[0];
    const std::string_view input(reinterpret_cast<const char*>(pData) + 1, nSize - 1);
    constexpr std::array<std::optional<float>, 4> kRates = {std::nullopt, 25.0f, 23.976f, 29.97f};
    constexpr std::array<std::size_t, 8> kPieces = {1,  2,    3,     7,
                                                    64, 4096, 65536, std::string_view::npos};
    const MicroDvdReadOptions options{kRates[(nChoice >> 1) & 3], (nChoice & 1) != 0};
    const std::size_t nPiece = kPieces[(nChoice >> 3) & 7];
    // Every CR and LF may end a line; the 0x1A cut only shortens the source.
    const auto nLines =
        1 + static_cast<std::int64_t>(std::count_if(input.begin(), input.end(),
                                                    [](char c) { return c == '\n' || c == '\r'; }));

    const Reading first = ReadAll(InputOf(input, nPiece), options, nLines);
    CheckDetection(input, nPiece, options, first, nLines);
    if (first.stop.eRead == MicroDvdRead::badLine || first.stop.eRead == MicroDvdRead::textTooLong)
        Check(first.stop.nLine >= 1 && first.stop.nLine <= nLines &&
                  first.stop.nPosition == static_cast<std::int64_t>(first.subtitles.size()) + 1,
              "bad line's place");
    if (first.stop.eRead == MicroDvdRead::unknownRate)
        return 0;
    Check(first.stop.eRead != MicroDvdRead::readError, "memory never fails");

    std::string strWritten;
    MicroDvdLayout layout;
    layout.strFirstLine = "{1}{1}25";
    CMicroDvdWriter writer(std::make_unique<CStringSink>(strWritten), std::move(layout));
    for (const MicroDvdSubtitle& subtitle : first.subtitles)
    {
        // The converter writes a text read as a single line.
        Check(subtitle.strText.find('\n') == std::string::npos, "no LF in a text read");
        writer.WriteSingleLine(subtitle.nStart, subtitle.nEnd, subtitle.strText);
        CheckSubRipLines(subtitle.strText);
    }
    Check(writer.Close(), "written");

    const Reading again = ReadAll(InputOf(strWritten, nPiece), {25.0f, false},
                                  static_cast<std::int64_t>(strWritten.size()) + 1);
    Check(again.stop.eRead == MicroDvdRead::end, "what was written reads to its end");
    Check(again.subtitles.size() == first.subtitles.size(), "as many subtitles again");
    for (std::size_t i = 0; i < first.subtitles.size(); ++i)
    {
        const MicroDvdSubtitle& a = first.subtitles[i];
        const MicroDvdSubtitle& b = again.subtitles[i];
        Check(a.nStart == b.nStart && a.nEnd == b.nEnd && a.strText == b.strText,
              "the same subtitles again");
    }
    return 0;
}
