#pragma once

// iconv(3) on Windows, over Windows' own conversions (MultiByteToWideChar, WideCharToMultiByte),
// so that the engine's character sets work the same way on both systems. Only what the engine
// asks of iconv: conversions from and to UTF-8, by the names of WindowsCharsetNames.

#include <cstddef>
#include <string>
#include <vector>

struct WindowsConverter;
using iconv_t = WindowsConverter*;

/// A conversion from fromcode to tocode, one of them UTF-8; (iconv_t)-1 for names not known here
/// or a code page this system does not have. "//TRANSLIT" after tocode: a character the set
/// cannot hold gets Windows' best fit, or "?".
iconv_t iconv_open(const char* tocode, const char* fromcode);

/// As iconv(3): converts what it can, moves the pointers past it, and gives (size_t)-1 with errno
/// E2BIG (no room), EILSEQ (a character that is not valid or that the set cannot hold) or EINVAL
/// (the input ends inside a character). None of these sets has shift states.
std::size_t iconv(iconv_t cd, char** inbuf, std::size_t* inbytesleft, char** outbuf,
                  std::size_t* outbytesleft);

int iconv_close(iconv_t cd);

/// The names of the sets, one spelling of each, for messages; any case and common aliases are
/// also known.
std::vector<std::string> WindowsCharsetNames();
