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

/// The bytes of the regular file open at nFd, which the result owns and closes; null (nFd
/// closed) when it is not a regular file.
std::unique_ptr<CMediaBytes> DescriptorMediaBytes(int nFd);
