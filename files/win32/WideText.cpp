/*
 * Converts text between UTF-8 and UTF-16 and upper-cases names through Windows calls; every
 * function returns empty for empty input before calling Windows, and each conversion asks for the
 * length first, then fills a string of that size.
 */
#include "WideText.h"

#include <windows.h>

#include <algorithm>

std::string Utf8FromUtf16(std::wstring_view svText)
{
    if (svText.empty())
        return {};
    const int nSize = static_cast<int>(svText.size());
    // With no buffer the call only counts the output; a failure returns 0, which max turns into an
    // empty string.
    const int nLength =
        WideCharToMultiByte(CP_UTF8, 0, svText.data(), nSize, nullptr, 0, nullptr, nullptr);
    std::string strText(static_cast<std::size_t>(std::max(nLength, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, svText.data(), nSize, strText.data(), nLength, nullptr,
                        nullptr);
    return strText;
}

std::wstring Utf16FromUtf8(std::string_view svText)
{
    if (svText.empty())
        return {};
    const int nSize = static_cast<int>(svText.size());
    const int nLength = MultiByteToWideChar(CP_UTF8, 0, svText.data(), nSize, nullptr, 0);
    std::wstring strText(static_cast<std::size_t>(std::max(nLength, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, svText.data(), nSize, strText.data(), nLength);
    return strText;
}

std::wstring UpperAsNames(std::wstring_view svText)
{
    if (svText.empty())
        return {};
    std::wstring strUpper(svText.size(), L'\0');
    const int nLength = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, svText.data(),
                                      static_cast<int>(svText.size()), strUpper.data(),
                                      static_cast<int>(strUpper.size()), nullptr, nullptr, 0);
    // LCMapStringEx returns 0 on failure, which leaves the result empty.
    strUpper.resize(nLength > 0 ? static_cast<std::size_t>(nLength) : 0);
    return strUpper;
}
