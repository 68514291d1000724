// SubRip's HTML-like tags turned into MicroDVD control codes.
#pragma once

#include <string>
#include <string_view>

/// One subtitle's text (lines joined by "|") with its <i>, <b>, <u> and <font color> tags
/// replaced by MicroDVD style and colour codes at the start of the lines they wholly cover;
/// tags that cover part of a line are dropped, their text kept. SubStation override blocks
/// ("{\an8}", "{\i1\b1}") are taken out, their \i1, \i0, \b1, \b0, \u1 and \u0 counting as
/// the tags <i>, </i> ... One pass over the text, whatever it holds.
std::string SubRipMarkupToMicroDvd(std::string_view svText);
