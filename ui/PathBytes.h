#pragma once

#include <QString>

#include <string>

// The members hold a path as the bytes the system gives; the window shows and edits QStrings.
// Every crossing between the two goes through these two functions.

/// The system's bytes for a path typed or chosen in the window.
std::string PathBytesFromString(const QString& strPath);

/// The window's text for a path held as the system's bytes.
QString StringFromPathBytes(const std::string& strBytes);
