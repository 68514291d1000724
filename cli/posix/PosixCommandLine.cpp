// The command line on POSIX systems: arguments and streams are bytes already, and the shell
// expands patterns.
#include "CommandLine.h"

#include <cstdio>

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    return {argv, argv + argc};
}

void PrepareStandardStreams() {}

void WriteMessage(std::string_view svText)
{
    std::fwrite(svText.data(), 1, svText.size(), stderr);
}

std::vector<std::string> ExpandedInputs(CDisk& /*disk*/, const std::vector<std::string>& inputs)
{
    return inputs;
}

std::string CharsetNamesHint()
{
    return "see iconv --list";
}

std::string CharsetNamesHelp()
{
    return "any name iconv knows (" + CharsetNamesHint() + ")";
}
