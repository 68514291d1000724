// The frame-rate text on arbitrary bytes: the reader must agree with the C library's strtof
// wherever the two read the same forms (a leading number with a point, or a decimal comma given
// to the library as a point), in whether it reads a number, whether the rate is valid (10 to
// 100) and its value.

#include "FrameTiming.h"
#include "FuzzCheck.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{
/// The frame-rate reader against the C library's, where the two read the same forms: both give
/// the nearest float, so validity and value must agree.
void CheckRateAgainstLibrary(const std::string& strRate, const FrameRate& rate)
{
    // The library knows no decimal comma: it is given a point where one stands between the
    // digits of the leading number and the next digit.
    std::string strLibraryText = strRate;
    std::size_t nAt = strLibraryText.find_first_not_of(" \t\n\v\f\r");
    if (nAt != std::string::npos && (strLibraryText[nAt] == '+' || strLibraryText[nAt] == '-'))
        ++nAt;
    const std::size_t nComma = nAt == std::string::npos
                                   ? std::string::npos
                                   : strLibraryText.find_first_not_of("0123456789", nAt);
    if (nComma != std::string::npos && nComma > nAt && strLibraryText[nComma] == ',' &&
        nComma + 1 < strLibraryText.size() && strLibraryText[nComma + 1] >= '0' &&
        strLibraryText[nComma + 1] <= '9')
        strLibraryText[nComma] = '.';
    const char* pBegin = strLibraryText.c_str();
    char* pEnd = nullptr;
    errno = 0;
    const float fLibrary = std::strtof(pBegin, &pEnd);
    const std::string_view consumed(pBegin, static_cast<std::size_t>(pEnd - pBegin));
    // Hexadecimal, infinity and not-a-number are the library's alone.
    if (consumed.find_first_of("xXiInN") != std::string_view::npos)
        return;
    // The text stops at its first zero byte for the library only.
    if (strRate.find('\0') != std::string::npos)
        return;
    Check(rate.bNumber == !consumed.empty(), "rate text read as a number by one reader only",
          strRate);
    const bool bLibraryValid = !consumed.empty() && fLibrary >= 10.0f && fLibrary <= 100.0f;
    Check(rate.bValid == bLibraryValid, "rate validity differs from strtof", strRate);
    if (rate.bValid)
        Check(rate.fRate == fLibrary, "rate value differs from strtof", strRate);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    const std::string strRate(reinterpret_cast<const char*>(pData), nSize);
    CheckRateAgainstLibrary(strRate, ParseFrameRate(strRate));
    return 0;
}
