// quorvane-video-rate: reads the frame rate of the video on its standard input (its name, the
// only argument, hints at the container) and writes the answer line on its standard output.
// Started by CVideoRateRead, which kills it at its deadline; its own limits keep a hostile file
// from taking the machine's memory or a processor meanwhile.

#include "VideoFrameRate.h"
#include "VideoRateRead.h"

#include <cerrno>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace
{
// Address space: the libraries mapped, a 64 MiB allocation and room to spare. AddressSanitizer
// reserves terabytes of it, so a sanitizer build goes without.
constexpr rlim_t kAddressSpace = rlim_t{512} << 20;
constexpr bool kSanitized = QUORVANE_SANITIZED != 0;
// Processor seconds: past the deadline anyway, in case the caller fails to kill.
constexpr rlim_t kProcessorSeconds = 3;

void Limit(int nResource, rlim_t nValue)
{
    const rlimit limit{nValue, nValue};
    ::setrlimit(nResource, &limit);
}

bool WriteAll(const std::string& strText)
{
    std::size_t nWritten = 0;
    while (nWritten < strText.size())
    {
        const ssize_t nGot =
            ::write(STDOUT_FILENO, strText.data() + nWritten, strText.size() - nWritten);
        if (nGot < 0 && errno == EINTR)
            continue;
        if (nGot <= 0)
            return false;
        nWritten += static_cast<std::size_t>(nGot);
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (!kSanitized)
        Limit(RLIMIT_AS, kAddressSpace);
    Limit(RLIMIT_CPU, kProcessorSeconds);
    Limit(RLIMIT_CORE, 0);
    const std::string strName = argc > 1 ? argv[1] : "";
    const VideoRateResult outcome = ReadVideoFrameRateFromDescriptor(STDIN_FILENO, strName);
    return WriteAll(VideoRateAnswerLine(outcome.rate, outcome.eProblem)) ? 0 : 1;
}
