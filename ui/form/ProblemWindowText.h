#pragma once

#include "Problem.h"

#include <string>

/// The window's text for a problem: its sentence, ended by a line feed as the window has always
/// shown every problem but an invalid frame rate.
std::string ProblemWindowText(const Problem& problem);
