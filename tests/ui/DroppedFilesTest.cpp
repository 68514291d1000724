#include "DroppedFiles.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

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

struct DropCase
{
    const char* szName;
    std::vector<const char*> files; // names in the prepared folder
    const char* szSource;           // the name expected as the source, or null
    std::optional<std::string> frameRate;
};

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
    for (const char* szVideo : {"rate_24000_1001.mkv", "rate_25.mp4", "rate_50.mkv",
                                "rate_30000_1001.avi", "sound_only.mkv"})
        fs::copy_file(Fixture("video", szVideo), dir / szVideo);
    fs::copy_file(Fixture("ui", "two_records.srt"), dir / "subs.srt");
    fs::copy_file(Fixture("ui", "two_records.srt"), dir / "other.srt");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");

    std::vector<std::string> paths;
    for (const char* szFile : c.files)
        paths.push_back((dir / szFile).string());
    const DroppedFileChanges changes = SortDroppedFiles(paths);

    EXPECT_EQ(changes.strSource,
              c.szSource != nullptr ? std::optional((dir / c.szSource).string()) : std::nullopt);
    EXPECT_EQ(changes.strFrameRate, c.frameRate);
}

INSTANTIATE_TEST_SUITE_P(
    Drops, DroppedFilesTest,
    ::testing::Values(
        DropCase{"subrip", {"subs.srt"}, "subs.srt", std::nullopt},
        DropCase{"video_preset", {"rate_24000_1001.mkv"}, nullptr, "23.976 (NTSC)"},
        DropCase{"video_other_rate", {"rate_50.mkv"}, nullptr, "50"},
        DropCase{"video_then_subrip", {"rate_25.mp4", "subs.srt"}, "subs.srt", "25 (PAL)"},
        DropCase{
            "subrip_then_video", {"subs.srt", "rate_30000_1001.avi"}, "subs.srt", "29.97 (NTSC)"},
        DropCase{"first_of_each",
                 {"subs.srt", "rate_50.mkv", "other.srt", "rate_25.mp4"},
                 "subs.srt",
                 "50"},
        DropCase{"sound_only_is_a_source", {"sound_only.mkv"}, "sound_only.mkv", std::nullopt},
        DropCase{"not_regular_files", {"fifo", "folder", "missing.srt"}, nullptr, std::nullopt},
        DropCase{"fifo_before_a_video", {"fifo", "rate_25.mp4"}, nullptr, "25 (PAL)"},
        DropCase{"nothing", {}, nullptr, std::nullopt}),
    testfiles::CaseName());

} // namespace
