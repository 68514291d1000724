#include "FaultInjectingHost.h"

#include <algorithm>
#include <memory>
#include <ostream>

namespace
{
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
    }
    return "?";
}
} // namespace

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
    return strText;
}

void PrintTo(const Problem& problem, std::ostream* pStream)
{
    *pStream << Describe(problem);
}

namespace testsupport
{
/// The source as opened, with the read fault laid over it.
class CFaultInjectingHost::CSource : public CByteSource
{
public:
    CSource(CFaultInjectingHost& host, std::unique_ptr<CByteSource> pInner)
        : m_host(host), m_pInner(std::move(pInner)), m_nLeft(host.m_faults.nReadable)
    {
        ++m_host.m_nOpen;
    }
    ~CSource() override
    {
        --m_host.m_nOpen;
        m_host.m_events.emplace_back("close source");
    }
    CSource(const CSource&) = delete;
    CSource& operator=(const CSource&) = delete;

    std::size_t Read(char* pBuffer, std::size_t nSize) override
    {
        const std::size_t nRead = m_pInner->Read(pBuffer, std::min(nSize, m_nLeft));
        if (m_nLeft != kAll)
            m_nLeft -= nRead;
        return nRead;
    }
    bool Failed() const override { return Injected() || m_pInner->Failed(); }
    int Error() const override
    {
        return Injected() ? m_host.m_faults.nReadError : m_pInner->Error();
    }

private:
    bool Injected() const { return m_nLeft == 0; }

    CFaultInjectingHost& m_host;
    std::unique_ptr<CByteSource> m_pInner;
    std::size_t m_nLeft; // bytes before the read fails; kAll: it never does
};

/// The output as opened, with the write and close faults laid over it.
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
        if (m_bClosed)
            return;
        --m_host.m_nOpen;
        m_host.m_events.emplace_back("drop output");
    }
    CSink(const CSink&) = delete;
    CSink& operator=(const CSink&) = delete;

    bool Write(const char* pData, std::size_t nSize) override
    {
        if (m_bClosed)
            m_host.m_misuses.emplace_back("write after close");
        if (m_bFailed)
            m_host.m_misuses.emplace_back("write after a failed write");
        if (++m_nWrites == m_host.m_faults.nFailingWrite)
        {
            m_host.m_events.emplace_back("write fails");
            m_nError = m_host.m_faults.nWriteError;
            m_bFailed = true;
            return false;
        }
        m_host.m_events.emplace_back("write");
        m_host.m_strWritten.append(pData, nSize);
        m_host.m_writeEnds.push_back(m_host.m_strWritten.size());
        if (!m_pInner->Write(pData, nSize))
        {
            m_nError = m_pInner->Error();
            m_bFailed = true;
            return false;
        }
        return true;
    }
    bool Close() override
    {
        if (m_bClosed)
        {
            m_host.m_misuses.emplace_back("output closed twice");
            return false;
        }
        if (m_bFailed)
            m_host.m_misuses.emplace_back("output closed after a failed write");
        m_bClosed = true;
        --m_host.m_nOpen;
        bool bClosed = false;
        if (m_host.m_faults.bCloseFails)
            m_nError = m_host.m_faults.nWriteError;
        else
        {
            bClosed = m_pInner->Close();
            if (!bClosed)
                m_nError = m_pInner->Error();
        }
        m_host.m_events.emplace_back(bClosed ? "close output" : "close output fails");
        return bClosed;
    }
    int Error() const override { return m_nError; }

private:
    CFaultInjectingHost& m_host;
    std::unique_ptr<CByteSink> m_pInner;
    int m_nWrites = 0;
    int m_nError = 0;
    bool m_bFailed = false;
    bool m_bClosed = false;
};

/// An output in memory: the host's record of the written bytes, put in place by a close.
class CFaultInjectingHost::CMemoryOutput : public CByteSink
{
public:
    explicit CMemoryOutput(CFaultInjectingHost& host) : m_host(host) {}

    bool Write(const char*, std::size_t) override { return true; }
    bool Close() override
    {
        m_host.m_strOutput = m_host.m_strWritten;
        return true;
    }

private:
    CFaultInjectingHost& m_host;
};

CFaultInjectingHost::CFaultInjectingHost(FileFaults faults, FileKinds eDiskKinds)
    : CRunHost(eDiskKinds), m_faults(faults), m_bInMemory(false)
{
}

CFaultInjectingHost::CFaultInjectingHost(std::string_view source, FileFaults faults,
                                         std::size_t nPiece, std::string strOldOutput)
    : m_strOutput(std::move(strOldOutput)), m_faults(faults), m_bInMemory(true), m_source(source),
      m_nPiece(nPiece)
{
}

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
    m_events.emplace_back("open source");
    ++m_nSourcesOpened;
    if (m_faults.sourceOpenError)
        return {nullptr, *m_faults.sourceOpenError};
    Opened<CByteSource> opened =
        m_bInMemory ? Opened<CByteSource>{std::make_unique<CMemorySource>(m_source, m_nPiece)}
                    : CRunHost::OpenSource(strPath);
    if (opened.pStream != nullptr)
        opened.pStream = std::make_unique<CSource>(*this, std::move(opened.pStream));
    return opened;
}

bool CFaultInjectingHost::IsSameFile(const std::string& strSource, const std::string& strOutput)
{
    if (m_bInMemory || m_faults.bSameFile)
        return m_faults.bSameFile;
    return CRunHost::IsSameFile(strSource, strOutput);
}

Opened<CByteSink> CFaultInjectingHost::OpenOutput(const std::string& strPath)
{
    m_events.emplace_back("open output");
    ++m_nOutputsOpened;
    if (m_faults.outputOpenError)
        return {nullptr, *m_faults.outputOpenError};
    Opened<CByteSink> opened = m_bInMemory
                                   ? Opened<CByteSink>{std::make_unique<CMemoryOutput>(*this)}
                                   : CRunHost::OpenOutput(strPath);
    if (opened.pStream != nullptr)
        opened.pStream = std::make_unique<CSink>(*this, std::move(opened.pStream));
    return opened;
}
} // namespace testsupport
