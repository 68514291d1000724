// The one place of the video module that calls the system.
#include "MediaBytes.h"

#include "Interrupted.h"
#include "RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

/// A regular file read with pread; closed with the object.
class CFileMediaBytes : public CMediaBytes
{
public:
    // The size is taken once, from fstat, and not read again, so a file that changes length later
    // keeps this size.
    CFileMediaBytes(int nFd, std::int64_t nSize) : m_nFd(nFd), m_nSize(nSize) {}
    ~CFileMediaBytes() override { ::close(m_nFd); }
    CFileMediaBytes(const CFileMediaBytes&) = delete;
    CFileMediaBytes& operator=(const CFileMediaBytes&) = delete;

    std::int64_t Size() const override { return m_nSize; }

    std::int64_t ReadAt(std::int64_t nOffset, unsigned char* pBuffer, std::int64_t nCount) override
    {
        const ssize_t nRead = RetryOnInterrupt(
            [&] {
                return ::pread(m_nFd, pBuffer, static_cast<std::size_t>(nCount),
                               static_cast<off_t>(nOffset));
            });
        // errno is read straight after pread; a failure such as EIO returns -EIO, which ReadPacket
        // turns back into AVERROR(EIO).
        return nRead >= 0 ? nRead : -errno;
    }

private:
    int m_nFd;
    std::int64_t m_nSize;
};

} // namespace

std::int64_t CMemoryMediaBytes::Size() const
{
    return static_cast<std::int64_t>(m_bytes.size());
}

std::int64_t CMemoryMediaBytes::ReadAt(std::int64_t nOffset, unsigned char* pBuffer,
                                       std::int64_t nCount)
{
    // An offset at or past the end clamps to zero: size 10, offset 12, count 4 gives 0, which
    // ReadPacket takes as the end.
    const std::int64_t nAvailable = std::max<std::int64_t>(Size() - nOffset, 0);
    const std::int64_t nCopied = std::min(nCount, nAvailable);
    if (nCopied > 0)
        std::memcpy(pBuffer, m_bytes.data() + nOffset, static_cast<std::size_t>(nCopied));
    return nCopied;
}

std::unique_ptr<CMediaBytes> DescriptorMediaBytes(int nFd)
{
    struct stat status
    {
    };
    // The descriptor is closed on either failure, so the caller never owns it after this call; a
    // directory or pipe gives null.
    if (::fstat(nFd, &status) != 0 || !S_ISREG(status.st_mode))
    {
        ::close(nFd);
        return nullptr;
    }
    return std::make_unique<CFileMediaBytes>(nFd, static_cast<std::int64_t>(status.st_size));
}
