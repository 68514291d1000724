/*
 * Wraps CRunHost so a test can see what a run did: each prompt, problem report, open, write and
 * close is appended to an event log in order. Opened streams are wrapped in CSource and CSink,
 * which count themselves in m_nOpen while alive. CSink also records misuses and collects the bytes
 * of every write that succeeded. In memory, every path maps to one source entry and one output
 * entry in m_disk's files; otherwise paths go through to m_disk over the system disk. Describe
 * turns a Problem into the short line that the log and gtest show.
 */
#include "FaultInjectingHost.h"

#include <algorithm>
#include <memory>
#include <ostream>

namespace
{
// Spells each kind as its enumerator so logged problems read like the code; "?" covers any value
// outside the enumerators.
const char* KindName(ProblemKind kind)
{
    switch (kind)
    {
    case ProblemKind::invalidFrameRate:
        return "invalidFrameRate";
    case ProblemKind::fileNotFound:
        return "fileNotFound";
    case ProblemKind::sourceIsOutput:
        return "sourceIsOutput";
    case ProblemKind::cantWrite:
        return "cantWrite";
    case ProblemKind::unconfirmedWrite:
        return "unconfirmedWrite";
    case ProblemKind::cantRead:
        return "cantRead";
    case ProblemKind::invalidFormat:
        return "invalidFormat";
    case ProblemKind::textTooLong:
        return "textTooLong";
    case ProblemKind::skippedSubtitle:
        return "skippedSubtitle";
    case ProblemKind::skippedTextLines:
        return "skippedTextLines";
    case ProblemKind::notValid:
        return "notValid";
    case ProblemKind::noForm:
        return "noForm";
    case ProblemKind::unknownSourceRate:
        return "unknownSourceRate";
    case ProblemKind::subtitleLeftOut:
        return "subtitleLeftOut";
    case ProblemKind::subtitlesLeftOut:
        return "subtitlesLeftOut";
    case ProblemKind::otherFormat:
        return "otherFormat";
    case ProblemKind::outputExists:
        return "outputExists";
    case ProblemKind::skippedLongText:
        return "skippedLongText";
    case ProblemKind::nothingRead:
        return "nothingRead";
    case ProblemKind::stoppedAtEndMark:
        return "stoppedAtEndMark";
    }
    return "?";
}
} // namespace

// Appends each part only when its field is non-empty or nonzero; e.g. fileNotFound with path
// "a.srt" and error 2 gives "fileNotFound a.srt error 2". Because zero counts as absent, a record
// or line numbered 0 does not show.
std::string Describe(const Problem& problem)
{
    std::string strText = KindName(problem.kind);
    if (!problem.strPath.empty())
        strText += " " + problem.strPath;
    if (problem.nRecord != 0)
        strText += " #" + std::to_string(problem.nRecord);
    if (problem.nLine != 0)
        strText += " line " + std::to_string(problem.nLine);
    if (problem.nSystemError != 0)
        strText += " error " + std::to_string(problem.nSystemError);
    if (!problem.strCharset.empty())
        strText += " in " + problem.strCharset;
    if (problem.nCount != 0)
        strText += " count " + std::to_string(problem.nCount);
    if (problem.nNearForms != 0)
        strText += " near forms " + std::to_string(problem.nNearForms);
    if (!problem.strFormat.empty())
        strText += " format " + problem.strFormat;
    return strText;
}

// gtest calls this to print a Problem in a failed expectation.
void PrintTo(const Problem& problem, std::ostream* pStream)
{
    *pStream << Describe(problem);
}

namespace testsupport
{
namespace
{
// In memory, every path the run opens is the one source or the one output.
const std::string kSourceName = "source";
const std::string kOutputName = "output";
} // namespace

/// The source as opened, counted and logged.
class CFaultInjectingHost::CSource : public CByteSource
{
public:
    // Counting up here and down in the destructor keeps m_nOpen equal to the number of live
    // wrapped sources.
    CSource(CFaultInjectingHost& host, std::unique_ptr<CByteSource> pInner)
        : m_host(host), m_pInner(std::move(pInner))
    {
        ++m_host.m_nOpen;
    }
    ~CSource() override
    {
        --m_host.m_nOpen;
        // A source closes only by being destroyed, so releasing the wrapper is what logs "close
        // source".
        m_host.m_events.emplace_back("close source");
    }
    CSource(const CSource&) = delete;
    CSource& operator=(const CSource&) = delete;

