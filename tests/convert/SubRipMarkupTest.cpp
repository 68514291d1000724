/*
 * Checks that SubRipMarkupToMicroDvd turns SubRip tags and SubStation override blocks into
 * MicroDVD line codes. Each MarkupCase pairs a subtitle text with its expected result, and one
 * parameterised test compares the two; the same test runs over three tables: tag texts, override
 * blocks, and long runs of "<" or "{\" that would be slow for a pass that searches again at each
 * one. A style or colour that covers a whole line becomes a lower-case code on that line. One that
 * covers every line becomes a single upper-case code before the first line. One that covers only
 * part of a line is dropped.
 */
#include "SubRipMarkup.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// One conversion: a name for the test output, the text as read, and the text expected back.
struct MarkupCase
{
    const char* szName;
    std::string strText; // a subtitle's text as read: lines joined by "|"
    // The expected MicroDVD text, with lines still joined by "|" and codes such as "{y:i}" or
    // "{C:$...}" placed in front of the line, or of the whole text, that they cover.
    std::string strExpected;
};

// Prints only the case name, so gtest failure messages show that name rather than the raw bytes of
// the text.
std::ostream& operator<<(std::ostream& os, const MarkupCase& c)
{
    return os << c.szName;
}

// Joins nTimes copies of strPiece. The hostile cases use it to build long runs of "<font>" or "{\"
// blocks; a count of zero or less gives an empty string.
std::string Repeated(const std::string& strPiece, int nTimes)
{
    std::string strText;
    for (int i = 0; i < nTimes; ++i)
        strText += strPiece;
    return strText;
}

// An empty fixture, needed only so that TEST_P and the three instantiations below can share one
// parameter type.
class MarkupTest : public ::testing::TestWithParam<MarkupCase>
{
};

// The converter is a pure function of the text, so a single equality check covers each case.
TEST_P(MarkupTest, ConvertsTags)
{
    EXPECT_EQ(SubRipMarkupToMicroDvd(GetParam().strText), GetParam().strExpected);
}

