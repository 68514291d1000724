#include "NameFolding.h"

#include "Descriptor.h"
#include "TemporaryFiles.h"

#include <cerrno>
#include <map>
#include <numeric>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/// The index of the probe file open as fd, told by its number or else, when bNumbered, by the
/// index it holds; nEnd when neither tells one below it.
std::size_t MadeIndex(int fd, const std::map<ino_t, std::size_t>& madeBy, bool bNumbered,
                      std::size_t nEnd)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        return nEnd;
    if (const auto it = madeBy.find(st.st_ino); it != madeBy.end())
        return it->second;
    std::size_t nHeld = nEnd;
    return bNumbered && ::read(fd, &nHeld, sizeof nHeld) == sizeof nHeld && nHeld < nEnd ? nHeld
                                                                                         : nEnd;
}

/// Makes the names as files in a fresh probe folder in folderFd, each holding its index when
/// bNumbered, and marks in first the names that exist already when their turn comes. A name met
/// again is told by its file's number, or else by the index it holds; false when one could be
/// told by neither.
bool Probe(int folderFd, const std::vector<std::string>& names, bool bNumbered,
           std::vector<std::size_t>& first)
{
    const TemporaryFile probe = CreateProbeFolder(folderFd);
    if (!probe.fd.IsOpen())
        return true;
    bool bTold = true;
    std::map<ino_t, std::size_t> madeBy;
    std::vector<std::size_t> made;
    for (std::size_t i = 0; i < names.size() && bTold; ++i)
    {
        const CFileDescriptor file = OpenAt(probe.fd.Get(), names[i].c_str(),
                                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        struct stat st
        {
        };
        if (file.IsOpen())
        {
            made.push_back(i);
            if (::fstat(file.Get(), &st) == 0)
                madeBy.try_emplace(st.st_ino, i);
            if (bNumbered)
                (void)::write(file.Get(), &i, sizeof i);
            continue;
        }
        if (errno != EEXIST)
            continue;
        // Only names made here are in the probe folder: one that exists is one of them. Some
        // file systems (FUSE's) number a file by the name it was reached by.
        const CFileDescriptor existing =
            OpenAt(probe.fd.Get(), names[i].c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        const std::size_t nFound =
            existing.IsOpen() ? MadeIndex(existing.Get(), madeBy, bNumbered, i) : i;
        if (nFound < i)
            first[i] = nFound;
        else
            bTold = false;
    }
    for (const std::size_t i : made)
        ::unlinkat(probe.fd.Get(), names[i].c_str(), 0);
    ::unlinkat(folderFd, probe.name.c_str(), AT_REMOVEDIR);
    return bTold;
}
} // namespace

std::vector<std::size_t> FirstOfSameNameIn(int folderFd, const std::vector<std::string>& names)
{
    std::vector<std::size_t> first(names.size());
    std::iota(first.begin(), first.end(), std::size_t{0});
    // Empty files first, which cost the disk no space; numbered ones where that is not enough.
    if (!Probe(folderFd, names, false, first))
    {
        std::iota(first.begin(), first.end(), std::size_t{0});
        Probe(folderFd, names, true, first);
    }
    return first;
}