    // Reads, failure state, error code and rewinds pass straight to the inner source; only the
    // lifetime is watched.
    std::size_t Read(char* pBuffer, std::size_t nSize) override
    {
        return m_pInner->Read(pBuffer, nSize);
    }
    bool Failed() const override { return m_pInner->Failed(); }
    int Error() const override { return m_pInner->Error(); }
    bool Rewind() override { return m_pInner->Rewind(); }

private:
    CFaultInjectingHost& m_host;
    std::unique_ptr<CByteSource> m_pInner;
};

/// The output as opened, counted and logged, its misuses recorded.
class CFaultInjectingHost::CSink : public CByteSink
{
public:
    CSink(CFaultInjectingHost& host, std::unique_ptr<CByteSink> pInner)
        : m_host(host), m_pInner(std::move(pInner))
    {
        ++m_host.m_nOpen;
    }
    ~CSink() override
    {
        // A sink already closed through Close was counted down there, so only an output dropped
        // without Close is counted down and logged here.
        if (m_bClosed)
            return;
        --m_host.m_nOpen;
        m_host.m_events.emplace_back("drop output");
    }
    CSink(const CSink&) = delete;
    CSink& operator=(const CSink&) = delete;

    // A misuse is recorded but the write still goes to the inner sink, so a test sees both the
    // misuse and what followed it.
    bool Write(const char* pData, std::size_t nSize) override
    {
        if (m_bClosed)
            m_host.m_misuses.emplace_back("write after close");
        if (m_bFailed)
            m_host.m_misuses.emplace_back("write after a failed write");
        // A failed write adds nothing to m_strWritten and sets m_bFailed for good, so any later
        // write or the close is recorded as coming after a failed write.
        if (!m_pInner->Write(pData, nSize))
        {
            m_host.m_events.emplace_back("write fails");
            m_bFailed = true;
            return false;
        }
        m_host.m_events.emplace_back("write");
        // m_writeEnds holds the running length after each successful write; writes of 3 and then 5
        // bytes give ends 3 and 8.
        m_host.m_strWritten.append(pData, nSize);
        m_host.m_writeEnds.push_back(m_host.m_strWritten.size());
        return true;
    }
    bool Close() override
    {
        // A second Close returns false without touching the inner sink or the count.
        if (m_bClosed)
        {
            m_host.m_misuses.emplace_back("output closed twice");
            return false;
        }
        if (m_bFailed)
            m_host.m_misuses.emplace_back("output closed after a failed write");
        // Marked closed and counted down before the inner close, so even a failing close keeps
        // m_nOpen right and the destructor silent.
        m_bClosed = true;
        --m_host.m_nOpen;
        const bool bClosed = m_pInner->Close();
        m_host.m_events.emplace_back(bClosed ? "close output" : "close output fails");
        return bClosed;
    }
    int Error() const override { return m_pInner->Error(); }

private:
    CFaultInjectingHost& m_host;
    std::unique_ptr<CByteSink> m_pInner;
    bool m_bFailed = false;
    bool m_bClosed = false;
};

// Disk mode: paths pass through unchanged to m_disk, which applies faults over the system disk,
// and eDiskKinds goes to CRunHost.
CFaultInjectingHost::CFaultInjectingHost(FileFaults faults, FileKinds eDiskKinds)
    : CRunHost(eDiskKinds, m_disk), m_disk(faults, SystemDisk()), m_bInMemory(false),
      m_strOutput(m_disk.m_files[kOutputName])
{
}

// In-memory mode: only regular files are accepted, the source text becomes the single source
// entry, and strOldOutput is the output's content before the run.
CFaultInjectingHost::CFaultInjectingHost(std::string_view source, FileFaults faults,
                                         std::size_t nPiece, std::string strOldOutput)
    : CRunHost(FileKinds::regularOnly, m_disk), m_disk(faults, nPiece), m_bInMemory(true),
      m_strOutput(m_disk.m_files[kOutputName])
{
    m_disk.m_files[kSourceName] = source;
    m_strOutput = std::move(strOldOutput);
}

// Returns whatever the test set in m_confirmed, so the answer to the prompt is chosen in advance.
std::optional<std::string> CFaultInjectingHost::PromptSavePath(const std::string& strInitialName)
{
    m_events.push_back("prompt " + strInitialName);
    m_prompts.push_back(strInitialName);
    return m_confirmed;
}

void CFaultInjectingHost::ReportProblem(const Problem& problem)
{
    m_events.push_back("problem " + Describe(problem));
    m_problems.push_back(problem);
}

Opened<CByteSource> CFaultInjectingHost::OpenSource(const std::string& strPath)
{
    // Logged and counted before the open, so failed opens count too; only a stream that did open
    // is wrapped.
    m_events.emplace_back("open source");
    ++m_nSourcesOpened;
    Opened<CByteSource> opened = CRunHost::OpenSource(m_bInMemory ? kSourceName : strPath);
    if (opened.pStream != nullptr)
        opened.pStream = std::make_unique<CSource>(*this, std::move(opened.pStream));
    return opened;
}

Opened<CByteSink> CFaultInjectingHost::OpenOutput(const std::string& strPath)
{
    // Same as OpenSource: in memory every path becomes the one output entry.
    m_events.emplace_back("open output");
    ++m_nOutputsOpened;
    Opened<CByteSink> opened = CRunHost::OpenOutput(m_bInMemory ? kOutputName : strPath);
    if (opened.pStream != nullptr)
        opened.pStream = std::make_unique<CSink>(*this, std::move(opened.pStream));
    return opened;
}
} // namespace testsupport
