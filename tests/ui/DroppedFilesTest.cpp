/*
 * Checks how CDroppedFiles sorts dropped paths into a subtitle source and a video frame rate. Each
 * case copies the same fixture folder, drops a chosen list of names, and takes the changes that
 * need no reading. It then feeds every path NextToRead offers through the video helper into
 * TakeReading, collecting changes after each reading. The merged source, the merged rate and the
 * number of readings are compared with the row.
 */
#include "DroppedFiles.h"
#include "TestFiles.h"
#include "VideoRateRead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace
{
using testfiles::CTempDir;
using testfiles::Fixture;
namespace fs = std::filesystem;

// One row: the names dropped, the source and rate expected after all readings, and how many
// readings the loop makes.
struct DropCase
{
    const char* szName;
    std::vector<const char*> files; // names in the prepared folder
    const char* szSource;           // the name expected as the source, or null
    // The rate text expected in strFrameRate at the end, nullopt when no rate is set.
    std::optional<std::string> frameRate;
    int nReads; // files read by the helper
};

// Lets gtest print a case by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& os, const DropCase& c)
{
    return os << c.szName;
}

class DroppedFilesTest : public ::testing::TestWithParam<DropCase>
{
};

TEST_P(DroppedFilesTest, SortsVideosFromSources)
{
    const DropCase& c = GetParam();
    CTempDir dir;
    // Every case gets the same folder, so each row only picks names from it.
    for (const char* szVideo :
         {"rate_24000_1001.mkv", "rate_25.mp4", "rate_50.mkv", "rate_30000_1001.avi",
          "sound_only.mkv", "rate_120.mkv", "variable_30_then_15.mp4"})
        fs::copy_file(Fixture("video", szVideo), dir / szVideo);
    // The same SubRip content under .srt and .txt names: "other_text_is_a_source" expects
    // notes.txt to be read once, while "subrip" expects subs.srt to need no reading.
    fs::copy_file(Fixture("ui", "two_records.srt"), dir / "subs.srt");
    fs::copy_file(Fixture("ui", "two_records.srt"), dir / "other.srt");
    fs::copy_file(Fixture("ui", "two_records.srt"), dir / "notes.txt");
    // A SubRip name is never read as a video, whatever it holds.
    fs::copy_file(Fixture("video", "rate_50.mkv"), dir / "film.SRT");
    // A named pipe is a path that is not a regular file; "not_regular_files" expects both it and
    // the folder to be read without giving a source or a rate.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");

    std::vector<std::string> paths;
    for (const char* szFile : c.files)
        paths.push_back((dir / szFile).string());
    CDroppedFiles files(paths);
    // The parts settled by the names alone, before any helper reading.
    DroppedFileChanges changes = files.TakeChanges();
    int nReads = 0;
    // The pointer is used only before TakeReading, which may move the object on to the next path.
    while (const std::string* pPath = files.NextToRead())
    {
        ++nReads;
        files.TakeReading(ReadVideoFrameRateInHelper(
            *pPath, QUORVANE_VIDEO_HELPER_FOR_TESTS,
            std::chrono::seconds{QUORVANE_VIDEO_HELPER_SECONDS_FOR_TESTS}));
        DroppedFileChanges more = files.TakeChanges();
        // Each part is known once, and kept.
        EXPECT_FALSE(changes.strSource && more.strSource);
        EXPECT_FALSE(changes.strFrameRate && more.strFrameRate);
        // Merging keeps the part from whichever step first reported it.
        if (more.strSource)
            changes.strSource = more.strSource;
        if (more.strFrameRate)
            changes.strFrameRate = more.strFrameRate;
    }

    EXPECT_EQ(changes.strSource,
              c.szSource != nullptr ? std::optional((dir / c.szSource).string()) : std::nullopt);
    EXPECT_EQ(changes.strFrameRate, c.frameRate);
    // The count shows that reading stops once a rate is known: "first_of_each" drops two videos
    // but expects one reading, so rate_25.mp4 is never read.
    EXPECT_EQ(nReads, c.nReads);
}

const DropCase kDroppedFilesCases[] = {
    DropCase{"subrip", {"subs.srt"}, "subs.srt", std::nullopt, 0},
    DropCase{"subrip_name_any_case_never_read", {"film.SRT"}, "film.SRT", std::nullopt, 0},
    DropCase{"video_preset", {"rate_24000_1001.mkv"}, nullptr, "23.976 (NTSC)", 1},
    DropCase{"video_other_rate", {"rate_50.mkv"}, nullptr, "50", 1},
    DropCase{"video_then_subrip", {"rate_25.mp4", "subs.srt"}, "subs.srt", "25 (PAL)", 1},
    DropCase{
        "subrip_then_video", {"subs.srt", "rate_30000_1001.avi"}, "subs.srt", "29.97 (NTSC)", 1},
    DropCase{"first_of_each",
             {"subs.srt", "rate_50.mkv", "other.srt", "rate_25.mp4"},
             "subs.srt",
             "50",
             1},
    DropCase{"sound_only_is_a_source", {"sound_only.mkv"}, "sound_only.mkv", std::nullopt, 1},
    DropCase{"other_text_is_a_source", {"notes.txt"}, "notes.txt", std::nullopt, 1},
    DropCase{"subrip_before_other_text", {"notes.txt", "subs.srt"}, "subs.srt", std::nullopt, 1},
    DropCase{"not_regular_files", {"fifo", "folder"}, nullptr, std::nullopt, 2},
    DropCase{"fifo_before_a_video", {"fifo", "rate_25.mp4"}, nullptr, "25 (PAL)", 2},
    // Outside the range a conversion takes: no rate, as a video without one.
    DropCase{"rate_out_of_range", {"rate_120.mkv"}, nullptr, std::nullopt, 1},
    DropCase{"variable_rate", {"variable_30_then_15.mp4"}, nullptr, std::nullopt, 1},
    DropCase{"nothing", {}, nullptr, std::nullopt, 0}};

// CaseName gives each instance its row's name.
INSTANTIATE_TEST_SUITE_P(Drops, DroppedFilesTest, ::testing::ValuesIn(kDroppedFilesCases),
                         testfiles::CaseName());

} // namespace
