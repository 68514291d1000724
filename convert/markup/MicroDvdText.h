// MicroDVD text turned into SubRip text lines.
#pragma once

#include <string>
#include <string_view>

/// The SubRip lines, each ended by LF, of one MicroDVD subtitle's text: its "|" separate the
/// lines, and a line with nothing but blanks (space, tab, CR, VT, FF) once its codes are gone
/// is dropped. The control codes {y:i}, {y:b}, {y:u} (several as {y:i,b}) become <i>, <b>, <u>
/// around their line and {c:$BBGGRR} becomes <font color="#RRGGBB"> around it; upper-case
/// {Y:...} and {C:...} hold for their line and every later one. Every other {letter:...} code
/// is dropped.
std::string SubRipLinesFromMicroDvd(std::string_view text);
