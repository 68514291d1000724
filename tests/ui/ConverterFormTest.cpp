// The converter window's rules without a window: a view that records what the form asks of it
// and answers its choosers from a list, and settings kept in memory.

#include "ConverterForm.h"
#include "DialogInteger.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{

// Every failing integer field gives this warning; kWarned and the expected events are built from
// it.
constexpr const char* kIntegerMessage = "Please enter an integer.";

// Gives the names used in focus events; a value outside the four fields comes out as ?.
const char* FieldName(FormField eField)
{
    switch (eField)
    {
    case FormField::Offset:
        return "Offset";
    case FormField::Source:
        return "Source";
    case FormField::Stretch:
        return "Stretch";
    case FormField::FrameRate:
        return "FrameRate";
    }
    return "?";
}

// Everything the form asks, in order, as short lines: "focus Offset", "message warning:
// Please enter an integer.", "message after close warning: ...", "choose source old.srt",
// "dismiss", "end".
class CRecordingView : public CConverterView
{
public:
    // operator[] gives an empty text for a field never typed, and adds that field to the map.
    std::string FieldText(FormField eField) override { return m_fields[eField]; }
    // A UTF-16 text in m_numberTexts wins. Otherwise each byte of the narrow text becomes one
    // UTF-16 unit, so only ASCII comes across unchanged. That is why the non-ASCII cases go
    // through m_numberTexts.
    std::u16string NumberFieldText(FormField eField) override
    {
        if (const auto it = m_numberTexts.find(eField); it != m_numberTexts.end())
            return it->second;
        const std::string& strText = m_fields[eField];
        return {strText.begin(), strText.end()};
    }
    // Drops any UTF-16 override, so the text the form writes is what the next read sees.
    void SetFieldText(FormField eField, const std::string& strText) override
    {
        m_numberTexts.erase(eField);
        m_fields[eField] = strText;
    }
    void FocusField(FormField eField) override
    {
        m_events.push_back(std::string("focus ") + FieldName(eField));
    }
    // bOverWindow false marks a message told after the window closed. Icons other than Warning and
    // Information are recorded as plain. The hook runs after the event is logged, as if the box
    // were up.
    void ShowMessage(const std::string& strText, MessageIcon eIcon, bool bOverWindow) override
    {
        const char* pszIcon = eIcon == MessageIcon::Warning       ? "warning"
                              : eIcon == MessageIcon::Information ? "information"
                                                                  : "plain";
        m_events.push_back(std::string("message ") + (bOverWindow ? "" : "after close ") + pszIcon +
                           ": " + strText);
        if (m_fnOnMessage)
            m_fnOnMessage();
    }
    // The hook runs before the answer, so a test can close the form while the question is up. With
    // no answer queued, the answer is No.
    bool AskYesNo(const std::string& strText) override
    {
        m_events.push_back("question: " + strText);
        if (m_fnOnQuestion)
            m_fnOnQuestion();
        if (m_questionAnswers.empty())
            return false;
        const bool bYes = m_questionAnswers.front();
        m_questionAnswers.pop_front();
        return bYes;
    }
    std::optional<ChosenFile> ChooseFile(FileChoice eChoice, const std::string& strInitialName,
                                         const std::vector<FileType>& types,
                                         std::size_t nInitialType) override
    {
        // The initial type shows as type N only when it is not 0, so events for the first type end
        // at the name.
        m_events.push_back(
            std::string("choose ") + (eChoice == FileChoice::Source ? "source " : "output ") +
            strInitialName + (nInitialType != 0 ? " type " + std::to_string(nInitialType) : ""));
        // Kept so a test can check the list the last chooser offered.
        m_chooserTypes = types;
        if (m_fnOnChooser)
            m_fnOnChooser();
        if (m_answers.empty())
            return std::nullopt;
        std::optional<std::string> answer = m_answers.front();
        m_answers.pop_front();
        // A queued nullopt cancels just as an empty queue does, and is used up.
        if (!answer)
            return std::nullopt;
        // Every confirmed chooser ends on m_nAnswerType, whatever type it started on.
        return ChosenFile{*answer, m_nAnswerType};
    }
    void DismissModalWindows() override { m_events.push_back("dismiss"); }
    void EndDialog() override { m_events.push_back("end"); }

    /// Types the four fields as a user would.
    void Type(const std::string& strSource, const std::string& strOffset,
              const std::string& strStretch, const std::string& strFrameRate)
    {
        // Replaces all four texts and clears the UTF-16 overrides, so a per-case override must be
        // set after this call.
        m_fields = {{FormField::Source, strSource},
                    {FormField::Offset, strOffset},
                    {FormField::Stretch, strStretch},
                    {FormField::FrameRate, strFrameRate}};
        m_numberTexts.clear();
    }

    std::map<FormField, std::string> m_fields;
    /// Number-field texts that are not ASCII, typed straight as UTF-16.
    std::map<FormField, std::u16string> m_numberTexts;
    std::vector<std::string> m_events;
    std::deque<std::optional<std::string>> m_answers; ///< a chooser with none left is cancelled
    std::function<void()> m_fnOnMessage;              ///< runs while a message "is up"
    std::function<void()> m_fnOnChooser;              ///< runs while a chooser "is up"
    std::size_t m_nAnswerType = 0;                    ///< the type every chooser ends on
    std::vector<FileType> m_chooserTypes;             ///< what the last chooser offered
    std::deque<bool> m_questionAnswers;               ///< none left: No
    std::function<void()> m_fnOnQuestion;             ///< runs while a question "is up"
};

// Counts loads and saves, so the tests can check that the form loads once when made and saves once
// when closed.
class CMemorySettings : public CFormSettingsStore
{
public:
    explicit CMemorySettings(ConversionSettings stored) : m_stored(std::move(stored)) {}

    void Load(ConversionSettings& settings) override
    {
        ++m_nLoads;
        settings = m_stored;
    }
    void Save(const ConversionSettings& settings) override
    {
        ++m_nSaves;
        m_stored = settings;
    }

