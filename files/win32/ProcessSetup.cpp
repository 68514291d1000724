#include "ProcessSetup.h"

// Windows ends no process for a large write and limits no handles below what a batch holds: a
// file too large for its disk fails its write with an error number as any other failure does.

void ReportOversizedWrites() {}

void RaiseOpenFileLimit() {}
