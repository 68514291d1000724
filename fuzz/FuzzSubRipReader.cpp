// The SubRip reader alone, standard and lenient, on arbitrary bytes. The input's last byte sets
// the size of the source's read pieces; the bytes before it are the source.
//
// Beyond "no crash" and no read outside the source, each input checks: a reading gives the same
// records, lines and results whatever the pieces; lenient reading never stops at a bad number,
// timing or text, and reads exactly as the standard reading wherever that reads the whole source
// without a fault, unless a 0x1A, an hour "-0" or a record boundary it alone finds comes in; source
// lines never go back and never lie beyond the source's last line; no text holds an LF.

#include "FuzzCheck.h"
#include "SubRipReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{
/// One call of ReadRecord: its result, line, skip and, for readOk, the record.
struct Step
{
    ReadResult eResult = readOk;
    std::int64_t nLine = 0;
    std::optional<ReadSkip> skip;
    std::int32_t nNumber = 0;
    SubtitleTime start;
    SubtitleTime end;
    std::string strText;

    bool operator==(const Step&) const = default;
};

std::vector<Step> ReadAll(std::string_view source, std::size_t nPiece, ReadingMode eMode)
{
    CSubRipReader reader(eMode);
    Check(reader.Open(std::make_unique<CMemorySource>(source, nPiece)), "open refused");
    std::vector<Step> steps;
    SubtitleRecord record;
    for (;;)
    {
        // Every record takes at least one byte of the source.
        Check(steps.size() <= source.size() + 1, "more results than bytes");
        Step step;
        step.eResult = reader.ReadRecord(record);
        step.nLine = reader.Line();
        step.skip = reader.Skipped();
        if (step.eResult == readOk)
        {
            step.nNumber = record.nNumber;
            step.start = record.timeStart;
            step.end = record.timeEnd;
            step.strText = record.szText;
        }
        const bool bGoesOn = step.eResult == readOk || step.eResult == readTextSkipped;
        steps.push_back(std::move(step));
        if (!bGoesOn)
            return steps;
    }
}

/// The last line of the source as the reader counts them, in either line-end mode: at most
/// one line per CR or LF, and one more; the standard reading ends at a 0x1A.
std::int64_t MostLines(std::string_view source, ReadingMode eMode)
{
    const std::string_view read =
        eMode == ReadingMode::lenient ? source : source.substr(0, source.find('\x1A'));
    return 1 + static_cast<std::int64_t>(std::count(read.begin(), read.end(), '\n') +
                                         std::count(read.begin(), read.end(), '\r'));
}

void CheckSteps(const std::vector<Step>& steps, std::string_view source, ReadingMode eMode)
{
    std::int64_t nLast = 1;
    for (const Step& step : steps)
    {
        if (step.skip)
        {
            Check(step.skip->nLine >= nLast, "a skip's line goes back");
            nLast = step.skip->nLine;
        }
        Check(step.nLine >= nLast || step.eResult != readOk, "a record's line goes back");
        Check(step.nLine >= 1 && step.nLine <= MostLines(source, eMode),
              "a line outside the source");
        if (step.eResult == readOk)
            nLast = step.nLine;
        Check(step.strText.find('\n') == std::string::npos, "an LF in a text");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    if (nSize == 0)
        return 0;
    const std::string_view source(reinterpret_cast<const char*>(pData), nSize - 1);
    const std::size_t nPiece = pData[nSize - 1] % 16 + 1;

    const std::vector<Step> standard =
        ReadAll(source, std::string_view::npos, ReadingMode::standard);
    Check(ReadAll(source, nPiece, ReadingMode::standard) == standard, "standard depends on pieces");
    CheckSteps(standard, source, ReadingMode::standard);
    for (const Step& step : standard)
        Check(!step.skip, "a skip in standard reading");

    const std::vector<Step> lenient = ReadAll(source, std::string_view::npos, ReadingMode::lenient);
    Check(ReadAll(source, nPiece, ReadingMode::lenient) == lenient, "lenient depends on pieces");
    CheckSteps(lenient, source, ReadingMode::lenient);
    Check(lenient.back().eResult != readBadNumber && lenient.back().eResult != readBadTiming &&
              lenient.back().eResult != readTextTooLong,
          "lenient reading stopped at a bad record");
    // Lenient reading reads past a 0x1A, keeps the minus of an hour "-0" and may find a record
    // boundary in a text by its timing forms; where none of that comes in, it reads alike.
    if (standard.back().eResult == readEnd && source.find('\x1A') == std::string_view::npos &&
        source.find("-0") == std::string_view::npos && lenient.size() == standard.size())
        Check(lenient == standard, "lenient reading differs where the standard one reads all");
    return 0;
}