    ConversionSettings m_stored;
    int m_nLoads = 0;
    int m_nSaves = 0;
};

// The values the cases compare against. A field that fails, or is not read back, leaves its member
// at old.srt, 4, 7 or 24. The output member stays Out.txt unless an output chooser confirms.
ConversionSettings StoredSettings()
{
    ConversionSettings settings;
    settings.m_strSource = "old.srt";
    settings.m_strOutput = "Out.txt";
    settings.m_nOffset = 4;
    settings.m_nTimeScale = 7;
    settings.m_strFrameRate = "24";
    return settings;
}

// A form over the recording view, its settings loaded as the window's start loads them.
struct FormFixture
{
    // Members are made in declaration order, so the view and store exist before the form that
    // refers to them. LoadFields in the body fills the view as the window's start would, and the
    // Close tests expect m_nLoads to be 1 from it.
    explicit FormFixture(ConversionSettings stored = StoredSettings()) : store(std::move(stored))
    {
        form.LoadFields();
    }

    CRecordingView view;
    CMemorySettings store;
    CConverterForm form{view, store};
};

// Checks only the four members the fields feed, not the output or its type.
void ExpectSettings(const ConversionSettings& settings, const std::string& strSource,
                    std::int32_t nOffset, std::int32_t nTimeScale, const std::string& strFrameRate)
{
    EXPECT_EQ(settings.m_strSource, strSource);
    EXPECT_EQ(settings.m_nOffset, nOffset);
    EXPECT_EQ(settings.m_nTimeScale, nTimeScale);
    EXPECT_EQ(settings.m_strFrameRate, strFrameRate);
}

// ---------------------------------------------------------------------------------------------
// The integer rule, on its own and applied to the offset field, which comes before the source.

struct IntegerCase
{
    const char* szName;
    std::u16string text;
    bool bValid;
    std::int32_t nValue;
};

// The table expects out-of-range integers to clamp to these limits rather than fail.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Valid texts allow blanks around, one sign and leading zeros; 0 and 00 pass, but -0 and +0 fail.
// Only the first 31 characters count: 5, then 30 blanks, then x reads 5, and ten thousand zeros
// then 7 reads 0. Values beyond 32 bits clamp, so 4294967295 gives kMax and -2147483649 gives
// kMin. Non-ASCII digits, a no-break space and a zero character all fail.
const IntegerCase kIntegerCases[] = {
    {"blanks_around_minus_15", u" \t -15 \t ", true, -15},
    {"plus_7", u"+7", true, 7},
    {"leading_zeros", u"007", true, 7},
    {"zero", u"0", true, 0},
    {"two_zeros", u"00", true, 0},
    {"beyond_32_bits", u"99999999999", true, kMax},
    {"beyond_32_bits_negative", u"-99999999999", true, kMin},
    {"thirty_one_nines", std::u16string(31, u'9'), true, kMax},
    {"lowest_32_bit_value", u"-2147483648", true, kMin},
    {"just_below_the_lowest", u"-2147483649", true, kMin},
    {"largest_unsigned_32_bit", u"4294967295", true, kMax},
    {"only_31_characters_count", u"5" + std::u16string(30, u' ') + u"x", true, 5},
    {"ten_thousand_nines", std::u16string(10000, u'9'), true, kMax},
    {"minus_ten_thousand_nines", u"-" + std::u16string(10000, u'9'), true, kMin},
    {"ten_thousand_zeros_then_7", std::u16string(10000, u'0') + u"7", true, 0},
    {"empty", u"", false, 0},
    {"minus_zero", u"-0", false, 0},
    {"plus_zero", u"+0", false, 0},
    {"sign_alone", u"-", false, 0},
    {"decimal_point", u"1.5", false, 0},
    {"two_numbers", u"12 34", false, 0},
    {"digits_then_letters", u"12abc", false, 0},
    {"letters", u"abc", false, 0},
    {"hexadecimal", u"0x10", false, 0},
    {"blank_between_sign_and_digits", u"- 5", false, 0},
    {"fullwidth_digits", u"\uFF11\uFF12", false, 0},
    {"arabic_indic_digits", u"\u0661\u0662", false, 0},
    {"superscript_two", u"\u00B2", false, 0},
    {"zero_character_inside",
     std::u16string(u"1\0"
                    u"2",
                    3),
     false, 0},
    {"no_break_space_behind", u"12\u00A0", false, 0},
    {"half_a_surrogate_pair", std::u16string(1, char16_t{0xD83D}) + u"5", false, 0},
    {"sign_then_ten_thousand_blanks", u"-" + std::u16string(10000, u' '), false, 0},
};

class IntegerRule : public ::testing::TestWithParam<IntegerCase>
{
};

TEST_P(IntegerRule, OnItsOwnAndInTheOffsetField)
{
    const IntegerCase& c = GetParam();
    // The parser on its own first, then the same text through the form's offset field.
    const std::optional<std::int32_t> nParsed = ParseDialogInteger(c.text);
    ASSERT_EQ(nParsed.has_value(), c.bValid);
    if (c.bValid)
    {
        EXPECT_EQ(*nParsed, c.nValue);
    }

    FormFixture fixture;
    // The offset's narrow text is empty; the UTF-16 override below is what the form reads.
    fixture.view.Type("new.srt", "", "7", "24");
    fixture.view.m_numberTexts[FormField::Offset] = c.text;
    // ReadFields is expected to return whether every field read.
    EXPECT_EQ(fixture.form.ReadFields(), c.bValid);
    if (c.bValid)
    {
        ExpectSettings(fixture.form.Settings(), "new.srt", c.nValue, 7, "24");
        // A valid read shows no message and moves no focus.
        EXPECT_TRUE(fixture.view.m_events.empty());
        return;
    }
    // The failing member and every later one keep their values.
    ExpectSettings(fixture.form.Settings(), "old.srt", 4, 7, "24");
    // One warning, then the focus on the offset, in that order.
    EXPECT_EQ(fixture.view.m_events,
              (std::vector<std::string>{std::string("message warning: ") + kIntegerMessage,
                                        "focus Offset"}));
}

