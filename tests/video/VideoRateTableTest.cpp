// Every container the README names, with the codecs it usually carries, at the common rates:
// the files tools/make-video-fixtures.sh made, each named after the rate it was made with.
#include "VideoFrameRate.h"
#include "VideoRateRead.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{
using testfiles::Fixture;
namespace fs = std::filesystem;

struct TableFile
{
    std::string strName; ///< CONTAINER-CODEC-RATE.EXT
    double dRate = 0; ///< the rate it was made with, from RATE (NUMERATOR or NUMERATOR_DENOMINATOR)
};

std::ostream& operator<<(std::ostream& os, const TableFile& file)
{
    return os << file.strName;
}

double RateInName(const std::string& strName)
{
    const std::string strRate =
        strName.substr(strName.rfind('-') + 1, strName.rfind('.') - strName.rfind('-') - 1);
    int nNumerator = 0;
    int nDenominator = 1;
    const auto numerator =
        std::from_chars(strRate.data(), strRate.data() + strRate.size(), nNumerator);
    if (numerator.ptr != strRate.data() + strRate.size())
        std::from_chars(numerator.ptr + 1, strRate.data() + strRate.size(), nDenominator);
    return static_cast<double>(nNumerator) / nDenominator;
}

std::vector<TableFile> TableFiles()
{
    std::vector<TableFile> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(Fixture("video", "rates")))
    {
        const std::string strName = entry.path().filename().string();
        files.push_back({strName, RateInName(strName)});
    }
    std::ranges::sort(files, {}, &TableFile::strName);
    return files;
}

std::string CaseNameOf(const ::testing::TestParamInfo<TableFile>& info)
{
    std::string strName = info.param.strName;
    std::ranges::replace_if(
        strName, [](char c) { return c == '-' || c == '.'; }, '_');
    return strName;
}

class VideoRateTableTest : public ::testing::TestWithParam<TableFile>
{
};

double RateOf(const VideoRateResult& result)
{
    return result.rate ? static_cast<double>(result.rate->nNumerator) / result.rate->nDenominator
                       : 0;
}

TEST_P(VideoRateTableTest, GivesTheRateTheFileWasMadeWith)
{
    const fs::path path = Fixture("video", "rates/" + GetParam().strName);
    const VideoRateResult read = ReadVideoFrameRate(path);
    EXPECT_NEAR(RateOf(read), GetParam().dRate, 0.001) << read.strReason;
    const VideoRateResult helper =
        ReadVideoFrameRateInHelper(path, QUORVANE_VIDEO_HELPER_FOR_TESTS,
                                   std::chrono::seconds{QUORVANE_VIDEO_HELPER_SECONDS_FOR_TESTS});
    EXPECT_EQ(helper.rate, read.rate) << helper.strReason;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, VideoRateTableTest, ::testing::ValuesIn(TableFiles()),
                         CaseNameOf);

TEST(VideoRateTable, CoversEveryContainerTheReadmeNames)
{
    // The README's list: Matroska/WebM, MP4/MOV, AVI, MPEG-PS, MPEG-TS, FLV, Ogg, ASF/WMV, NUT,
    // MXF, DV, RealMedia.
    const std::set<std::string> expected{"matroska", "webm", "mp4", "mov", "avi", "mpeg", "mpegts",
                                         "flv",      "ogg",  "asf", "nut", "mxf", "dv",   "rm"};
    std::set<std::string> made;
    for (const TableFile& file : TableFiles())
        made.insert(file.strName.substr(0, file.strName.find('-')));
    EXPECT_EQ(made, expected);
}

TEST(VideoRateTable, AVariableRateIsNoRate)
{
    // A second at 30 frames per second, then one at 15: no one rate converts its subtitles.
    const VideoRateResult result = ReadVideoFrameRate(Fixture("video", "variable_30_then_15.mp4"));
    EXPECT_FALSE(result.rate);
    EXPECT_EQ(result.eProblem, VideoRateProblem::VariableRate);
    EXPECT_EQ(result.strReason, "variable frame rate");
}

} // namespace
