// The one place where the exact texts of the run's problems are compared: every kind, with the
// window's line end where it has always had one.

#include "ProblemWindowText.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace
{
// One kind of problem with the exact text the window shows for it.
struct TextCase
{
    const char* szName;
    // Only the fields a kind's text uses are set; rows also set nLine and nSystemError to show
    // that these never reach the text.
    Problem problem;
    // Most texts end in a line end; "invalid_frame_rate" has none, so both forms are covered.
    std::string strWindowText;
};

// Lets gtest print a row by its name in failure messages.
std::ostream& operator<<(std::ostream& os, const TextCase& c)
{
    return os << c.szName;
}

// Parameterised over kProblemTextCases; each row runs both checks below.
class ProblemTextTest : public ::testing::TestWithParam<TextCase>
{
};

// Two functions are checked against one expected string: the window text exactly, and the sentence
// as that text without its final line end.
TEST_P(ProblemTextTest, IsTheWindowsTextOfToday)
{
    const TextCase& c = GetParam();
    // The rows pin number formatting and plural rules: nRecord at the lowest 32-bit int gives
    // "#-2147483648", 4294967297 (2^32 + 1) is printed whole, so nRecord holds more than 32 bits,
    // and nCount 1 gives "1 character has", 3 gives "3 characters have".
    EXPECT_EQ(ProblemWindowText(c.problem), c.strWindowText);
    // The sentence is the same words without the line end.
    std::string strSentence = c.strWindowText;
    // Only one trailing '\n' is removed: "Can't read file: in.srt\n" becomes "Can't read file:
    // in.srt", while "Invalid frame rate" stays as it is.
    if (strSentence.ends_with('\n'))
        strSentence.pop_back();
    // For noForm with near forms the sentence splits the count: 1234 characters with 1200 near
    // forms leaves 1234 - 1200 = 34 written as "?".
    EXPECT_EQ(ProblemSentence(c.problem), strSentence);
}

// The line and the system's error number never show in the window's text.
const TextCase kProblemTextCases[] = {
    TextCase{"invalid_frame_rate", {.kind = ProblemKind::invalidFrameRate}, "Invalid frame rate"},
    TextCase{
        "file_not_found",
        {.kind = ProblemKind::fileNotFound, .strPath = "/films/Film 1.srt", .nSystemError = ENOENT},
        "File not found: /films/Film 1.srt\n"},
    TextCase{"source_is_output",
             {.kind = ProblemKind::sourceIsOutput, .strPath = "film.srt"},
             "Can't overwrite the source file: film.srt\n"},
    TextCase{"cant_write",
             {.kind = ProblemKind::cantWrite, .strPath = "out.txt", .nSystemError = ENOSPC},
             "Can't write to file: out.txt\n"},
    TextCase{"unconfirmed_write",
             {.kind = ProblemKind::unconfirmedWrite, .strPath = "out.txt", .nSystemError = EIO},
             "New content in place, but it may not survive a power cut: out.txt\n"},
    TextCase{"cant_read",
             {.kind = ProblemKind::cantRead, .strPath = "in.srt", .nSystemError = EIO},
             "Can't read file: in.srt\n"},
    TextCase{"invalid_format",
             {.kind = ProblemKind::invalidFormat, .strPath = "in.srt", .nRecord = 12, .nLine = 40},
             "Invalid format: in.srt subtitle #12\n"},
    TextCase{"invalid_format_lowest_number",
             {.kind = ProblemKind::invalidFormat, .strPath = "a", .nRecord = -2147483647 - 1},
             "Invalid format: a subtitle #-2147483648\n"},
    TextCase{"text_too_long",
             {.kind = ProblemKind::textTooLong, .strPath = "in.srt", .nRecord = 7, .nLine = 30},
             "Text too long: in.srt subtitle #7\n"},
    TextCase{"skipped_subtitle",
             {.kind = ProblemKind::skippedSubtitle, .strPath = "in.srt", .nLine = 412},
             "Skipped unreadable subtitle: in.srt\n"},
    TextCase{"skipped_text_lines",
             {.kind = ProblemKind::skippedTextLines, .strPath = "in.srt", .nLine = 9},
             "Skipped text lines: in.srt\n"},
    TextCase{"not_valid",
             {.kind = ProblemKind::notValid,
              .strPath = "film.srt",
              .nLine = 12,
              .strCharset = "windows-1250"},
             "Not valid windows-1250: film.srt\n"},
    TextCase{"no_form_one",
             {.kind = ProblemKind::noForm,
              .strPath = "film.srt",
              .nLine = 88,
              .strCharset = "CP1251",
              .nCount = 1},
             "1 character has no form in CP1251 and became \"?\": film.srt\n"},
    TextCase{"no_form_several",
             {.kind = ProblemKind::noForm,
              .strPath = "film.srt",
              .strCharset = "windows-1250",
              .nCount = 3},
             "3 characters have no form in windows-1250 and became \"?\": film.srt\n"},
    TextCase{"near_forms_and_no_form",
             {.kind = ProblemKind::noForm,
              .strPath = "film.srt",
              .strCharset = "windows-1250",
              .nCount = 1234,
              .nNearForms = 1200},
             "1234 characters have no form in windows-1250 (1200 written as near forms, 34 as "
             "\"?\"): film.srt\n"},
    TextCase{"near_forms_alone",
             {.kind = ProblemKind::noForm,
              .strPath = "film.srt",
              .strCharset = "ISO-8859-2",
              .nCount = 1,
              .nNearForms = 1},
             "1 character has no form in ISO-8859-2 and was written as a near form: film.srt\n"},
    TextCase{"one_near_form_one_no_form",
             {.kind = ProblemKind::noForm,
              .strPath = "film.srt",
              .strCharset = "ASCII",
              .nCount = 2,
              .nNearForms = 1},
             "2 characters have no form in ASCII (1 written as a near form, 1 as \"?\"): "
             "film.srt\n"},
    TextCase{"other_format",
             {.kind = ProblemKind::otherFormat, .strPath = "f.vtt", .strFormat = "WebVTT"},
             "Not a SubRip or MicroDVD file: f.vtt (WebVTT)\n"},
    TextCase{"unknown_source_rate",
             {.kind = ProblemKind::unknownSourceRate, .strPath = "film.sub"},
             "Unknown frame rate of: film.sub\n"},
    TextCase{"subtitle_left_out",
             {.kind = ProblemKind::subtitleLeftOut, .strPath = "film.sub", .nCount = 1},
             "1 subtitle ends before 0:00:00 and was left out: film.sub\n"},
    TextCase{"subtitles_left_out",
             {.kind = ProblemKind::subtitlesLeftOut, .strPath = "film.sub", .nCount = 2},
             "2 subtitles end before 0:00:00 and were left out: film.sub\n"},
    TextCase{"skipped_long_text",
             {.kind = ProblemKind::skippedLongText, .strPath = "film.srt", .nLine = 7},
             "Skipped subtitle with too long a text: film.srt\n"},
    TextCase{"nothing_read",
             {.kind = ProblemKind::nothingRead, .strPath = "film.srt", .nLine = 1, .nCount = 17},
             "No subtitle could be read: film.srt\n"},
    TextCase{"stopped_at_end_mark",
             {.kind = ProblemKind::stoppedAtEndMark, .strPath = "film.srt", .nLine = 41},
             "Stopped at an end-of-file mark (0x1A), which --lenient reads past: film.srt\n"},
    TextCase{"invalid_format_beyond_32_bits",
             {.kind = ProblemKind::invalidFormat, .strPath = "a.sub", .nRecord = 4294967297},
             "Invalid format: a.sub subtitle #4294967297\n"},
    // A path is the system's bytes, placeholders and all.
    TextCase{"path_bytes_as_they_are",
             {.kind = ProblemKind::textTooLong, .strPath = "{record} %s \xE9.srt", .nRecord = 0},
             "Text too long: {record} %s \xE9.srt subtitle #0\n"},
    TextCase{"empty_path", {.kind = ProblemKind::cantRead}, "Can't read file: \n"}};

// CaseName names each instance after its row, e.g.
// Kinds/ProblemTextTest.IsTheWindowsTextOfToday/cant_read.
INSTANTIATE_TEST_SUITE_P(Kinds, ProblemTextTest, ::testing::ValuesIn(kProblemTextCases),
                         testfiles::CaseName());

} // namespace
