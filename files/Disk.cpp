#include "Disk.h"

bool CDisk::IsSameFile(const std::string& strPathA, const std::string& strPathB)
{
    const std::optional<FileIdentity> a = Identify(strPathA, FileKinds::regularOnly);
    return a && a == Identify(strPathB, FileKinds::any);
}

bool CDisk::ReplaceFileContents(const std::string& strPath,
                                const std::function<bool(CDiskWriter&)>& writeContent)
{
    const DiskOpening<CDiskWriter> opened = StartReplacement(strPath, FileKinds::regularOnly);
    return opened.pFile != nullptr && writeContent(*opened.pFile) && opened.pFile->Commit();
}
