// System calls that a signal handler may interrupt before they have done anything.
#pragma once

#include <cerrno>

/// Calls call() again for as long as it fails with EINTR; its last result, errno as it left it.
template <class Call> auto RetryOnInterrupt(Call call)
{
    auto result = call();
    while (result == -1 && errno == EINTR)
        result = call();
    return result;
}
