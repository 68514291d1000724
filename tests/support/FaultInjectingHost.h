#pragma once

// The one conversion-run host of the engine's tests and fuzz targets: its files in memory or on
// disk, with faults laid over them where a case asks, and a log of everything the run did with
// them. It uses no test framework, so that the fuzz targets can use it too.

#include "ConversionRun.h"
#include "MemoryDisk.h"

#include <cerrno>
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// A problem in a few words, for logs and failure reports: the kind, then the path, the record,
/// the line and the system's error number where they are given.
std::string Describe(const Problem& problem);

/// How GoogleTest prints a problem.
void PrintTo(const Problem& problem, std::ostream* pStream);

namespace testsupport
{
/// A run's host whose files are on a CMemoryDisk: in memory (the source's bytes, whatever path is
/// opened, the output a string that a successful close puts in place) or on the system's disk
/// beneath, with the faults laid over them. It records the
/// problems, the prompts and, in order, the events: "open source", "prompt NAME", "open output",
/// "write", "write fails", "close output", "close output fails", "drop output" (destroyed
/// unclosed), "close source" and "problem " + Describe(problem).
class CFaultInjectingHost : public CRunHost
{
    // First, so that the base and m_strOutput find it made.
    CMemoryDisk m_disk;
    bool m_bInMemory;

public:
    /// Files on disk, opened as the default host opens them (of the given kinds).
    explicit CFaultInjectingHost(FileFaults faults = {},
                                 FileKinds eDiskKinds = FileKinds::regularOnly);

    /// The source in memory, handed out in pieces of at most nPiece bytes; the output in
    /// m_strOutput, which holds strOldOutput until a close succeeds.
    CFaultInjectingHost(std::string_view source, FileFaults faults, std::size_t nPiece = kAll,
                        std::string strOldOutput = {});

    std::optional<std::string> PromptSavePath(const std::string& strInitialName) override;
    void ReportProblem(const Problem& problem) override;
    Opened<CByteSource> OpenSource(const std::string& strPath) override;
    Opened<CByteSink> OpenOutput(const std::string& strPath) override;

    /// What the prompt confirms; empty: the user cancels.
    std::optional<std::string> m_confirmed = "out.txt";

    std::vector<Problem> m_problems;
    std::vector<std::string> m_prompts; // the initial names the prompt was given
    std::vector<std::string> m_events;
    /// What a run must never do with its files (a write after a close or after a failed write,
    /// a second close, a close after a failed write); empty when it did none of it.
    std::vector<std::string> m_misuses;
    std::string m_strWritten;             // every byte written, in place or not
    std::vector<std::size_t> m_writeEnds; // m_strWritten's size after each write
    std::string& m_strOutput;             // in memory: what is in place
    int m_nSourcesOpened = 0;
    int m_nOutputsOpened = 0;
    int m_nOpen = 0; // sources and outputs neither closed nor dropped

private:
    class CSource;
    class CSink;
};
} // namespace testsupport
