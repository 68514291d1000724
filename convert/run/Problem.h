#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// What went wrong in a conversion run; each kind is one row of the table of texts.
enum class ProblemKind
{
    invalidFrameRate,  ///< the frame-rate text gives no rate from 10 to 100
    fileNotFound,      ///< the source cannot be opened
    sourceIsOutput,    ///< the confirmed output is the source itself
    cantWrite,         ///< the output cannot be opened, written or put in place
    unconfirmedWrite,  ///< the output's new content is in place, but the disk did not confirm it
    cantRead,          ///< the source failed to read
    invalidFormat,     ///< a record's number or timing line does not read
    textTooLong,       ///< a record's text does not fit
    skippedSubtitle,   ///< lenient reading passed over a record it cannot read
    skippedTextLines,  ///< lenient reading passed over lines that begin no record
    notValid,          ///< the source is not valid in the character set it is read in
    noForm,            ///< characters the output's set has no form for became near forms or "?"
    unknownSourceRate, ///< a MicroDVD source has no rate line and no rate was given for it
    subtitleLeftOut,   ///< one subtitle ended before 0:00:00 and was not written as SubRip
    subtitlesLeftOut,  ///< several did, nCount of them
    otherFormat,       ///< the source is in a subtitle format that is not read, strFormat
    outputExists,      ///< the output beside its input exists, and replacing it was not asked for
    skippedLongText,   ///< lenient reading passed over a record whose text does not fit
    nothingRead,       ///< lenient reading read no subtitle; nCount timing lines were skipped
    stoppedAtEndMark,  ///< a 0x1A ended the input with more than blank lines behind it
};

/// One problem a run met, handed to its host as it happens; what is shown is made from it.
struct Problem
{
    ProblemKind kind = ProblemKind::invalidFrameRate;
    std::string strPath = {};     ///< the file it concerns; empty when none
    std::int64_t nRecord = 0;     ///< the number of the record it concerns, when its kind names one
    std::int64_t nLine = 0;       ///< the source line of the fault; 0 when not known
    int nSystemError = 0;         ///< the system's error number behind it; 0 when there is none
    std::string strCharset = {};  ///< the character set it concerns, as the user named it
    std::uint64_t nCount = 0;     ///< how many characters or subtitles it concerns, when it counts
    std::uint64_t nNearForms = 0; ///< of nCount characters, those written as a near form
    std::string strFormat = {};   ///< the name of the format it concerns

    bool operator==(const Problem&) const = default;
};

/// The sentence that says what went wrong, without a line end; what the command line or the window
/// adds to it is theirs to add.
std::string ProblemSentence(const Problem& problem);

/// What follows the sentence on the command line to give the source line: " (line 12)", or
/// " (first on line 88)" where the problem is about several places; empty when nLine is 0.
std::string ProblemLineNote(const Problem& problem);

/// What the command line adds at the end to say what to do next ("; give --overwrite to replace
/// it"); empty when nothing. The window's texts have their own ways.
std::string_view ProblemAdvice(ProblemKind kind);

/// A line of its own that the command line says once a run, after the first problem whose kind
/// has it; empty when none.
std::string_view ProblemRunAdvice(ProblemKind kind);
