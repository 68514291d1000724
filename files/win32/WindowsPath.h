// How a path the program holds (UTF-8, either slash, relative or absolute) reaches Windows.
#pragma once

#include <string>
#include <string_view>

/// The path as Windows calls take it: UTF-16, made absolute against the working folder and
/// prefixed with \\?\ (\\?\UNC\ for a share), so that no length limit applies and no name is
/// taken for a device. A device path (\\.\...) is passed as it is.
std::wstring SystemPath(std::string_view svPath);

/// Where the last component of a path begins: after its last '\', '/' or drive's ':'.
std::size_t LastComponentAt(std::string_view svPath);

/// Whether the last component is one of the names Windows keeps for its devices (CON, PRN, AUX,
/// NUL, COM1-COM9, LPT1-LPT9, CONIN$, CONOUT$), in any case and with any extension: nul.txt is
/// the device too wherever Windows reads the name without \\?\.
bool IsReservedDeviceName(std::string_view svPath);

/// For a path that is a device name alone (NUL, con, COM1:), the device's own path (\\.\NUL);
/// empty for anything else.
std::wstring BareDevicePath(std::string_view svPath);

/// Whether the last component holds '*' or '?', which no Windows file name does.
bool HasWildcardName(std::string_view svPath);
