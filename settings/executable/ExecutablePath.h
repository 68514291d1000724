// The running executable and the names derived from it. Standard C++ only.
#pragma once

#include <string>

/// How a path separates its folders: Windows (backslash, slash, colon; executables carry an
/// extension) or POSIX (slash only; an executable's whole file name is its name).
enum class PathStyle
{
    Windows,
    Posix,
};

/// The path style of the system this program runs on.
#ifdef _WIN32
inline constexpr PathStyle kHostPathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kHostPathStyle = PathStyle::Posix;
#endif

/// The running executable's full path; empty when the system cannot tell.
std::string RunningExecutablePath();

/// The application's name (the caption of every message box) for the executable at strExePath.
std::string ApplicationNameForExecutable(const std::string& strExePath,
                                         PathStyle style = kHostPathStyle);
