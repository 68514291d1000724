// The file layer as the program sees it: the disk (Disk.h), through which every file is opened,
// replaced and compared, and the settings of the whole process that each program's main makes
// before it touches a file (ProcessSetup.h).
#pragma once

#include "Disk.h"
#include "ProcessSetup.h"
