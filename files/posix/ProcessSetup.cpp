/*
 * Makes writes past the file size limit fail with an error instead of ending the process, and
 * raises the open-file limit to its ceiling.
 */
#include "ProcessSetup.h"

#include <csignal>

#include <sys/resource.h>

void ReportOversizedWrites()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

void RaiseOpenFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max)
    {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}
