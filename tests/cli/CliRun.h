#pragma once

// Runs quorvane-cli as a user would, in a test's own folder.

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include <sys/wait.h>

struct CliResult
{
    int nExit = -1;
    std::string strOut;
    std::string strErr;
};

/// The line the command says once after the first record that does not read by default.
inline const std::string kLenientAdvice =
    "quorvane-cli: --lenient reads past what players pass over and names what it skips\n";

/// Runs quorvane-cli in dir with the arguments (shell syntax) and stdin from szStdin, if any.
inline CliResult RunCli(const testfiles::CTempDir& dir, const std::string& strArgs,
                        const char* szStdin = nullptr)
{
    const std::string strStdin = szStdin != nullptr ? szStdin : "/dev/null";
    const std::string strCommand = "cd '" + dir.Path().string() +
                                   "' && '" QUORVANE_BIN_DIR "/quorvane-cli' " + strArgs + " <" +
                                   strStdin + " >cli.out 2>cli.err";
    const int nStatus = std::system(strCommand.c_str());
    CliResult result;
    if (WIFEXITED(nStatus))
        result.nExit = WEXITSTATUS(nStatus);
    result.strOut = testfiles::ReadBytes(dir / "cli.out");
    result.strErr = testfiles::ReadBytes(dir / "cli.err");
    return result;
}

/// One source converted to standard output: "film.srt" holds strSource, and the command is run
/// as szOptions + " -o - film.srt". Its TEST_P is in CliReadingTest.cpp; other files instantiate
/// it with tables of their own.
struct ReadingCase
{
    const char* szName;
    const char* szOptions;
    std::string strSource;
    int nExit;
    std::string strStdout;
    std::string strStderr;
};

inline std::ostream& operator<<(std::ostream& os, const ReadingCase& c)
{
    return os << c.szName;
}

class CliReadingTest : public ::testing::TestWithParam<ReadingCase>
{
};
