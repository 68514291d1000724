#include "FrameTiming.h"

#include "AsciiChars.h"

#include <charconv>
#include <cmath>
#include <string>

namespace
{
/// Length of the run of digits at nPos.
std::size_t DigitsAt(std::string_view svText, std::size_t nPos)
{
    std::size_t nEnd = nPos;
    while (nEnd < svText.size() && IsAsciiDigit(svText[nEnd]))
        ++nEnd;
    return nEnd - nPos;
}
} // namespace

FrameRate ParseFrameRate(std::string_view svText)
{
    // The accepted form is plain decimal: sign, digits, optional point and digits, and an
    // exponent only when it is complete. Words such as "inf" and hex forms are not numbers here.
    std::size_t nPos = 0;
    while (nPos < svText.size() && IsAsciiWhitespace(svText[nPos]))
        ++nPos;
    bool bNegative = false;
    if (nPos < svText.size() && (svText[nPos] == '+' || svText[nPos] == '-'))
        bNegative = svText[nPos++] == '-';
    const std::size_t nStart = nPos;
    const std::size_t nWhole = DigitsAt(svText, nPos);
    std::size_t nDigits = nWhole;
    nPos += nWhole;
    // A comma between two digits is a decimal comma ("23,976"); anywhere else it ends the
    // number ("25, PAL").
    const bool bDecimalComma =
        nWhole > 0 && nPos < svText.size() && svText[nPos] == ',' && DigitsAt(svText, nPos + 1) > 0;
    if (nPos < svText.size() && (svText[nPos] == '.' || bDecimalComma))
    {
        const std::size_t nFraction = DigitsAt(svText, nPos + 1);
        nDigits += nFraction;
        nPos += 1 + nFraction;
    }
    FrameRate rate;
    if (nDigits == 0)
        return rate;
    if (nPos < svText.size() && (svText[nPos] == 'e' || svText[nPos] == 'E'))
    {
        std::size_t nExp = nPos + 1;
        if (nExp < svText.size() && (svText[nExp] == '+' || svText[nExp] == '-'))
            ++nExp;
        const std::size_t nExpDigits = DigitsAt(svText, nExp);
        if (nExpDigits > 0)
            nPos = nExp + nExpDigits;
    }
    // from_chars rounds the decimal text straight to the nearest float. Out of range means a
    // magnitude beyond the float range or below its smallest value: invalid either way.
    std::string strNumber(svText.substr(nStart, nPos - nStart));
    if (bDecimalComma)
        strNumber[nWhole] = '.';
    float fValue = 0.0f;
    const auto result =
        std::from_chars(strNumber.data(), strNumber.data() + strNumber.size(), fValue);
    rate.bNumber = true;
    if (result.ec != std::errc())
        return rate;
    rate.fRate = bNegative ? -fValue : fValue;
    rate.bValid = rate.fRate >= 10.0f && rate.fRate <= 100.0f;
    return rate;
}

// The rule, to the last digit. In double precision, every step rounded to nearest, exactly in
// this order:
//   t = ((((h * 60 + m) * 60 + s) * 10 + offset) * 100 + ms)
//   x = t * rate                    (the single-precision rate widened, exactly)
//   x = x * K                       (K = 36000 + stretch, a wrapping 32-bit sum)
//   x = x * 2.7777777777777777e-8   (the double just below 1/36,000,000)
// Then x is truncated toward zero, and the low 32 bits of that integer are the signed frame
// number, however large it is. An infinite or undefined x (only reachable with a rate far
// outside the valid range) gives 0. The engine is built without fused multiply-add.
std::int32_t TimeToFrame(const SubtitleTime& time, std::int32_t nOffset, std::int32_t nStretch,
                         float fRate)
{
    const auto nK = static_cast<std::int32_t>(static_cast<std::uint32_t>(36000) +
                                              static_cast<std::uint32_t>(nStretch));
    // Every step of t is an integer below 2^53 in magnitude for any 32-bit fields (at most
    // 2^31 * 3,661,101), so each double step is exact and the same steps in 64-bit integers give
    // the same t: a shorter chain of dependent steps, and this runs twice per record.
    std::int64_t nT = std::int64_t{time.nHours} * 60 + time.nMinutes;
    nT = nT * 60 + time.nSeconds;
    nT = nT * 10 + nOffset;
    nT = nT * 100 + time.nMillis;
    const auto t = static_cast<double>(nT);
    double x = t * static_cast<double>(fRate);
    x = x * nK;
    x = x * 2.7777777777777777e-8;

    // Inside the int64 range the conversion itself truncates. Beyond it a direct conversion is
    // undefined; reducing modulo 2^32 first is exact and keeps the same low 32 bits.
    constexpr double kInt64Limit = 9223372036854775808.0;
    double dWhole = x;
    if (!(x > -kInt64Limit && x < kInt64Limit))
    {
        if (!std::isfinite(x))
            return 0;
        dWhole = std::fmod(std::trunc(x), 4294967296.0);
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(dWhole)));
}