// testfiles::CaseName names each case after its szName.
INSTANTIATE_TEST_SUITE_P(Texts, IntegerRule, ::testing::ValuesIn(kIntegerCases),
                         testfiles::CaseName());

// ---------------------------------------------------------------------------------------------
// Reading the four fields back in their order: offset, source, stretch, frame rate.

struct ReadCase
{
    const char* szName;
    const char* pszOffset;
    const char* pszStretch;
    bool bRead;
    std::int32_t nOffset;
    const char* pszSource;
    std::int32_t nTimeScale;
    const char* pszFrameRate;
    const char* pszFocused; ///< the field that failed, else null
};

// Stored: old.srt, offset 4, stretch 7, rate 24; typed: new.srt and rate 30 around the numbers.
const ReadCase kReadCases[] = {
    {"both_valid", "-5", "12", true, -5, "new.srt", 12, "30", nullptr},
    {"offset_fails_nothing_read", "abc", "12", false, 4, "old.srt", 7, "24", "focus Offset"},
    {"stretch_fails_after_offset_and_source", "-5", "ten", false, -5, "new.srt", 7, "24",
     "focus Stretch"},
    {"both_fail_one_message", "1.5", "ten", false, 4, "old.srt", 7, "24", "focus Offset"},
};

class ReadFields : public ::testing::TestWithParam<ReadCase>
{
};

