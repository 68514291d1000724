// The check of a batch before anything is written, in time that grows with the batch as
// n log n: every file is looked at once and the outputs are told apart through sorted keys.
#pragma once

#include "Disk.h"

#include <string>
#include <vector>

/// Why the batch must not run, before anything is written: an output that is one of the
/// inputs, or two inputs that would write one output, whether the names are one or only the
/// folder's file system takes them as one (FAT's case, a normalising folder's Unicode). Empty when
/// the batch is sound. Input i writes outputs[i]; "-" is standard input or output, never a file on
/// the disk.
std::string BatchRefusal(CDisk& disk, const std::vector<std::string>& inputs,
                         const std::vector<std::string>& outputs);
