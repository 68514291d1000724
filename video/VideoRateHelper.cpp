// quorvane-video-rate: reads the frame rate of the video its one argument names (an absolute
// path) and writes the answer line on its standard output. Started by CVideoRateRead, which kills
// it at its deadline. It holds nothing a crafted file could use: no environment, the root folder,
// no capabilities, no way to gain privileges, limits on memory and processor time, and once the
// video is open a system-call filter.

#include "VideoFrameRate.h"
#include "VideoRateRead.h"

#include <cerrno>
#include <string>

#include <linux/capability.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// Address space: the libraries mapped, a 64 MiB allocation and room to spare. AddressSanitizer
// reserves terabytes of it, so a sanitizer build goes without.
constexpr rlim_t kAddressSpace = rlim_t{512} << 20;
constexpr bool kSanitized = QUORVANE_SANITIZED != 0;
// Processor seconds: the helper's real limit, whatever the machine's load.
constexpr rlim_t kProcessorSeconds = 3;

void Limit(int nResource, rlim_t nValue)
{
    const rlimit limit{nValue, nValue};
    ::setrlimit(nResource, &limit);
}

/// No capability left, even run by root, and none to gain by running another program.
bool DropPrivileges()
{
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    // The bounding set: a capability the kernel does not know ends the loop.
    for (int nCapability = 0; ::prctl(PR_CAPBSET_READ, nCapability, 0, 0, 0) >= 0; ++nCapability)
        if (::prctl(PR_CAPBSET_DROP, nCapability, 0, 0, 0) != 0 && errno != EPERM)
            return false;
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    return ::syscall(SYS_capset, &header, none) == 0;
}

/// From here on only what reading the open video, allocating and answering need; any other
/// call kills the process. Opening a file or a socket fails instead: libavformat asks iconv for
/// a converter (a file) while reading an ordinary MPEG-TS service name, and does without.
bool EnterSystemCallFilter()
{
    scmp_filter_ctx pFilter = seccomp_init(SCMP_ACT_KILL_PROCESS);
    if (pFilter == nullptr)
        return false;
    bool bAdded = true;
    for (const int nCall :
         {SCMP_SYS(read),         SCMP_SYS(pread64),      SCMP_SYS(readv),
          SCMP_SYS(lseek),        SCMP_SYS(fstat),        SCMP_SYS(newfstatat),
          SCMP_SYS(close),        SCMP_SYS(brk),          SCMP_SYS(mmap),
          SCMP_SYS(munmap),       SCMP_SYS(mremap),       SCMP_SYS(mprotect),
          SCMP_SYS(madvise),      SCMP_SYS(futex),        SCMP_SYS(clock_gettime),
          SCMP_SYS(gettimeofday), SCMP_SYS(rt_sigreturn), SCMP_SYS(rt_sigprocmask),
          SCMP_SYS(getpid),       SCMP_SYS(gettid),       SCMP_SYS(exit),
          SCMP_SYS(exit_group)})
        bAdded = bAdded && seccomp_rule_add(pFilter, SCMP_ACT_ALLOW, nCall, 0) == 0;
    // Writing only the answer.
    const scmp_arg_cmp toAnswer{0, SCMP_CMP_EQ, STDOUT_FILENO, 0};
    bAdded = bAdded && seccomp_rule_add(pFilter, SCMP_ACT_ALLOW, SCMP_SYS(write), 1, toAnswer) == 0;
    for (const int nCall : {SCMP_SYS(open), SCMP_SYS(openat), SCMP_SYS(openat2), SCMP_SYS(socket)})
        bAdded = bAdded && seccomp_rule_add(pFilter, SCMP_ACT_ERRNO(EACCES), nCall, 0) == 0;
    const bool bLoaded = bAdded && seccomp_load(pFilter) == 0;
    seccomp_release(pFilter);
    return bLoaded;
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
    if (!DropPrivileges())
        return 1;
    const std::string strPath = argc > 1 ? argv[1] : "";
    const VideoFileOpening opening = OpenVideoFile(strPath);
    if (opening.nFd < 0)
        return WriteAll(VideoRateAnswerLine(std::nullopt, opening.eProblem, opening.nError)) ? 0
                                                                                             : 1;
    // The sanitizers' leak check at exit needs clone, ptrace and more: their builds go without
    // the filter (and are never what users run).
    if (!kSanitized && !EnterSystemCallFilter())
        return 1;
    const VideoRateResult outcome = ReadVideoFrameRateFromDescriptor(opening.nFd, strPath);
    return WriteAll(VideoRateAnswerLine(outcome.rate, outcome.eProblem)) ? 0 : 1;
}
