/*
 * Splits a block of dialog initialisation data into records. Each record is an 8-byte
 * little-endian head of id, message and length, followed by that many bytes. Parsing stops at a
 * zero id or when fewer than two bytes remain.
 */
#include "DialogInitData.h"

#include <algorithm>
#include <cstddef>

namespace
{

std::uint32_t ReadLittleEndian(std::span<const std::uint8_t> bytes)
{
    std::uint32_t nValue = 0;
    // Reads from the last byte down, so the bytes 0x34 0x12 give 0x1234.
    for (std::size_t i = bytes.size(); i-- > 0;)
        nValue = (nValue << 8) | bytes[i];
    return nValue;
}

} // namespace

std::optional<std::vector<DialogInitRecord>> ParseDialogInitData(std::span<const std::uint8_t> data)
{
    constexpr std::size_t kHeadSize = 8;
    std::vector<DialogInitRecord> records;
    std::size_t nPos = 0;
    // Data that ends where a record would begin counts as ended, like an end mark.
    while (nPos + 2 <= data.size())
    {
        const auto nID = ReadLittleEndian(data.subspan(nPos, 2));
        if (nID == 0)
            break;
        if (data.size() - nPos < kHeadSize)
            return std::nullopt;
        const auto nMessage = ReadLittleEndian(data.subspan(nPos + 2, 2));
        const auto nLength = ReadLittleEndian(data.subspan(nPos + 4, 4));
        // This subtraction cannot wrap: the check above leaves at least kHeadSize bytes after
        // nPos.
        if (nLength > data.size() - nPos - kHeadSize)
            return std::nullopt;
        const auto text = data.subspan(nPos + kHeadSize, nLength);
        const auto itEnd = std::find(text.begin(), text.end(), std::uint8_t{0});
        records.push_back({static_cast<int>(nID), nMessage, std::string(text.begin(), itEnd)});
        nPos += kHeadSize + nLength;
    }
    return records;
}
