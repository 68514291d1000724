#pragma once

// How a fuzz target stops on a broken invariant: libFuzzer saves the input that broke it.

#include <cstdio>
#include <cstdlib>
#include <string>

[[noreturn]] inline void Fail(const char* szWhat, const std::string& strDetail = {})
{
    std::fprintf(stderr, "invariant broken: %s %s\n", szWhat, strDetail.c_str());
    std::abort();
}

inline void Check(bool bHolds, const char* szWhat, const std::string& strDetail = {})
{
    if (!bHolds)
        Fail(szWhat, strDetail);
}
