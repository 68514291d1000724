// What the command line needs of its system: its arguments, its standard streams and messages,
// the inputs a shell leaves unexpanded, and where the names of the character sets are listed.
#pragma once

#include "Disk.h"

#include <string>
#include <string_view>
#include <vector>

/// The program's arguments in UTF-8, its own name first.
std::vector<std::string> ProgramArguments(int argc, char** argv);

/// Makes standard input and output carry bytes as they are.
void PrepareStandardStreams();

/// Writes UTF-8 text to standard error, so that a console shows every character.
void WriteMessage(std::string_view svText);

/// The inputs with each pattern the shell left for the program expanded to the names it
/// matches, sorted; a pattern that matches nothing stays as it is, to be reported as not found.
std::vector<std::string> ExpandedInputs(CDisk& disk, const std::vector<std::string>& inputs);

/// Where a user finds the names of the character sets, for the hint after an unknown one.
std::string CharsetNamesHint();

/// Which names --encoding takes, as its help says it.
std::string CharsetNamesHelp();
