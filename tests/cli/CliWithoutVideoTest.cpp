// quorvane-cli built without video reading: no option to read one, and a video as an input is
// an input like any other.

#include "CliRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
using testfiles::CTempDir;
using testfiles::Fixture;

TEST(CliWithoutVideo, HasNoOptionToReadOne)
{
    CTempDir dir;
    std::filesystem::copy_file(Fixture("cli", "movie.srt"), dir / "movie.srt");

    const CliResult help = RunCli(dir, "--help");
    EXPECT_EQ(help.nExit, 0);
    // Not even under --to.
    EXPECT_EQ(help.strOut.find("--frame-rate-from"), std::string::npos) << help.strOut;
    EXPECT_EQ(help.strOut.find("--verbose"), std::string::npos) << help.strOut;
    EXPECT_NE(help.strOut.find("not with -r, --header or --markup)"), std::string::npos)
        << help.strOut;

    const CliResult run = RunCli(dir, "--frame-rate-from film.mkv movie.srt");
    EXPECT_EQ(run.nExit, 2);
    EXPECT_EQ(run.strErr, "quorvane-cli: The following argument was not expected: "
                          "--frame-rate-from\nRun with --help for more information.\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "movie.txt"));
}

} // namespace
