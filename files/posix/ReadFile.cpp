/*
 * Opens a file for reading, refusing folders, and reads it front to back, retrying reads a signal
 * interrupts; after a failed read, Read gives 0 until a regular file is rewound.
 */
#include "ReadFile.h"

#include "Interrupted.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CReadFile::CReadFile(const std::string& strPath, FileKinds eKinds)
{
    // The open never touches a FIFO or device, so it cannot block or make a device act.
    if (eKinds == FileKinds::regularOnly)
    {
        RegularFileOpening opening = OpenRegularFile(AT_FDCWD, strPath.c_str(), O_RDONLY);
        m_fd = std::move(opening.fd);
        m_nError = opening.error;
        m_bRegular = m_fd.IsOpen();
        return;
    }
    m_fd = OpenAt(AT_FDCWD, strPath.c_str(), O_RDONLY);
    struct stat st
    {
    };
    if (!m_fd.IsOpen() || ::fstat(m_fd.Get(), &st) != 0)
        m_nError = errno;
    else if (S_ISDIR(st.st_mode))
        m_nError = EISDIR;
    else
        m_bRegular = S_ISREG(st.st_mode);
    // A failed stat or a folder closes the descriptor, so IsOpen() is false whenever Error() is
    // set.
    if (m_nError != 0)
        m_fd.Close();
}

std::size_t CReadFile::Read(char* pBuffer, std::size_t nSize)
{
    if (!m_fd.IsOpen() || m_nError != 0)
        return 0;
    const ssize_t nRead = RetryOnInterrupt([&] { return ::read(m_fd.Get(), pBuffer, nSize); });
    if (nRead >= 0)
        return static_cast<std::size_t>(nRead);
    m_nError = errno;
    return 0;
}

bool CReadFile::Rewind()
{
    // Only a regular file gives the same bytes again; clearing the error lets Read continue after
    // a failure.
    if (!m_bRegular || ::lseek(m_fd.Get(), 0, SEEK_SET) != 0)
        return false;
    m_nError = 0;
    return true;
}

std::size_t CReadFile::SizeNow() const
{
    struct stat st
    {
    };
    if (!m_bRegular || ::fstat(m_fd.Get(), &st) != 0 || st.st_size < 0)
        return 0;
    return static_cast<std::size_t>(st.st_size);
}
