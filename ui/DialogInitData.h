#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

/// The initialisation message that adds a string to a combo box's list.
inline constexpr unsigned kInitComboAddString = 0x0403;

/// One record of dialog initialisation data: a message for one control, with its text.
struct DialogInitRecord
{
    int nControlID = 0;
    unsigned nMessage = 0;
    std::string strText; ///< the data up to its first zero byte, in the system's 8-bit code
};

/// The records of initialisation data (little-endian id, message, length, then the data), up to
/// the end mark of a zero id. Nothing when a record runs past the end of the data.
std::optional<std::vector<DialogInitRecord>>
ParseDialogInitData(std::span<const std::uint8_t> data);