// Styles are always listed as i, b, u, whatever order the tags open or close in. Colours come out
// as "$" followed by the hex pairs in reverse order, so "#FF8000" gives "$0080FF". Named colours
// map the same way. A colour that can't be used, such as five hex digits or a name the converter
// doesn't know ("orange"), is dropped with no code. Unknown tags, tags with a blank inside, and
// tags cut by a line end stay as text.
const MarkupCase kMarkupTextsCases[] = {
    MarkupCase{"empty", "", ""},
    MarkupCase{"no_tags", "Hello|world", "Hello|world"},
    MarkupCase{"italic_line", "<i>Hello</i>", "{y:i}Hello"},
    MarkupCase{"bold_line", "<b>Hello</b>", "{y:b}Hello"},
    MarkupCase{"underlined_line", "<u>Hello</u>", "{y:u}Hello"},
    MarkupCase{"styles_listed_i_b_u", "<u><b><i>Hi</i></b></u>", "{y:i,b,u}Hi"},
    MarkupCase{"closed_in_another_order", "<b><u>Hi</b></u>", "{y:b,u}Hi"},
    MarkupCase{"one_line_of_two", "<i>Hello</i>|world", "{y:i}Hello|world"},
    MarkupCase{"second_line_of_two", "Hello|<b>world</b>", "Hello|{y:b}world"},
    MarkupCase{"each_line_its_own", "<i>Hello</i>|<b>world</b>", "{y:i}Hello|{y:b}world"},
    MarkupCase{"every_line_alike", "<i>Hello</i>|<i>world</i>", "{Y:i}Hello|world"},
    MarkupCase{"open_across_lines", "<i>Hello|world</i>", "{Y:i}Hello|world"},
    MarkupCase{"open_across_three_lines", "<b>One|<i>two</i>|three</b>",
               "{y:b}One|{y:i,b}two|{y:b}three"},
    MarkupCase{"nested_across_lines", "<b><i>One|two</b></i>", "{Y:i,b}One|two"},
    MarkupCase{"empty_line_takes_no_code", "<i>Hello||world</i>", "{Y:i}Hello||world"},
    MarkupCase{"lone_styled_line_and_empty_line", "<i>Hello</i>|", "{y:i}Hello|"},
    MarkupCase{"part_of_line", "Hello <i>world</i>", "Hello world"},
    MarkupCase{"part_of_line_then_whole_line", "a <b>b</b>|<b>c</b>", "a b|{y:b}c"},
    MarkupCase{"style_on_part_dropped_style_on_all_kept", "<i>a <b>b</b></i>", "{y:i}a b"},
    MarkupCase{"blank_outside_the_tag", "<i>Hello</i> ", "Hello "},
    MarkupCase{"upper_case_tags", "<I>Hello</I>|<B>x</b>", "{y:i}Hello|{y:b}x"},
    MarkupCase{"unclosed_tag", "<i>Hello|world", "{Y:i}Hello|world"},
    MarkupCase{"close_without_open", "Hello</i>", "Hello"},
    MarkupCase{"same_tag_twice", "<i><i>Hi</i>|there</i>", "{Y:i}Hi|there"},
    MarkupCase{"literal_less_than", "a < b", "a < b"},
    MarkupCase{"less_than_and_greater_than", "a < b > c", "a < b > c"},
    MarkupCase{"unknown_tag_is_text", "<x>Hi</x>", "<x>Hi</x>"},
    MarkupCase{"tag_cut_by_line_end", "<i|>Hi", "<i|>Hi"},
    MarkupCase{"tag_not_ended", "Hi <b", "Hi <b"},
    MarkupCase{"tag_with_blank_is_text", "<i >Hi</ i>", "<i >Hi</ i>"},
    MarkupCase{"font_colour", "<font color=\"#FF8000\">Hi</font>", "{c:$0080FF}Hi"},
    MarkupCase{"font_colour_lower_case_hex", "<font color=\"#a0b1c2\">Hi</font>", "{c:$C2B1A0}Hi"},
    MarkupCase{"font_colour_unquoted_upper_case", "<FONT COLOR=#123456>Hi</FONT>", "{c:$563412}Hi"},
    MarkupCase{"font_colour_single_quotes_other_attributes",
               "<font face=\"Arial\" color = 'olive' size=3>Hi</font>", "{c:$008080}Hi"},
    MarkupCase{"colour_names", "<font color=\"Red\">a</font>|<font color=\"navy\">b</font>",
               "{c:$0000FF}a|{c:$800000}b"},
    MarkupCase{"colour_on_every_line", "<font color=\"lime\">a|b</font>", "{C:$00FF00}a|b"},
    MarkupCase{"colour_on_part_of_line", "a <font color=\"red\">b</font>", "a b"},
    MarkupCase{"colour_changes_within_line",
               "<font color=\"red\">a</font><font color=\"blue\">b</font>", "ab"},
    MarkupCase{"same_colour_from_two_tags",
               "<font color=\"red\">a</font><font color=\"#ff0000\">b</font>", "{c:$0000FF}ab"},
    MarkupCase{"inner_colour_wins", "<font color=\"red\"><font color=\"blue\">a</font></font>",
               "{c:$FF0000}a"},
    MarkupCase{"font_without_colour_keeps_outer",
               "<font color=\"red\"><font face=\"Arial\">a</font>b</font>", "{c:$0000FF}ab"},
    MarkupCase{"unusable_colour_dropped",
               "<font color=\"#12345\">a</font>|<font "
               "color=\"orange\">b</font>",
               "a|b"},
    MarkupCase{"style_and_colour_together", "<i><font color=\"#0000FF\">Hello|world</font></i>",
               "{Y:i}{C:$FF0000}Hello|world"},
    MarkupCase{"shared_colour_per_line_styles", "<font color=\"white\"><i>a</i>|<b>b</b></font>",
               "{C:$FFFFFF}{y:i}a|{y:b}b"},
    MarkupCase{"shared_style_per_line_colours",
               "<b><font color=\"red\">a</font>|<font color=\"blue\">b</font></b>",
               "{Y:b}{c:$0000FF}a|{c:$FF0000}b"},
    MarkupCase{"codes_already_in_text_stay", "{y:i}Hi", "{y:i}Hi"},
    MarkupCase{"bytes_beyond_ascii_stay", "<i>Caf\xE9</i>", "{y:i}Caf\xE9"}};

// The first table: SubRip tags, font colours, and text that only looks like a tag.
// testfiles::CaseName() is the name generator for each row.
INSTANTIATE_TEST_SUITE_P(Texts, MarkupTest, ::testing::ValuesIn(kMarkupTextsCases),
                         testfiles::CaseName());

