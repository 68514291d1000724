/*
 * Tests of quorvane-cli, each run through RunCli in a fresh CTempDir. Each test fills the folder
 * with fixture copies or literal bytes, runs the command with shell-syntax arguments, and compares
 * the exit status, standard error (exactly), standard output and the written files against
 * fixtures or literal bytes. Four parameterised suites each pair a case struct and its operator<<
 * with a case table and INSTANTIATE_TEST_SUITE_P. Snapshot records the folder before and after a
 * refused run, so a usage error can be shown to have written or changed nothing.
 */
#include "CliRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace
{
using testfiles::CTempDir;
using testfiles::Fixture;
using testfiles::ReadBytes;
using testfiles::WriteBytes;
namespace fs = std::filesystem;

// One conversion run in a folder that holds copies of the four cli fixtures; szArgs is pasted into
// a shell command, so quotes in it reach the shell.
struct CliCase
{
    const char* szName;
    const char* szArgs;
    const char* szStdin; // a file in the run's folder, or null
    int nExit;
    const char* szStdoutFixture;                              // null: nothing on standard output
    std::string strStderr;                                    // exact, for the engine's messages
    std::vector<std::pair<const char*, const char*>> outputs; // file written -> fixture
};

// Prints the arguments rather than the case name, so a failing parameter is shown as the command
// line it ran.
std::ostream& operator<<(std::ostream& os, const CliCase& c)
{
    return os << c.szArgs;
}

class CliRunTest : public ::testing::TestWithParam<CliCase>
{
};

TEST_P(CliRunTest, ConvertsAndReports)
{
    const CliCase& c = GetParam();
    CTempDir dir;
    // Copied afresh for every case, so an output one case writes beside its input never becomes an
    // existing file for the next case.
    for (const char* szName : {"movie.srt", "broken.srt", "movie_utf16le.srt", "markup.srt"})
        fs::copy_file(Fixture("cli", szName), dir / szName);

    // szStdin is relative: CliCommand changes into the folder before redirecting from it, and null
    // falls back to /dev/null.
    const CliResult result = RunCli(dir, c.szArgs, c.szStdin);

    EXPECT_EQ(result.nExit, c.nExit);
    EXPECT_EQ(result.strErr, c.strStderr);
    // A null fixture is compared with the empty string, so such a case still fails if anything
    // reaches standard output.
    EXPECT_EQ(result.strOut,
              c.szStdoutFixture != nullptr ? ReadBytes(Fixture("cli", c.szStdoutFixture)) : "");
    // The streamed name identifies which written file differs when a case lists several outputs.
    for (const auto& [szWritten, szFixture] : c.outputs)
        EXPECT_EQ(ReadBytes(dir / szWritten), ReadBytes(Fixture("cli", szFixture))) << szWritten;
}

// Pairs of cases share a fixture to show that two spellings are equal: a decimal comma equals a
// dot, "-s -20 --stretch 36" equals "--offset=-20 -t 36" (a value starting with '-' after a short
// option is taken as its value), and "-s 010" gives what "--offset 10" gives, so 010 is decimal
// ten and not octal eight. In bad_record_does_not_stop_other_inputs, kLenientAdvice follows the
// first bad record, the missing file is reported after it, and both broken.txt and movie.txt are
// still written, with exit status 1.
const CliCase kCliRunCases[] = {
    CliCase{"beside_input",
            "-r '23.976 (NTSC)' movie.srt",
            nullptr,
            0,
            nullptr,
            "",
            {{"movie.txt", "movie_23976.txt"}}},
    CliCase{"decimal_comma_in_rate",
            "-r '23,976 (NTSC)' movie.srt",
            nullptr,
            0,
            nullptr,
            "",
            {{"movie.txt", "movie_23976.txt"}}},
    CliCase{"to_stdout",
            "-r 29.97 --offset=-20 -t 36 -o - movie.srt",
            nullptr,
            0,
            "movie_2997_minus2s_stretch36.txt",
            "",
            {}},
    CliCase{"negative_value_after_short_option",
            "-r 29.97 -s -20 --stretch 36 -o - movie.srt",
            nullptr,
            0,
            "movie_2997_minus2s_stretch36.txt",
            "",
            {}},
    CliCase{
        "leading_zero_is_decimal", "-s 010 -o - movie.srt", nullptr, 0, "movie_plus1s.txt", "", {}},
    CliCase{"stdin_to_file",
            "--offset 10 -o out.txt -",
            "movie.srt",
            0,
            nullptr,
            "",
            {{"out.txt", "movie_plus1s.txt"}}},
    CliCase{"stdin_to_stdout", "-", "movie.srt", 0, "movie_25.txt", "", {}},
    CliCase{"utf16_beside_input",
            "movie_utf16le.srt",
            nullptr,
            0,
            nullptr,
            "",
            {{"movie_utf16le.txt", "movie_25_utf8.txt"}}},
    CliCase{"utf16_stdin_to_stdout", "-", "movie_utf16le.srt", 0, "movie_25_utf8.txt", "", {}},
    CliCase{"header",
            "--header -r '23.976 (NTSC)' movie.srt",
            nullptr,
            0,
            nullptr,
            "",
            {{"movie.txt", "movie_23976_header.txt"}}},
    CliCase{"header_of_marked_source",
            "--header -o - movie_utf16le.srt",
            nullptr,
            0,
            "movie_25_utf8_header.txt",
            "",
            {}},
    CliCase{"tags_kept_without_markup", "-o - markup.srt", nullptr, 0, "markup_25.txt", "", {}},
    CliCase{"markup", "--markup -o - markup.srt", nullptr, 0, "markup_25_codes.txt", "", {}},
    CliCase{"header_and_markup",
            "--markup --header -o - markup.srt",
            nullptr,
            0,
            "markup_25_header_codes.txt",
            "",
            {}},
    CliCase{"bad_record_does_not_stop_other_inputs",
            "broken.srt missing.srt movie.srt",
            nullptr,
            1,
            nullptr,
            "quorvane-cli: Invalid format: broken.srt subtitle #3 (line 9)\n" + kLenientAdvice +
                "quorvane-cli: File not found: missing.srt (No such file or directory)\n",
            {{"broken.txt", "broken_expected.txt"}, {"movie.txt", "movie_25.txt"}}},
    CliCase{"stdout_by_name", "-o /dev/stdout movie.srt", nullptr, 0, "movie_25.txt", "", {}},
    CliCase{"devices_on_both_sides", "-o /dev/null /dev/null", nullptr, 0, nullptr, "", {}},
    CliCase{"folder_as_input",
            "-o out.txt .",
            nullptr,
            1,
            nullptr,
            "quorvane-cli: File not found: . (Is a directory)\n",
            {}},
    CliCase{"full_disk",
            "-o /dev/full movie.srt",
            nullptr,
            1,
            nullptr,
            "quorvane-cli: Can't write to file: /dev/full (No space left on device)\n",
            {}}};

INSTANTIATE_TEST_SUITE_P(Runs, CliRunTest, ::testing::ValuesIn(kCliRunCases),
                         testfiles::CaseName());

// Three naming rules in one run: "subs" has no extension and gains .txt, "v1.2.srt" loses only its
// last extension, and -y replaces the existing movie.txt.
TEST(Cli, OverwritesExistingOutputAndNamesOutputsByExtension)
{
    CTempDir dir;
    fs::copy_file(Fixture("cli", "movie.srt"), dir / "movie.srt");
    fs::copy_file(Fixture("cli", "movie.srt"), dir / "subs");
    fs::copy_file(Fixture("cli", "movie.srt"), dir / "v1.2.srt");
    // Longer than the expected output, so the whole-file comparison below fails if any old 'x'
    // bytes remain after the new content.
    WriteBytes(dir / "movie.txt", std::string(5000, 'x'));

    const CliResult result = RunCli(dir, "-y movie.srt subs v1.2.srt");

    // Streaming strErr shows the command's own message when the exit status is not zero.
    EXPECT_EQ(result.nExit, 0) << result.strErr;
    const std::string strExpected = ReadBytes(Fixture("cli", "movie_25.txt"));
    for (const char* szOutput : {"movie.txt", "subs.txt", "v1.2.txt"})
        EXPECT_EQ(ReadBytes(dir / szOutput), strExpected) << szOutput;
}

// An output beside its input that exists is the user's file: kept without --overwrite, the other
// inputs converted; -y replaces it, and so does -o, which names a file the user means.
struct ExistingCase
{
    const char* szName;
    const char* szArgs;
    // 1 when a beside-input output is kept and the other inputs are converted; 2 when the run is
    // refused before anything is written.
    int nExit;
    std::string strStderr;
    std::vector<std::pair<const char*, std::string>> files; // file -> its bytes afterwards
};

// Prints the arguments, as operator<< for CliCase does.
std::ostream& operator<<(std::ostream& os, const ExistingCase& c)
{
    return os << c.szArgs;
}

class CliExistingOutputTest : public ::testing::TestWithParam<ExistingCase>
{
};

// Worked numbers at the default rate of 25 frames per second: film.srt's 1 s to 2 s gives
// {25}{50}A, other.srt's 3 s to 4 s gives {75}{100}B, and film.sub's frames 50 to 75 give
// 00:00:02,000 --> 00:00:03,000 when converted back to SubRip.
constexpr const char* kFilmSource = "1\n00:00:01,000 --> 00:00:02,000\nA\n";
constexpr const char* kFilmSub = "{1}{1}25\n{50}{75}C\n";

// Every case starts from the same four files: film.txt ("old") and film.sub are the existing
// outputs that the --to microdvd and --to subrip directions of film.srt would write.
TEST_P(CliExistingOutputTest, KeepsOrReplacesAsAsked)
{
    const ExistingCase& c = GetParam();
    CTempDir dir;
    WriteBytes(dir / "film.srt", kFilmSource);
    WriteBytes(dir / "film.txt", "old");
    WriteBytes(dir / "film.sub", kFilmSub);
    WriteBytes(dir / "other.srt", "1\n00:00:03,000 --> 00:00:04,000\nB\n");

    const CliResult result = RunCli(dir, c.szArgs);

    EXPECT_EQ(result.nExit, c.nExit);
    EXPECT_EQ(result.strErr, c.strStderr);
    for (const auto& [szFile, strBytes] : c.files)
        EXPECT_EQ(ReadBytes(dir / szFile), strBytes) << szFile;
}

// Written lines end in CRLF. Only an output chosen beside its input is protected: -o names a file
// the user asked for, so it replaces film.txt without -y. Even with -y, an output that resolves to
// the input is refused with exit status 2 and the --help hint, like other usage errors.
const ExistingCase kExistingCases[] = {
    ExistingCase{"kept_others_converted",
                 "film.srt other.srt",
                 1,
                 "quorvane-cli: film.txt exists; give --overwrite to replace it\n",
                 {{"film.txt", "old"}, {"other.txt", "{75}{100}B\r\n"}}},
    ExistingCase{"short_option_replaces",
                 "-y film.srt other.srt",
                 0,
                 "",
                 {{"film.txt", "{25}{50}A\r\n"}, {"other.txt", "{75}{100}B\r\n"}}},
    ExistingCase{
        "long_option_replaces", "--overwrite film.srt", 0, "", {{"film.txt", "{25}{50}A\r\n"}}},
    ExistingCase{
        "named_output_replaced", "-o film.txt film.srt", 0, "", {{"film.txt", "{25}{50}A\r\n"}}},
    // The original SubRip beside a MicroDVD file.
    ExistingCase{"subrip_original_kept",
                 "--to subrip film.sub",
                 1,
                 "quorvane-cli: film.srt exists; give --overwrite to replace it\n",
                 {{"film.srt", kFilmSource}}},
    ExistingCase{"subrip_original_replaced_when_asked",
                 "--to subrip -y film.sub",
                 0,
                 "",
                 {{"film.srt", "1\r\n00:00:02,000 --> 00:00:03,000\r\nC\r\n\r\n"}}},
    // Safety wins over --overwrite: the source itself is never the output.
    ExistingCase{"input_never_replaced",
                 "-y --extension srt film.srt",
                 2,
                 "quorvane-cli: nothing converted: the output film.srt is the input film.srt "
                 "(choose another name with -o or --extension)\nRun with --help for more "
                 "information.\n",
                 {{"film.srt", kFilmSource}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CliExistingOutputTest, ::testing::ValuesIn(kExistingCases),
                         testfiles::CaseName());

/// Every file below dir with its bytes, the command's own cli.out and cli.err left out.
std::map<fs::path, std::string> Snapshot(const CTempDir& dir)
{
    // Ordered by path, so two snapshots compare equal only if the same names hold the same bytes.
    std::map<fs::path, std::string> files;
    // A directory symlink such as "linked" is listed but not descended into, since the iterator
    // does not follow directory links by default.
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
    {
        // Keyed by the path relative to the folder, so messages name the file as the tests do.
        const fs::path name = fs::relative(entry.path(), dir.Path());
        // cli.out and cli.err are skipped because the shell redirection creates them on every run,
        // so a refused run would otherwise always differ from its before-snapshot.
        if (name != "cli.out" && name != "cli.err")
            files[name] = entry.is_regular_file() ? ReadBytes(entry.path()) : "(folder)";
    }
    return files;
}

struct UsageCase
{
    const char* szArgs;
    std::string strMessage; // the refusal as standard error says it, after "quorvane-cli: "
};

std::ostream& operator<<(std::ostream& os, const UsageCase& c)
{
    return os << c.szArgs;
}

class CliUsageTest : public ::testing::TestWithParam<UsageCase>
{
};

// Usage errors, batch mistakes among them, are refused before anything is written.
TEST_P(CliUsageTest, ExitsWithTwoAndWritesNothing)
{
    // The names cover the collision cases in the table: x.txt is an input that is also an output
    // name, m.srt and m.SRT differ only in case, and d, e, f and h feed the dangling-link chains.
    CTempDir dir;
    for (const char* szName : {"movie.srt", "a.srt", "b.srt", "x.srt", "x.txt", "m.srt", "m.SRT",
                               "d.srt", "e.srt", "f.srt", "h.srt"})
        fs::copy_file(Fixture("cli", "movie.srt"), dir / szName);
    // A second name for the same file, so "-o alias.srt a.srt" has to be recognised as writing
    // over its input.
    fs::create_hard_link(dir / "a.srt", dir / "alias.srt");
    fs::create_directory(dir / "sub");
    fs::copy_file(Fixture("cli", "movie.srt"), dir / "sub" / "s.srt");
    // The link target "sub" is relative to the link's own folder, so linked/s.srt and sub/s.srt
    // are one file.
    fs::create_directory_symlink("sub", dir / "linked");
    // Links at output paths whose chains end at files that do not exist yet.
    fs::create_symlink("e.txt", dir / "d.txt");
    fs::create_symlink("d.txt", dir / "f.txt");
    fs::create_symlink("linked/t.txt", dir / "h.txt");
    const auto before = Snapshot(dir);

    const CliResult result = RunCli(dir, GetParam().szArgs);

    // Exit status 2, the message followed by the --help hint, nothing on standard output, and an
    // unchanged folder together define a refusal.
    EXPECT_EQ(result.nExit, 2);
    EXPECT_EQ(result.strErr, std::string("quorvane-cli: ") + GetParam().strMessage +
                                 "\nRun with --help for more information.\n");
    EXPECT_TRUE(result.strOut.empty());
    EXPECT_EQ(Snapshot(dir), before) << "a file was written or changed";
}

// The range is that of a 32-bit int, so 2147483648, one above the maximum, is refused as not
// decimal rather than wrapped.
constexpr const char* kNotDecimal = "not a whole decimal number from -2147483648 to 2147483647: ";

// "-s movie.srt" shows that -s takes the next argument as its value even when it is the file. An
// empty value is refused and never takes the following argument. Rates must lie between 10 and
// 100. The last case shows that refusal happens before any input is opened, because sub/t.srt does
// not exist, yet the link chain h.txt to linked/t.txt to sub/t.txt is resolved and reported as a
// collision. Likewise f.txt resolves through d.txt to e.txt, but the message names the output as
// written, f.txt.
const UsageCase kCliUsageCases[] = {
    UsageCase{"", "INPUT is required"},
    UsageCase{"-s 1.5 movie.srt", "--offset: " + std::string(kNotDecimal) + "1.5"},
    UsageCase{"-s 0x10 movie.srt", "--offset: " + std::string(kNotDecimal) + "0x10"},
    UsageCase{"--offset=12abc movie.srt", "--offset: " + std::string(kNotDecimal) + "12abc"},
    UsageCase{"-t '' movie.srt", "-t: needs a value that is not empty"},
    UsageCase{"--stretch 2147483648 movie.srt",
              "--stretch: " + std::string(kNotDecimal) + "2147483648"},
    UsageCase{"-s movie.srt", "--offset: " + std::string(kNotDecimal) + "movie.srt"},
    UsageCase{"-o x.txt movie.srt movie.srt", "--output: takes a single INPUT only"},
    UsageCase{"--bogus movie.srt", "The following argument was not expected: --bogus"},
    // empty values never take the next argument
    UsageCase{"--output= a.srt b.srt", "--output: needs a value that is not empty"},
    UsageCase{"-o '' a.srt", "-o: needs a value that is not empty"},
    UsageCase{"--output '' a.srt", "--output: needs a value that is not empty"},
    UsageCase{"--frame-rate= a.srt", "--frame-rate: needs a value that is not empty"},
    UsageCase{"-r '' a.srt", "-r: needs a value that is not empty"},
    UsageCase{"--offset= a.srt b.srt", "--offset: needs a value that is not empty"},
    UsageCase{"--stretch= a.srt", "--stretch: needs a value that is not empty"},
    UsageCase{"--from-rate= a.srt", "--from-rate: needs a value that is not empty"},
    // the rate of MicroDVD sources is read as -r reads a rate
    UsageCase{"--from-rate 5 a.srt", "--from-rate: not a frame rate from 10 to 100: 5"},
    UsageCase{"--from-rate PAL a.srt", "--from-rate: not a frame rate from 10 to 100: PAL"},
    UsageCase{"-r 9 movie.srt", "--frame-rate: not a frame rate from 10 to 100: 9"},
    UsageCase{"--frame-rate 100.5 a.srt", "--frame-rate: not a frame rate from 10 to 100: 100.5"},
    // told once, whatever the number of inputs
    UsageCase{"-r abc a.srt b.srt", "--frame-rate: not a frame rate from 10 to 100: abc"},
    // SubRip output has no frames, no header and no MicroDVD codes
    UsageCase{"--to srt a.srt", "--to: srt not in {microdvd,subrip}"},
    UsageCase{"--to subrip -r 25 -o out.srt a.srt", "--frame-rate: not with --to subrip"},
    UsageCase{"--to subrip --header -o out.srt a.srt", "--header: not with --to subrip"},
    UsageCase{"--markup --to=subrip -o out.srt a.srt", "--markup: not with --to subrip"},
    // an output that is an input, or two inputs to one output
    UsageCase{"x.srt x.txt", "nothing converted: the output x.txt is the input x.txt (choose "
                             "another name with -o or --extension)"},
    UsageCase{"x.txt", "nothing converted: the output x.txt is the input x.txt (choose another "
                       "name with -o or --extension)"},
    UsageCase{"--to subrip x.srt",
              "nothing converted: the output x.srt is the input x.srt (choose another name "
              "with -o or --extension)"},
    UsageCase{"a.srt b.srt x.txt x.srt", "nothing converted: the output x.txt is the input "
                                         "x.txt (choose another name with -o or --extension)"},
    UsageCase{"m.srt m.SRT", "nothing converted: the inputs m.srt and m.SRT would both write "
                             "m.txt"},
    UsageCase{"-o a.srt a.srt", "nothing converted: the output a.srt is the input a.srt "
                                "(choose another name with -o or --extension)"},
    UsageCase{"-o ./a.srt a.srt", "nothing converted: the output ./a.srt is the input a.srt "
                                  "(choose another name with -o or --extension)"},
    UsageCase{"-o alias.srt a.srt", "nothing converted: the output alias.srt is the input "
                                    "a.srt (choose another name with -o or --extension)"},
    UsageCase{"a.srt sub/../a.srt",
              "nothing converted: the inputs a.srt and sub/../a.srt would both write "
              "sub/../a.txt"},
    UsageCase{"- -", "nothing converted: the inputs - and - would both write -"},
    // the names --extension gives
    UsageCase{"--extension sub m.srt m.SRT",
              "nothing converted: the inputs m.srt and m.SRT would both write m.sub"},
    UsageCase{"--extension .srt a.srt",
              "nothing converted: the output a.srt is the input a.srt (choose another name with -o "
              "or --extension)"},
    UsageCase{"--extension . a.srt", "--extension: not an extension: ."},
    UsageCase{"--extension a/b a.srt", "--extension: not an extension: a/b"},
    // character sets that iconv does not know, or with a suffix that is ours to choose
    UsageCase{"--encoding windows-9999 a.srt",
              "unknown character set: windows-9999 (see iconv --list)"},
    UsageCase{"--input-encoding nonsense --encoding UTF-8 a.srt",
              "unknown character set: nonsense (see iconv --list)"},
    UsageCase{"--encoding ASCII//TRANSLIT a.srt",
              "unknown character set: ASCII//TRANSLIT (see iconv --list)"},
    UsageCase{"--encoding= a.srt", "--encoding: needs a value that is not empty"},
    // through a linked folder
    UsageCase{"sub/s.srt linked/s.srt",
              "nothing converted: the inputs sub/s.srt and linked/s.srt would both write "
              "linked/s.txt"},
    UsageCase{"-o linked/s.srt sub/s.srt",
              "nothing converted: the output linked/s.srt is the input sub/s.srt (choose "
              "another name with -o or --extension)"},
    // through dangling links: d.txt -> e.txt, f.txt -> d.txt, h.txt -> linked/t.txt
    UsageCase{"d.srt e.srt",
              "nothing converted: the inputs d.srt and e.srt would both write e.txt"},
    UsageCase{"e.srt f.srt",
              "nothing converted: the inputs e.srt and f.srt would both write f.txt"},
    UsageCase{"h.srt sub/t.srt",
              "nothing converted: the inputs h.srt and sub/t.srt would both write sub/t.txt"}};

// No name generator is passed, so gtest numbers these instances and prints each case through
// operator<<.
INSTANTIATE_TEST_SUITE_P(Arguments, CliUsageTest, ::testing::ValuesIn(kCliUsageCases));

// A batch of hundreds is checked whole before anything is written: its one fault, the last
// input, is found against the first inputs.
TEST(Cli, RefusesALargeBatchByItsLastInput)
{
    // Enough inputs that the fault in the last one has to be found by checking the whole batch
    // before any conversion.
    constexpr int nInputs = 300;
    const struct
    {
        const char* szLast;
        const char* szMessage;
    } cases[] = {
        {"i150.SRT", "the inputs i150.srt and i150.SRT would both write i150.txt"},
        {"q.srt", "the output q.txt is the input i000.srt (choose another name with -o or "
                  "--extension)"}, // q.txt is a link to i000.srt
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szLast);
        CTempDir dir;
        std::string strArgs;
        for (int i = 0; i < nInputs; ++i)
        {
            // Pads to three digits: 7 gives i007.srt, 42 gives i042.srt and 150 gives i150.srt, so
            // i150.SRT collides with the 151st input.
            const std::string strName = (i < 10    ? "i00"
                                         : i < 100 ? "i0"
                                                   : "i") +
                                        std::to_string(i) + ".srt";
            fs::copy_file(Fixture("cli", "movie.srt"), dir / strName);
            strArgs += strName + " ";
        }
        // Copied after the 300 inputs and passed last on the command line.
        fs::copy_file(Fixture("cli", "movie.srt"), dir / c.szLast);
        // Created in both cases but used only by q.srt, whose output q.txt resolves to the first
        // input; the before-snapshot records q.txt with i000.srt's bytes.
        fs::create_symlink("i000.srt", dir / "q.txt");
        const auto before = Snapshot(dir);

        const CliResult result = RunCli(dir, strArgs + c.szLast);

        EXPECT_EQ(result.nExit, 2);
        EXPECT_EQ(result.strErr, "quorvane-cli: nothing converted: " + std::string(c.szMessage) +
                                     "\nRun with --help for more information.\n");
        EXPECT_EQ(Snapshot(dir), before) << "a file was written or changed";
    }
}

TEST(Cli, VersionAndHelp)
{
    CTempDir dir;
    // The version line is compared exactly, including its trailing newline.
    CliResult result = RunCli(dir, "--version");
    EXPECT_EQ(result.nExit, 0);
    EXPECT_EQ(result.strOut, "quorvane-cli 0.9 beta 1\n");

    result = RunCli(dir, "--help");
    EXPECT_EQ(result.nExit, 0);
    // Only substrings are checked, so the rest of the help text can change freely; the message
    // prints the whole text when one is missing.
    for (const char* szOption :
         {"--frame-rate", "--header", "--markup", "--lenient", "--from-rate RATE", "--to",
          "set of the output, any name iconv knows (see iconv --list), in"})
        EXPECT_NE(result.strOut.find(szOption), std::string::npos) << szOption << result.strOut;
}

// szHeader is the rate text expected between "{1}{1}" and CRLF.
struct HeaderCase
{
    const char* szName;
    const char* szRate;
    const char* szHeader;
};

std::ostream& operator<<(std::ostream& os, const HeaderCase& c)
{
    return os << c.szRate;
}

class CliHeaderTest : public ::testing::TestWithParam<HeaderCase>
{
};

// The source is empty, so the header is all there is.
TEST_P(CliHeaderTest, NamesTheRateConvertedWith)
{
    CTempDir dir;
    // Input "-" with no stdin file reads /dev/null, so the header is the only line written.
    const CliResult result =
        RunCli(dir, std::string("--header -r '") + GetParam().szRate + "' -o - -");

    EXPECT_EQ(result.nExit, 0) << result.strErr;
    EXPECT_EQ(result.strOut, std::string("{1}{1}") + GetParam().szHeader + "\r\n");
}

// Worked examples: "23.9764" is written as 23.976 (three decimals), "2.5e1" is accepted and
// written as 25, text after the number such as " (PAL)" is ignored, and 100 is the top of the
// accepted range.
INSTANTIATE_TEST_SUITE_P(
    Rates, CliHeaderTest,
    ::testing::Values(HeaderCase{"ntsc_film", "23.976 (NTSC)", "23.976"},
                      HeaderCase{"pal", "25 (PAL)", "25"}, HeaderCase{"exponent", "2.5e1", "25"},
                      HeaderCase{"ntsc_video", "29.97 (NTSC)", "29.97"},
                      HeaderCase{"one_decimal", "12.5", "12.5"},
                      HeaderCase{"rounded_to_three_decimals", "23.9764", "23.976"},
                      HeaderCase{"highest", "100", "100"}),
    testfiles::CaseName());
} // namespace
