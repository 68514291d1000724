// Settings of the whole process that each program's main makes before it touches a file.
#pragma once

/// Makes a write beyond the process's file-size limit fail with an error, so that it can be
/// reported, instead of ending the process.
void ReportOversizedWrites();
