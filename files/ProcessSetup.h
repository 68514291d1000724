// Settings of the whole process that each program's main makes before it touches a file.
#pragma once

/// Makes a write beyond the process's file-size limit fail with an error, so that it can be
/// reported, instead of ending the process.
void ReportOversizedWrites();

/// Raises the process's limit on open descriptors as far as it may go (its hard limit), for a
/// command that keeps many outputs open to put them in place together.
void RaiseOpenFileLimit();
