#include "FrameRateText.h"

#include <array>
#include <cstdio>

std::string FrameRateNumberText(double dRate)
{
    // printf rounds the binary value itself, so 23.976f (23.9759998...) still prints 23.976.
    std::array<char, 64> szText{};
    std::snprintf(szText.data(), szText.size(), "%.3f", dRate);
    std::string strText = szText.data();
    strText.erase(strText.find_last_not_of('0') + 1);
    if (strText.back() == '.')
        strText.pop_back();
    return strText;
}
