// SubRip's HTML-like tags turned into MicroDVD control codes.
#pragma once

#include <string>
#include <string_view>

/// One subtitle's text (lines joined by "|") with its <i>, <b>, <u> and <font color> tags
/// replaced by MicroDVD style and colour codes at the start of the lines they wholly cover;
/// tags that cover part of a line are dropped, their text kept.
std::string SubRipMarkupToMicroDvd(std::string_view strText);
