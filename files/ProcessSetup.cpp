/*
 * Ignores SIGXFSZ, so an oversized write fails with EFBIG instead.
 */
#include "ProcessSetup.h"

#include <csignal>

void ReportOversizedWrites()
{
    std::signal(SIGXFSZ, SIG_IGN);
}
