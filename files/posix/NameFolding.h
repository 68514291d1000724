// How a folder's file system folds names, found out by trying: what it takes as one name is
// whatever it refuses to create twice.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

/// For names of files not yet in the folder folderFd, the index of the first name that the
/// folder's file system takes as the same, for each name; its own index when none. The names
/// are made as empty files in a private folder made inside it for the purpose, which takes the
/// same rules, and removed again with it. Where no such folder can be made, each is its own.
std::vector<std::size_t> FirstOfSameNameIn(int folderFd, const std::vector<std::string>& names);
