// The bytes libavformat reads: a file's or memory's, by position.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

/// Bytes read by position, with a known size.
class CMediaBytes
{
public:
    virtual ~CMediaBytes() = default;

    /// The number of bytes.
    virtual std::int64_t Size() const = 0;

    /// Reads up to nCount bytes at nOffset (within the size); the count read, or -errno.
    virtual std::int64_t ReadAt(std::int64_t nOffset, unsigned char* pBuffer,
                                std::int64_t nCount) = 0;
};

/// Bytes in memory that outlive the reader.
class CMemoryMediaBytes : public CMediaBytes
{
public:
    explicit CMemoryMediaBytes(std::span<const unsigned char> bytes) : m_bytes(bytes) {}

    std::int64_t Size() const override;
    std::int64_t ReadAt(std::int64_t nOffset, unsigned char* pBuffer, std::int64_t nCount) override;

private:
    std::span<const unsigned char> m_bytes;
};

/// A file opened for the rate, or why it was not.
struct MediaFileOpening
{
    std::unique_ptr<CMediaBytes> pBytes; ///< null when not opened
    bool bNotRegular = false;            ///< not a regular file, so never opened
    int nError = 0;                      ///< errno of a failed open
};

/// Opens a regular file for reading, close-on-exec; anything else is refused before it is
/// opened, so that a FIFO or a device can never block or be disturbed.
MediaFileOpening OpenMediaFile(const std::string& strPath);
