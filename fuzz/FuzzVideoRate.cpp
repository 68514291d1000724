// The video-rate reader on arbitrary bytes, read from memory as a file's content would be.
//
// Beyond "no crash, no hang": an outcome is a rate with no reason or a reason with no rate, a
// rate is positive, and a read leaves no file open behind it (the bytes are in memory, so
// nothing else may be opened at all). The reader caps libavformat's allocations at 64 MiB as the
// helper does, so an index bomb among the inputs is refused here as it is there.

#include "VideoFrameRate.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace
{
void Check(bool bHolds, const char* szWhat)
{
    if (!bHolds)
    {
        std::fprintf(stderr, "invariant broken: %s\n", szWhat);
        std::abort();
    }
}

std::size_t OpenFileCount()
{
    std::size_t nCount = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++nCount;
    return nCount;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    const std::size_t nOpenBefore = OpenFileCount();
    const VideoRateResult outcome = ReadVideoFrameRateFromBytes({pData, nSize});
    Check(OpenFileCount() == nOpenBefore, "a file left open");
    Check(outcome.rate.has_value() == (outcome.eProblem == VideoRateProblem::None),
          "a rate exactly when there is no failure");
    Check(outcome.rate.has_value() == outcome.strReason.empty(),
          "a reason exactly when there is no rate");
    Check(outcome.eProblem != VideoRateProblem::NotRegularFile &&
              outcome.eProblem != VideoRateProblem::CannotOpen,
          "bytes in memory are always there to read");
    if (outcome.rate)
        Check(outcome.rate->nNumerator > 0 && outcome.rate->nDenominator > 0, "a positive rate");
    return 0;
}
