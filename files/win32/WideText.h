// Text between the program's UTF-8 and the UTF-16 of every Windows call.
#pragma once

#include <string>
#include <string_view>

/// UTF-16 and UTF-8 of each other; a unit or byte that is not valid becomes U+FFFD.
std::string Utf8FromUtf16(std::wstring_view svText);
std::wstring Utf16FromUtf8(std::string_view svText);

/// The text in capitals as Windows compares file names: by the invariant upper case of each
/// character, not by a language's rules.
std::wstring UpperAsNames(std::wstring_view svText);