// SubStation override blocks, as files made from SubStation subtitles carry them.
const MarkupCase kMarkupOverrideBlocksCases[] = {
    MarkupCase{"position_block_removed", "{\\an8}Hello", "Hello"},
    MarkupCase{"block_with_arguments_removed", "{\\pos(10,20)}Hello", "Hello"},
    MarkupCase{"italic_line", "{\\i1}Hello{\\i0}", "{y:i}Hello"},
    MarkupCase{"bold_and_underlined_lines", "{\\b1}a{\\b0}|{\\u1}b{\\u0}", "{y:b}a|{y:u}b"},
    MarkupCase{"two_styles_in_one_block", "{\\i1\\b1}Hi", "{y:i,b}Hi"},
    MarkupCase{"style_kept_other_override_dropped", "{\\an8\\i1}Hi{\\i0}", "{y:i}Hi"},
    MarkupCase{"part_of_line", "Say {\\i1}no{\\i0}", "Say no"},
    MarkupCase{"open_across_lines", "{\\i1}Hello|world", "{Y:i}Hello|world"},
    MarkupCase{"closed_on_the_first_line", "{\\u1}Hello{\\u0}|world", "{y:u}Hello|world"},
    MarkupCase{"closes_a_subrip_tag", "<i>Hello{\\i0}|world", "{y:i}Hello|world"},
    MarkupCase{"closed_by_a_subrip_tag", "{\\b1}a</b>|b", "{y:b}a|b"},
    MarkupCase{"inside_a_subrip_tag", "<i>{\\an8}Hello</i>", "{y:i}Hello"},
    MarkupCase{"opened_twice_closed_once", "{\\i1}a{\\i1}b{\\i0}c", "{y:i}abc"},
    MarkupCase{"close_without_open", "{\\i0}Hi", "Hi"},
    MarkupCase{"line_left_empty", "{\\an8}|Hi", "|Hi"},
    MarkupCase{"empty_block", "{\\}Hi", "Hi"},
    MarkupCase{"blanks_around_an_override", "{\\i1 }Hi", "{y:i}Hi"},
    MarkupCase{"other_values_and_names_dropped", "{\\b700\\bord2\\i\\iclip(0,0,9,9)}Hi", "Hi"},
    MarkupCase{"upper_case_override_dropped", "{\\I1}Hi", "Hi"},
    MarkupCase{"ends_at_first_brace", "{\\an8{\\b1}Hi}", "{y:b}Hi}"},
    MarkupCase{"unclosed_is_text", "{\\i1 Hello", "{\\i1 Hello"},
    MarkupCase{"cut_by_line_end_is_text", "{\\i1|}Hi", "{\\i1|}Hi"},
    MarkupCase{"brace_without_backslash_is_text", "{an8}Hi", "{an8}Hi"},
    MarkupCase{"backslash_alone_is_text", "a\\i1 b}", "a\\i1 b}"},
    MarkupCase{"backslash_at_the_end", "Hi{\\", "Hi{\\"},
    MarkupCase{"brace_at_the_end", "Hi{", "Hi{"}};

INSTANTIATE_TEST_SUITE_P(OverrideBlocks, MarkupTest,
                         ::testing::ValuesIn(kMarkupOverrideBlocksCases), testfiles::CaseName());

// Texts that would make a pass that searches again at every "<" or "{\" slow: the results, not the
// time, are checked here (quorvane-bench measures the time).
INSTANTIATE_TEST_SUITE_P(
    Hostile, MarkupTest,
    ::testing::Values(
        MarkupCase{"less_than_signs", std::string(1000, '<'), std::string(1000, '<')},
        MarkupCase{"less_than_signs_before_a_tag", std::string(1000, '<') + "i>Hi</i>",
                   std::string(999, '<') + "Hi"},
        MarkupCase{"less_than_signs_then_greater_than", std::string(1000, '<') + ">",
                   std::string(1000, '<') + ">"},
        MarkupCase{"less_than_signs_on_many_lines",
                   "<i>" + std::string(300, '<') + "|" + std::string(300, '<') + "</i>",
                   "{Y:i}" + std::string(300, '<') + "|" + std::string(300, '<')},
        MarkupCase{"nested_fonts_without_colour",
                   "<font color=\"red\">" + std::string(200, '<') + Repeated("<font>", 100) + "a",
                   "{c:$0000FF}" + std::string(200, '<') + "a"},
        MarkupCase{"unclosed_blocks", Repeated("{\\", 500), Repeated("{\\", 500)},
        MarkupCase{"blocks_closed_once_at_the_end", Repeated("{\\", 500) + "i1}Hi", "{y:i}Hi"},
        MarkupCase{"blocks_and_less_than_signs", Repeated("<{\\", 500) + "i1}Hi", "<Hi"}),
    testfiles::CaseName());
} // namespace