// The order offset, source, stretch, rate decides what changes. A failing stretch leaves offset -5
// and source new.srt read, while stretch and rate keep 7 and 24. With both numbers failing, only
// the offset is warned and focused.
TEST_P(ReadFields, StopsAtTheFirstFailingField)
{
    const ReadCase& c = GetParam();
    FormFixture fixture;
    fixture.view.Type("new.srt", c.pszOffset, c.pszStretch, "30");
    EXPECT_EQ(fixture.form.ReadFields(), c.bRead);
    ExpectSettings(fixture.form.Settings(), c.pszSource, c.nOffset, c.nTimeScale, c.pszFrameRate);
    // Without a failing field, no event at all is expected.
    std::vector<std::string> expected;
    if (c.pszFocused != nullptr)
        expected = {std::string("message warning: ") + kIntegerMessage, c.pszFocused};
    EXPECT_EQ(fixture.view.m_events, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadFields, ::testing::ValuesIn(kReadCases), testfiles::CaseName());

// ---------------------------------------------------------------------------------------------
// Loading the fields: integers in plain decimal, the frame rate as the first preset that begins
// with it.

struct LoadCase
{
    const char* szName;
    std::int32_t nTimeScale;
    const char* pszStoredRate;
    const char* pszShownStretch;
    const char* pszShownRate;
};

// The table expects the first preset that begins with the stored rate, ignoring case: 2 and 23
// both show 23.976 (NTSC), and 29 shows 29.97 (NTSC). A rate that no preset begins with, one with
// a leading blank, 23.98, and the empty rate show as stored. The stretch shows in plain decimal,
// kMin included.
const LoadCase kLoadCases[] = {
    {"preset_by_number", -15, "25", "-15", "25 (PAL)"},
    {"first_of_several_presets", 60000, "2", "60000", "23.976 (NTSC)"},
    {"preset_by_longer_prefix", kMin, "23", "-2147483648", "23.976 (NTSC)"},
    {"preset_by_prefix_of_decimals", 0, "29", "0", "29.97 (NTSC)"},
    {"preset_without_name", 0, "3", "0", "30"},
    {"case_ignored", 0, "25 (pal)", "0", "25 (PAL)"},
    {"leading_blank_stays", 0, " 25", "0", " 25"},
    {"no_preset_stays", 0, "50", "0", "50"},
    {"decimals_stay", 0, "23.98", "0", "23.98"},
    {"empty_stays", 0, "", "0", ""},
};

class LoadFields : public ::testing::TestWithParam<LoadCase>
{
};

TEST_P(LoadFields, ShowTheStoredValues)
{
    const LoadCase& c = GetParam();
    ConversionSettings stored = StoredSettings();
    stored.m_nTimeScale = c.nTimeScale;
    stored.m_strFrameRate = c.pszStoredRate;
    FormFixture fixture(stored);
    // The stretch and rate come from the case; source and offset come from StoredSettings.
    EXPECT_EQ(fixture.view.m_fields[FormField::Stretch], c.pszShownStretch);
    EXPECT_EQ(fixture.view.m_fields[FormField::FrameRate], c.pszShownRate);
    EXPECT_EQ(fixture.view.m_fields[FormField::Source], "old.srt");
    EXPECT_EQ(fixture.view.m_fields[FormField::Offset], "4");
    // What the box shows is what the next read-back stores.
    ASSERT_TRUE(fixture.form.ReadFields());
    EXPECT_EQ(fixture.form.Settings().m_strFrameRate, c.pszShownRate);
    EXPECT_EQ(fixture.form.Settings().m_nTimeScale, c.nTimeScale);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadFields, ::testing::ValuesIn(kLoadCases), testfiles::CaseName());

// ---------------------------------------------------------------------------------------------
// Browse: the fields read back first, a chosen file refilling every field from the members.

struct BrowseCase
{
    const char* szName;
    const char* pszOffset;
    const char* pszStretch;
    const char* pszAnswer; ///< null: the chooser is cancelled
    std::vector<std::string> events;
    const char* pszShownOffset;
    const char* pszShownStretch;
    const char* pszShownRate;
};

// The warning event a failing integer field gives, as the view records it.
const std::string kWarned = std::string("message warning: ") + kIntegerMessage;

// Typed: typed.srt, rate 29, with the numbers of the row; stored: old.srt, 4, 7, 24.
const BrowseCase kBrowseCases[] = {
    {"confirmed",
     "12",
     "-3",
     "/films/chosen.srt",
     {"choose source typed.srt"},
     "12",
     "-3",
     "29.97 (NTSC)"},
    {"cancelled_every_field_keeps_its_text",
     "12",
     "-3",
     nullptr,
     {"choose source typed.srt"},
     "12",
     "-3",
     "29"},
    // The offset comes before the source: neither is read back.
    {"invalid_offset_confirmed",
     "1.5",
     "-3",
     "/films/chosen.srt",
     {kWarned, "focus Offset", "choose source old.srt"},
     "4",
     "7",
     "24"},
    {"invalid_offset_cancelled",
     "1.5",
     "-3",
     nullptr,
     {kWarned, "focus Offset", "choose source old.srt"},
     "1.5",
     "-3",
     "29"},
    // The stretch comes after the offset and the source: those two are read back.
    {"invalid_stretch_confirmed",
     "12",
     "abc",
     "/films/chosen.srt",
     {kWarned, "focus Stretch", "choose source typed.srt"},
     "12",
     "7",
     "24"},
};

class Browse : public ::testing::TestWithParam<BrowseCase>
{
};

TEST_P(Browse, ChoosesTheSource)
{
    const BrowseCase& c = GetParam();
    FormFixture fixture;
    // The typed texts differ from StoredSettings, so the refilled fields show which members were
    // read back. In confirmed, the typed 29 is read back and refilled as 29.97 (NTSC), the first
    // preset beginning with it. A failing offset reads nothing back, so the chooser starts from
    // old.srt and a confirmed file shows 4, 7 and 24. A cancelled chooser leaves every typed text.
    fixture.view.Type("typed.srt", c.pszOffset, c.pszStretch, "29");
    if (c.pszAnswer != nullptr)
        fixture.view.m_answers.emplace_back(c.pszAnswer);

    fixture.form.OnBrowse();

    EXPECT_EQ(fixture.view.m_events, c.events);
    // The source field shows the confirmed file, else the typed text.
    const std::string strSource = c.pszAnswer != nullptr ? c.pszAnswer : "typed.srt";
    EXPECT_EQ(fixture.view.m_fields[FormField::Source], strSource);
    EXPECT_EQ(fixture.view.m_fields[FormField::Offset], c.pszShownOffset);
    EXPECT_EQ(fixture.view.m_fields[FormField::Stretch], c.pszShownStretch);
    EXPECT_EQ(fixture.view.m_fields[FormField::FrameRate], c.pszShownRate);
    if (c.pszAnswer != nullptr)
    {
        // A confirmed file is also stored in the source member at once.
        EXPECT_EQ(fixture.form.Settings().m_strSource, c.pszAnswer);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Browse, ::testing::ValuesIn(kBrowseCases), testfiles::CaseName());

// ---------------------------------------------------------------------------------------------
// Save: no run after a failed field; the run asks for its output and tells its problems.

struct SaveCase
{
    const char* szName;
    const char* pszSource; ///< a name in the fixtures' folder, or one in the test's own
    const char* pszOffset;
    const char* pszStretch;
    const char* pszFrameRate;
    const char* pszAnswer;           ///< what the output chooser confirms in <dir>, null: cancel
    std::vector<std::string> events; ///< "<dir>" stands for the test's folder
    const char* pszOutput;           ///< the output's bytes, null: no output file
};

// At rate 25, an offset of 10 moves each frame number by 25, so {25}{87} becomes {50}{112}. A
// missing source and a rejected rate are told before any chooser; a missing output folder is told
// after it.
const SaveCase kSaveCases[] = {
    {"two_records",
     "two_records.srt",
     "0",
     "0",
     "25 (PAL)",
     "out.txt",
     {"choose output Out.txt"},
     "{25}{87}Hello|world\r\n{1500}{1551}Bye\r\n"},
    {"offset_of_a_second_typed_rate",
     "two_records.srt",
     "10",
     "0",
     "25",
     "out.txt",
     {"choose output Out.txt"},
     "{50}{112}Hello|world\r\n{1525}{1576}Bye\r\n"},
    {"decimal_comma_in_the_rate",
     "two_records.srt",
     "0",
     "0",
     "23,976",
     "out.txt",
     {"choose output Out.txt"},
     "{23}{83}Hello|world\r\n{1438}{1487}Bye\r\n"},
    {"prompt_cancelled",
     "two_records.srt",
     "0",
     "0",
     "25 (PAL)",
     nullptr,
     {"choose output Out.txt"},
     nullptr},
    {"missing_source",
     "<dir>/missing.srt",
     "0",
     "0",
     "25 (PAL)",
     "out.txt",
     {"message plain: File not found: <dir>/missing.srt\n"},
     nullptr},
    {"invalid_rate",
     "two_records.srt",
     "0",
     "0",
     "9",
     "out.txt",
     {"message plain: Invalid frame rate"},
     nullptr},
    {"output_folder_missing",
     "two_records.srt",
     "0",
     "0",
     "25 (PAL)",
     "no/out.txt",
     {"choose output Out.txt", "message plain: Can't write to file: <dir>/no/out.txt\n"},
     nullptr},
    // A failing field stops Save before the chooser, the rate typed after it included.
    {"invalid_offset_no_run",
     "two_records.srt",
     "abc",
     "0",
     "30",
     "out.txt",
     {kWarned, "focus Offset"},
     nullptr},
    {"invalid_stretch_no_run",
     "two_records.srt",
     "0",
     "1.5",
     "30",
     "out.txt",
     {kWarned, "focus Stretch"},
     nullptr},
};

class Save : public ::testing::TestWithParam<SaveCase>
{
};

// Replaces every <dir>. The search resumes past the inserted folder, so a folder path that itself
// holds <dir> is not expanded again.
std::string Expand(std::string strText, const std::string& strDir)
{
    for (std::size_t nAt = strText.find("<dir>"); nAt != std::string::npos;
         nAt = strText.find("<dir>", nAt + strDir.size()))
    {
        strText.replace(nAt, 5, strDir);
    }
    return strText;
}

TEST_P(Save, RunsUnlessAFieldFailed)
{
    const SaveCase& c = GetParam();
    testfiles::CTempDir dir;
    const std::string strDir = dir.Path().string();
    // A source beginning with <dir> lies in the test's folder; any other is a fixture of the ui
    // area.
    const std::string strSource = std::string(c.pszSource).starts_with("<dir>")
                                      ? Expand(c.pszSource, strDir)
                                      : testfiles::Fixture("ui", c.pszSource).string();
    // Computed even when the chooser is cancelled, so the test can check that out.txt was not
    // made.
    const std::string strOutput =
        (dir / (c.pszAnswer != nullptr ? c.pszAnswer : "out.txt")).string();
    FormFixture fixture;
    fixture.view.Type(strSource, c.pszOffset, c.pszStretch, c.pszFrameRate);
    // With no answer queued, the output chooser is cancelled.
    if (c.pszAnswer != nullptr)
        fixture.view.m_answers.emplace_back(strOutput);

    fixture.form.OnSave();

    std::vector<std::string> expected;
    for (const std::string& strEvent : c.events)
        expected.push_back(Expand(strEvent, strDir));
    EXPECT_EQ(fixture.view.m_events, expected);
    EXPECT_EQ(std::filesystem::exists(strOutput), c.pszOutput != nullptr);
    if (c.pszOutput != nullptr)
    {
        EXPECT_EQ(testfiles::ReadBytes(strOutput), c.pszOutput);
    }
    // The output member takes the chosen path only when the events begin with the chooser and it
    // was confirmed; otherwise it stays Out.txt.
    const bool bPrompted = !c.events.empty() && c.events.front().starts_with("choose");
    EXPECT_EQ(fixture.form.Settings().m_strOutput,
              bPrompted && c.pszAnswer != nullptr ? strOutput : std::string("Out.txt"));
    // A run changes no field and saves no settings.
    EXPECT_EQ(fixture.view.m_fields[FormField::Offset], c.pszOffset);
    EXPECT_EQ(fixture.store.m_nSaves, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Save, ::testing::ValuesIn(kSaveCases), testfiles::CaseName());

// ---------------------------------------------------------------------------------------------
// The Save chooser's types: each writes its own bytes from a UTF-8 source with tags; the type
// confirmed is kept with the settings. Expected bytes from the code pages' tables.

struct TypeCase
{
    const char* szName;
    std::size_t nType;
    std::string strText;     ///< the source's one subtitle line
    std::string strExpected; ///< the output's one subtitle line
    const char* pszKey;
    const char* szSourceStart = ""; ///< what the source begins with: a byte-order mark, or nothing
};

// A tagged line used by several cases; the expected bytes of each type stand as the table gives
// them.
const std::string kTagged = "<i>Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87</i>";

// nType is the chooser's type position from 0 to 10, and pszKey the name stored for it. The table
// expects the <i>, <b> and <u> tags to become {y:i}, {y:b} and {y:u} in the MicroDVD types, and to
// stay unchanged in Text Files (0) and All files (10).
const TypeCase kTypeCases[] = {
    {"text_files_as_ever", 0, kTagged, kTagged, "Text"},
    // MicroDVD carries no byte-order mark, whatever the source had.
    {"text_files_from_marked_source", 0, kTagged, kTagged, "Text", "\xEF\xBB\xBF"},
    {"windows_1250", 1, kTagged, "{y:i}Za\xBF\xF3\xB3\xE6", "windows-1250"},
    {"windows_1251", 2, "<b>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82</b>",
     "{y:b}\xCF\xF0\xE8\xE2\xE5\xF2", "windows-1251"},
    {"windows_1252", 3, "<u>caf\xC3\xA9 \xE2\x82\xAC</u>", "{y:u}caf\xE9 \x80", "windows-1252"},
    {"windows_1253", 4, "\xCE\x93\xCE\xB5\xCE\xB9\xCE\xAC", "\xC3\xE5\xE9\xDC", "windows-1253"},
    {"windows_1254", 5, "\xC4\x9F\xC4\xB1\xC5\x9F", "\xF0\xFD\xFE", "windows-1254"},
    {"windows_1255", 6, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xF9\xEC\xE5\xED", "windows-1255"},
    {"windows_1256", 7, "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", "\xD3\xE1\xC7\xE3", "windows-1256"},
    {"windows_1257", 8, "<i>\xC4\x85\xC4\x8D\xC4\x97</i>", "{y:i}\xE0\xE8\xEB", "windows-1257"},
    {"utf8_without_mark", 9, kTagged, "{y:i}Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", "UTF-8"},
    // A source not valid as UTF-8: the code page's own set, windows-1252 for UTF-8.
    {"windows_1250_source", 1, "<i>Za\xBF\xF3\xB3\xE6</i>", "{y:i}Za\xBF\xF3\xB3\xE6",
     "windows-1250"},
    {"utf8_from_windows_1252_source", 9, "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC", "UTF-8"},
    {"all_files_as_text_files", 10, kTagged, kTagged, "All"},
};

class Types : public ::testing::TestWithParam<TypeCase>
{
};

TEST_P(Types, WriteTheirSetAndCodes)
{
    const TypeCase& c = GetParam();
    testfiles::CTempDir dir;
    const std::string strSource = (dir / "film.srt").string();
    // One SubRip record from 1 to 2 seconds, so at rate 25 every type writes {25}{50} before its
    // line.
    testfiles::WriteBytes(strSource, c.szSourceStart +
                                         std::string("1\n00:00:01,000 --> 00:00:02,000\n") +
                                         c.strText + "\n");
    FormFixture fixture;
    fixture.view.Type(strSource, "0", "0", "25");
    fixture.view.m_answers.emplace_back((dir / "out.sub").string());
    // The chooser confirms on the case's type.
    fixture.view.m_nAnswerType = c.nType;

    fixture.form.OnSave();

    EXPECT_EQ(fixture.view.m_events, std::vector<std::string>{"choose output Out.txt"});
    EXPECT_EQ(testfiles::ReadBytes(dir / "out.sub"), "{25}{50}" + c.strExpected + "\r\n");
    EXPECT_EQ(fixture.form.Settings().m_strOutputType, c.pszKey);
    // The next Save offers the type kept.
    fixture.view.m_events.clear();
    fixture.form.OnSave();
    // The second chooser starts from the path just confirmed, with the type suffix only for a type
    // other than 0.
    EXPECT_EQ(fixture.view.m_events,
              std::vector<std::string>{"choose output " + (dir / "out.sub").string() +
                                       (c.nType != 0 ? " type " + std::to_string(c.nType) : "")});
}

INSTANTIATE_TEST_SUITE_P(Cases, Types, ::testing::ValuesIn(kTypeCases), testfiles::CaseName());

TEST(Types, TheChooserShowsThemWithTheirSuffixes)
{
    FormFixture fixture;
    fixture.view.Type(testfiles::Fixture("ui", "two_records.srt").string(), "0", "0", "25");
    fixture.form.OnSave();
    // Save offers 11 types and Browse 4, each name carrying its suffixes.
    ASSERT_EQ(fixture.view.m_chooserTypes.size(), 11U);
    EXPECT_EQ(fixture.view.m_chooserTypes[0].svName, "Text Files (*.txt)");
    EXPECT_EQ(fixture.view.m_chooserTypes[1].svName,
              "MicroDVD for players, Central European windows-1250 (*.sub)");
    EXPECT_EQ(fixture.view.m_chooserTypes[1].svSuffix, "sub");
    EXPECT_EQ(fixture.view.m_chooserTypes[9].svName, "MicroDVD, UTF-8 (*.txt)");
    EXPECT_EQ(fixture.view.m_chooserTypes[10].svName, "All files (*.*)");
    fixture.view.m_events.clear();
    fixture.form.OnBrowse();
    ASSERT_EQ(fixture.view.m_chooserTypes.size(), 4U);
    EXPECT_EQ(fixture.view.m_chooserTypes[1].svName, "MicroDVD Files (*.sub;*.txt)");
}

struct KeptTypeCase
{
    const char* szName;
    const char* pszStored;
    const char* pszLoaded;
    const char* pszOffered; ///< the chooser's event
};

// Only exact keys are kept. An unknown key, one in other case and the empty key all load as Text,
// which is offered as type 0 with no suffix.
const KeptTypeCase kKeptTypeCases[] = {
    {"baltic", "windows-1257", "windows-1257", "choose output Out.txt type 8"},
    {"utf8", "UTF-8", "UTF-8", "choose output Out.txt type 9"},
    {"unknown_is_the_first", "windows-1250x", "Text", "choose output Out.txt"},
    {"other_case_is_unknown", "WINDOWS-1250", "Text", "choose output Out.txt"},
    {"empty_is_the_first", "", "Text", "choose output Out.txt"},
};

class KeptType : public ::testing::TestWithParam<KeptTypeCase>
{
};

TEST_P(KeptType, IsReadLeniently)
{
    const KeptTypeCase& c = GetParam();
    ConversionSettings stored = StoredSettings();
    stored.m_strOutputType = c.pszStored;
    FormFixture fixture(stored);
    EXPECT_EQ(fixture.form.Settings().m_strOutputType, c.pszLoaded);
    fixture.view.Type(testfiles::Fixture("ui", "two_records.srt").string(), "0", "0", "25");
    fixture.form.OnSave();
    EXPECT_EQ(fixture.view.m_events, std::vector<std::string>{c.pszOffered});
    // Closing saves the key as loaded, so the fallback replaces the stored text.
    fixture.form.OnClose();
    EXPECT_EQ(fixture.store.m_stored.m_strOutputType, c.pszLoaded);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptType, ::testing::ValuesIn(kKeptTypeCases),
                         testfiles::CaseName());

// ---------------------------------------------------------------------------------------------
// A record that does not read: the message asks whether to convert again, skipping it.

constexpr const char* kOfferSource = "1\n00:00:01,000 --> 00:00:02,000\nA\n\n"
                                     "2\nnot a time\nB\n\n"
                                     "3\n00:00:05,000 --> 00:00:06,000\nC\n";

struct OfferCase
{
    const char* szName;
    std::deque<bool> answers;
    bool bCloseDuringQuestion;
    std::vector<std::string> events; ///< after the chooser; "<src>" stands for the source
    const char* pszOutput;
    std::string strSource = kOfferSource;
};

// At rate 25, A at 1 to 2 seconds gives {25}{50} and C at 5 to 6 seconds gives {125}{150}. Yes
// runs again, skipping the bad record. No, or a close while the question is up, leaves the output
// the first run wrote. Where no timing line reads, the expected output file is empty.
const OfferCase kOfferCases[] = {
    {"yes_converts_the_rest",
     {true},
     false,
     {"question: Invalid format: <src> subtitle #2\n\nSkip what does not read and convert the "
      "rest?",
      "message plain: Skipped unreadable subtitle: <src> (line 5)\n"},
     "{25}{50}A\r\n{125}{150}C\r\n"},
    {"no_keeps_the_first_output",
     {false},
     false,
     {"question: Invalid format: <src> subtitle #2\n\nSkip what does not read and convert the "
      "rest?"},
     "{25}{50}A\r\n"},
    {"closed_during_the_question",
     {true},
     true,
     {"question: Invalid format: <src> subtitle #2\n\nSkip what does not read and convert the "
      "rest?",
      "dismiss", "end"},
     "{25}{50}A\r\n"},
    // Where nothing reads even so, that is said once; the first run's output stays.
    {"yes_but_nothing_reads",
     {true},
     false,
     {"question: Invalid format: <src> subtitle #1\n\nSkip what does not read and convert the "
      "rest?",
      "message plain: No subtitle could be read: <src> (2 timing lines, none readable; first on "
      "line 1)\n"},
     "",
     "1\n00.00.01,000 --> 00.00.02,000\nA\n\n2\n00.00.03,000 --> 00.00.04,000\nB\n"},
    // Cues that players split read without a question: no blank line before the next, or one of
    // blanks.
    {"cue_boundaries_need_no_question",
     {},
     false,
     {},
     "{25}{50}A\r\n{75}{100}B\r\n{125}{150}C\r\n",
     "1\n00:00:01,000 --> 00:00:02,000\nA\n2\n00:00:03,000 --> 00:00:04,000\nB\n \t\n"
     "3\n00:00:05,000 --> 00:00:06,000\nC\n"},
    // The window keeps its texts: a 0x1A ends the source without a word.
    {"end_mark_says_nothing",
     {},
     false,
     {},
     "{25}{50}A\r\n",
     "1\n00:00:01,000 --> 00:00:02,000\nA\n\n\x1A"
     "2\n00:00:03,000 --> 00:00:04,000\nB\n"},
};

class Offer : public ::testing::TestWithParam<OfferCase>
{
};

TEST_P(Offer, SkipsOnlyWhenAccepted)
{
    const OfferCase& c = GetParam();
    testfiles::CTempDir dir;
    const std::string strSource = (dir / "bad.srt").string();
    testfiles::WriteBytes(strSource, c.strSource);
    FormFixture fixture;
    fixture.view.Type(strSource, "0", "0", "25");
    fixture.view.m_answers.emplace_back((dir / "out.txt").string());
    // Each answer serves one question; No once none is left.
    fixture.view.m_questionAnswers = c.answers;
    // The hook closes the form while the question is up, so dismiss and end follow and no second
    // run comes, even on Yes.
    if (c.bCloseDuringQuestion)
        fixture.view.m_fnOnQuestion = [&fixture] { fixture.form.CloseFromOutside(); };

    fixture.form.OnSave();

    // The output chooser comes first in every case, with the question and messages after it.
    std::vector<std::string> expected{"choose output Out.txt"};
    for (const std::string& strEvent : c.events)
    {
        std::string strText = strEvent;
        // Replaces every <src> with the source path.
        for (std::size_t nAt = strText.find("<src>"); nAt != std::string::npos;
             nAt = strText.find("<src>"))
            strText.replace(nAt, 5, strSource);
        expected.push_back(strText);
    }
    EXPECT_EQ(fixture.view.m_events, expected);
    EXPECT_EQ(testfiles::ReadBytes(dir / "out.txt"), c.pszOutput);
}

INSTANTIATE_TEST_SUITE_P(Cases, Offer, ::testing::ValuesIn(kOfferCases), testfiles::CaseName());

// ---------------------------------------------------------------------------------------------
// MicroDVD sources: re-timed from their rate line to the Framerate box's; without one, nothing
// is asked or written.

TEST(MicroDvdSource, IsRetimedByItsRateLine)
{
    testfiles::CTempDir dir;
    const std::string strSource = (dir / "film.sub").string();
    // The rate line {1}{1}25 gives the source's rate. Typed 50 doubles every frame: {25}{50}
    // becomes {50}{100}, and {75}{100} becomes {150}{200}.
    testfiles::WriteBytes(strSource, "{1}{1}25\r\n{25}{50}A|B\r\n{75}{100}C\r\n");
    FormFixture fixture;
    fixture.view.Type(strSource, "0", "0", "50");
    fixture.view.m_answers.emplace_back((dir / "out.txt").string());
    fixture.form.OnSave();
    EXPECT_EQ(fixture.view.m_events, std::vector<std::string>{"choose output Out.txt"});
    EXPECT_EQ(testfiles::ReadBytes(dir / "out.txt"), "{50}{100}A|B\r\n{150}{200}C\r\n");
}

TEST(MicroDvdSource, WithoutItsRateLineIsToldBeforeTheChooser)
{
    testfiles::CTempDir dir;
    const std::string strSource = (dir / "film.sub").string();
    // With no rate line, the message comes before any chooser, so the queued answer is never used
    // and no output is made.
    testfiles::WriteBytes(strSource, "{25}{50}A\r\n");
    FormFixture fixture;
    fixture.view.Type(strSource, "0", "0", "25");
    fixture.view.m_answers.emplace_back((dir / "out.txt").string());
    fixture.form.OnSave();
    EXPECT_EQ(
        fixture.view.m_events,
        std::vector<std::string>{"message plain: Unknown frame rate of: " + strSource + "\n"});
    EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
}

// ---------------------------------------------------------------------------------------------
// What a drop changes: a source lands in its field with the focus, a rate in the box.

struct DropCase
{
    const char* szName;
    std::optional<std::string> strSource;
    std::optional<std::string> strFrameRate;
    std::vector<std::string> events;
    const char* pszShownSource;
    const char* pszShownRate;
};

// A drop changes only the fields it carries. A source also takes the focus, a rate alone moves
// none, and an empty drop changes nothing.
const DropCase kDropCases[] = {
    {"subrip_file", "/films/new.srt", std::nullopt, {"focus Source"}, "/films/new.srt", "24"},
    {"video_rate", std::nullopt, "25 (PAL)", {}, "old.srt", "25 (PAL)"},
    {"both", "/films/new.srt", "29.97 (NTSC)", {"focus Source"}, "/films/new.srt", "29.97 (NTSC)"},
    {"nothing", std::nullopt, std::nullopt, {}, "old.srt", "24"},
};

class Drop : public ::testing::TestWithParam<DropCase>
{
};

TEST_P(Drop, ChangesTheFieldsNotTheMembers)
{
    const DropCase& c = GetParam();
    FormFixture fixture;
    fixture.form.OnDropChanges(c.strSource, c.strFrameRate);
    EXPECT_EQ(fixture.view.m_events, c.events);
    EXPECT_EQ(fixture.view.m_fields[FormField::Source], c.pszShownSource);
    EXPECT_EQ(fixture.view.m_fields[FormField::FrameRate], c.pszShownRate);
    // Like typing: the members follow at the next read-back.
    EXPECT_EQ(fixture.form.Settings().m_strSource, "old.srt");
    ASSERT_TRUE(fixture.form.ReadFields());
    // Offset and stretch were not dropped, so the stored 4 and 7 read back.
    ExpectSettings(fixture.form.Settings(), c.pszShownSource, 4, 7, c.pszShownRate);
}

INSTANTIATE_TEST_SUITE_P(Cases, Drop, ::testing::ValuesIn(kDropCases), testfiles::CaseName());

TEST(Drop, AfterCloseChangesNothing)
{
    FormFixture fixture;
    // Events of the close itself are cleared, so only the drop's would show.
    fixture.form.OnClose();
    fixture.view.m_events.clear();
    fixture.form.OnDropChanges("/films/new.srt", "30");
    EXPECT_TRUE(fixture.view.m_events.empty());
    EXPECT_EQ(fixture.view.m_fields[FormField::Source], "old.srt");
}

// ---------------------------------------------------------------------------------------------
// The settings: loaded once when the form is made, saved once when the window closes, however
// it closes.

struct CloseCase
{
    const char* szName;
    bool bFromOutside;
    const char* pszOffset;
    std::vector<std::string> events;
    bool bRead; ///< the fields were read back; else the failing offset kept every member
};

// Exit ends the window, and a failing field's warning follows after close with no owner. A close
// from outside dismisses first and warns nothing. A failing offset stops the read-back, so the
// store keeps every old member.
const CloseCase kCloseCases[] = {
    {"exit", false, "-9", {"end"}, true},
    // Told once the window has gone, with no owner.
    {"exit_with_a_failing_field",
     false,
     "x",
     {"end", "message after close warning: " + std::string(kIntegerMessage)},
     false},
    {"from_outside", true, "-9", {"dismiss", "end"}, true},
    // Nobody is there to answer a box.
    {"from_outside_with_a_failing_field", true, "x", {"dismiss", "end"}, false},
};

class Close : public ::testing::TestWithParam<CloseCase>
{
};

TEST_P(Close, SavesOnceWhateverTheFieldsHold)
{
    const CloseCase& c = GetParam();
    FormFixture fixture;
    EXPECT_EQ(fixture.store.m_nLoads, 1);
    fixture.view.Type("typed.srt", c.pszOffset, "3", "30");
    // Clears anything logged before the close.
    fixture.view.m_events.clear();

    if (c.bFromOutside)
        fixture.form.CloseFromOutside();
    else
        fixture.form.OnClose();
    // A second close (the close box after Exit) does nothing; a signal after it still cancels
    // what stands (the message told after close) but saves nothing more.
    fixture.form.OnClose();
    fixture.form.CloseFromOutside();

    // "focus" lines are the view's business at close: only boxes, dismissals and the end count.
    std::vector<std::string> events;
    for (const std::string& strEvent : fixture.view.m_events)
    {
        if (!strEvent.starts_with("focus"))
            events.push_back(strEvent);
    }
    std::vector<std::string> expected = c.events;
    // The final CloseFromOutside adds one dismiss in every case and saves nothing more.
    expected.emplace_back("dismiss");
    EXPECT_EQ(events, expected);
    EXPECT_EQ(fixture.store.m_nLoads, 1);
    // One save across all three closes; closing never changes the output member.
    EXPECT_EQ(fixture.store.m_nSaves, 1);
    if (c.bRead)
        ExpectSettings(fixture.store.m_stored, "typed.srt", -9, 3, "30");
    else
        ExpectSettings(fixture.store.m_stored, "old.srt", 4, 7, "24");
    EXPECT_EQ(fixture.store.m_stored.m_strOutput, "Out.txt");
}

INSTANTIATE_TEST_SUITE_P(Cases, Close, ::testing::ValuesIn(kCloseCases), testfiles::CaseName());

TEST(Close, FromOutsideWhileSaveAsksAbandonsTheRun)
{
    testfiles::CTempDir dir;
    const std::string strOutput = (dir / "out.txt").string();
    FormFixture fixture;
    fixture.view.Type(testfiles::Fixture("ui", "two_records.srt").string(), "0", "0", "25");
    fixture.view.m_answers.emplace_back(strOutput);
    // The hook closes the form while the output chooser is up. The run is abandoned even though
    // the chooser still confirms: no file is written, the settings are saved once by the close,
    // and the output member keeps Out.txt.
    fixture.view.m_fnOnChooser = [&fixture] { fixture.form.CloseFromOutside(); };

    fixture.form.OnSave();

    EXPECT_EQ(fixture.view.m_events,
              (std::vector<std::string>{"choose output Out.txt", "dismiss", "end"}));
    EXPECT_FALSE(std::filesystem::exists(strOutput));
    EXPECT_EQ(fixture.store.m_nSaves, 1);
    EXPECT_EQ(fixture.form.Settings().m_strOutput, "Out.txt");
}

TEST(Close, FromOutsideWhileAFieldIsWarnedOpensNoChooser)
{
    FormFixture fixture;
    fixture.view.Type("typed.srt", "x", "0", "25");
    // The close comes while the warning is up, and Browse must then stop before its chooser.
    fixture.view.m_fnOnMessage = [&fixture] { fixture.form.CloseFromOutside(); };

    fixture.form.OnBrowse();

    ASSERT_FALSE(fixture.view.m_events.empty());
    EXPECT_EQ(fixture.view.m_events.front(), kWarned);
    for (const std::string& strEvent : fixture.view.m_events)
        EXPECT_FALSE(strEvent.starts_with("choose")) << strEvent;
    EXPECT_EQ(fixture.store.m_nSaves, 1);
}

TEST(SetSource, ShowsAndKeepsTheNamedFile)
{
    FormFixture fixture;
    // SetSource fills the field; the close reads it back and saves it.
    fixture.form.SetSource("/films/named.srt");
    EXPECT_EQ(fixture.view.m_fields[FormField::Source], "/films/named.srt");
    fixture.form.OnClose();
    EXPECT_EQ(fixture.store.m_stored.m_strSource, "/films/named.srt");
}

TEST(Help, IsOneInformationBoxOverTheWindow)
{
    FormFixture fixture;
    // Help reads no field: it shows exactly one information box, over the window.
    fixture.form.OnHelp();
    ASSERT_EQ(fixture.view.m_events.size(), 1u);
    EXPECT_TRUE(fixture.view.m_events[0].starts_with("message information: Converts a SubRip"));
}

} // namespace
