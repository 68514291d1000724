// The disk of Windows: files reached through handles by UTF-16 paths, replaced through temporary
// files moved over their targets.
#pragma once

#include "Disk.h"

/// The Windows implementation of the disk. SystemDisk() gives one.
class CWindowsDisk : public CDisk
{
public:
    DiskOpening<CDiskReader> OpenRead(const std::string& strPath, FileKinds eKinds) override;
    FileReadState ReadWholeFile(const std::string& strPath, std::string& strBytes) override;
    DiskOpening<CDiskWriter> StartReplacement(const std::string& strPath, FileKinds eKinds,
                                              CReplacementBatch* pBatch = nullptr) override;
    std::unique_ptr<CReplacementBatch> StartBatch(CReplacementBatch::Report report) override;
    std::optional<FileIdentity> Identify(const std::string& strPath, FileKinds eKinds) override;
    ReplacedFile WhatWritingReplaces(const std::string& strPath) override;
    bool MayWriteIn(const std::string& strFolder) override;
    bool MayWrite(const std::string& strPath) override;
    bool CreatePrivateFolders(const std::string& strFolder) override;
};
