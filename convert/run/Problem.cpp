/*
 * Turns a Problem into the text the command line and the window show. Each kind maps through RowOf
 * to a row holding a sentence pattern, the name put before the source line, and two advice
 * strings. WithFields replaces every {name} in a pattern with the matching field of the problem,
 * through FieldText. ProblemSentence and ProblemLineNote fill patterns this way, while the two
 * advice functions return the row's strings as they stand.
 */
#include "Problem.h"

#include <string_view>

namespace
{
// {path}, {record}, {charset}, {characters}, {forms}, {count}, {format}, {timing lines} stand for
// fields.
struct ProblemRow
{
    std::string_view svPattern;
    std::string_view svLine =
        "line";                     // how the source line is named behind the sentence, fields too
    std::string_view svAdvice = {}; // the command line's next step, behind all the notes
    std::string_view svRunAdvice = {}; // the command line's line once a run
};

// Shared by the invalidFormat and textTooLong rows as their once-a-run line.
constexpr std::string_view kLenientAdvice =
    "--lenient reads past what players pass over and names what it skips";

// The sentences, one row per kind, as neither the window nor the command line adds to them, and
// the command line's advice; the compiler sees that no kind is without its row.
ProblemRow RowOf(ProblemKind kind)
{
    // Row members are positional: pattern, line name, advice, run advice. A row given only a
    // pattern keeps "line" and empty advice.
    switch (kind)
    {
    case ProblemKind::invalidFrameRate:
        return {"Invalid frame rate"};
    case ProblemKind::fileNotFound:
        return {"File not found: {path}"};
    case ProblemKind::sourceIsOutput:
        return {"Can't overwrite the source file: {path}"};
    case ProblemKind::cantWrite:
        return {"Can't write to file: {path}"};
    case ProblemKind::unconfirmedWrite:
        return {"New content in place, but it may not survive a power cut: {path}"};
    case ProblemKind::cantRead:
        return {"Can't read file: {path}"};
    case ProblemKind::invalidFormat:
        return {"Invalid format: {path} subtitle #{record}", "line", {}, kLenientAdvice};
    case ProblemKind::textTooLong:
        return {"Text too long: {path} subtitle #{record}", "line", {}, kLenientAdvice};
    case ProblemKind::skippedSubtitle:
        return {"Skipped unreadable subtitle: {path}"};
    case ProblemKind::skippedTextLines:
        return {"Skipped text lines: {path}"};
    case ProblemKind::notValid:
        return {"Not valid {charset}: {path}", "line",
                "; give --input-encoding the character set the file is in"};
    case ProblemKind::noForm:
        // Example: nCount 5, nNearForms 2 and strCharset "latin1" read "5 characters have no form
        // in latin1 (2 written as near forms, 3 as "?"): path".
        return {"{characters} no form in {charset}{forms}: {path}", "first on line"};
    case ProblemKind::unknownSourceRate:
        return {"Unknown frame rate of: {path}", "line", " (give --from-rate)"};
    case ProblemKind::subtitleLeftOut:
        return {"1 subtitle ends before 0:00:00 and was left out: {path}"};
    case ProblemKind::subtitlesLeftOut:
        return {"{count} subtitles end before 0:00:00 and were left out: {path}"};
    case ProblemKind::otherFormat:
        return {"Not a SubRip or MicroDVD file: {path} ({format})"};
    case ProblemKind::outputExists:
        return {"{path} exists", "line", "; give --overwrite to replace it"};
    case ProblemKind::skippedLongText:
        return {"Skipped subtitle with too long a text: {path}"};
    case ProblemKind::nothingRead:
        return {"No subtitle could be read: {path}", "{timing lines}; first on line"};
    case ProblemKind::stoppedAtEndMark:
        return {"Stopped at an end-of-file mark (0x1A), which --lenient reads past: {path}"};
    }
    return {""}; // not a kind at all
}

// How the characters without a form were written: as "?" alone, the words of old.
std::string FormsText(std::uint64_t nCount, std::uint64_t nNearForms)
{
    // No near forms at all gives the same words whatever nCount is.
    if (nNearForms == 0)
        return " and became \"?\"";
    if (nNearForms == nCount)
        return nCount == 1 ? " and was written as a near form" : " and were written as near forms";
    // Mixed case: nCount 5 and nNearForms 2 give " (2 written as near forms, 3 as "?")". It relies
    // on nNearForms not exceeding nCount, since the unsigned subtraction would wrap otherwise.
    return " (" + std::to_string(nNearForms) +
           (nNearForms == 1 ? " written as a near form, " : " written as near forms, ") +
           std::to_string(nCount - nNearForms) + " as \"?\")";
}

// Matches the exact text between the braces.
std::string FieldText(std::string_view svName, const Problem& problem)
{
    if (svName == "path")
        return problem.strPath;
    if (svName == "record")
        return std::to_string(problem.nRecord);
    if (svName == "charset")
        return problem.strCharset;
    if (svName == "characters")
        return std::to_string(problem.nCount) +
               (problem.nCount == 1 ? " character has" : " characters have");
    if (svName == "forms")
        return FormsText(problem.nCount, problem.nNearForms);
    if (svName == "count")
        return std::to_string(problem.nCount);
    if (svName == "format")
        return problem.strFormat;
    if (svName == "timing lines")
        return problem.nCount == 0 ? std::string("no timing line")
               : problem.nCount == 1
                   ? std::string("1 timing line, not readable")
                   : std::to_string(problem.nCount) + " timing lines, none readable";
    // An unknown name comes back in its braces, so it shows as written in the pattern.
    return "{" + std::string(svName) + "}";
}

/// The pattern with its fields filled in.
std::string WithFields(std::string_view svRest, const Problem& problem)
{
    std::string strSentence;
    // Each pass copies the text before the next '{', replaces the field, and drops everything up
    // to its '}'. The search then restarts on what is left.
    for (std::size_t nOpen = svRest.find('{'); nOpen != std::string_view::npos;
         nOpen = svRest.find('{'))
    {
        const std::size_t nClose = svRest.find('}', nOpen);
        // An unclosed '{' ends the filling, and the rest, brace included, is appended as it is.
        if (nClose == std::string_view::npos)
            break;
        strSentence.append(svRest.substr(0, nOpen));
        strSentence += FieldText(svRest.substr(nOpen + 1, nClose - nOpen - 1), problem);
        svRest.remove_prefix(nClose + 1);
    }
    strSentence.append(svRest);
    return strSentence;
}
} // namespace

std::string ProblemSentence(const Problem& problem)
{
    return WithFields(RowOf(problem.kind).svPattern, problem);
}

std::string ProblemLineNote(const Problem& problem)
{
    // 0 means the line is not known, so nothing follows the sentence.
    if (problem.nLine == 0)
        return {};
    return " (" + WithFields(RowOf(problem.kind).svLine, problem) + " " +
           std::to_string(problem.nLine) + ")";
}

std::string_view ProblemAdvice(ProblemKind kind)
{
    // The views point into string literals of the table, so they stay valid after the call.
    return RowOf(kind).svAdvice;
}

std::string_view ProblemRunAdvice(ProblemKind kind)
{
    return RowOf(kind).svRunAdvice;
}
