/*
 * Default CDisk behaviour built only on its virtual calls: comparing two paths by identity,
 * replacing a file through a writer that commits only on success, and a name check that counts
 * every path as its own.
 */
#include "Disk.h"

bool CDisk::IsSameFile(const std::string& strPathA, const std::string& strPathB)
{
    // A missing or non-regular first path gives false; an empty optional from the second path
    // never equals a present one.
    const std::optional<FileIdentity> a = Identify(strPathA, FileKinds::regularOnly);
    return a && a == Identify(strPathB, FileKinds::any);
}

bool CDisk::ReplaceFileContents(const std::string& strPath,
                                const std::function<bool(CDiskWriter&)>& writeContent)
{
    const DiskOpening<CDiskWriter> opened = StartReplacement(strPath, FileKinds::regularOnly);
    return opened.pFile != nullptr && writeContent(*opened.pFile) && opened.pFile->Commit();
}

std::vector<std::size_t> CDisk::FirstOfSameName(const std::vector<std::string>& paths)
{
    // A disk whose keys for new files already fold as its file systems do.
    std::vector<std::size_t> first(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        first[i] = i;
    return first;
}
