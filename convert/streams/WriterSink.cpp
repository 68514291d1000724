/*
 * Wraps a byte sink so that writing stops at the first failure and that failure's error number is
 * kept.
 */
#include "WriterSink.h"

void CWriterSink::Write(const char* pData, std::size_t nSize)
{
    if (!m_bFailed && nSize > 0 && m_pSink != nullptr && !m_pSink->Write(pData, nSize))
    {
        m_bFailed = true;
        m_nError = m_pSink->Error();
    }
    m_nWritten += nSize;
}

bool CWriterSink::Close()
{
    if (m_pSink == nullptr)
        return false;
    // After a failure the sink is dropped unclosed, and the failed write's error number stays.
    const bool bClosed = !m_bFailed && m_pSink->Close();
    if (!m_bFailed)
        m_nError = m_pSink->Error();
    m_pSink.reset();
    return bClosed;
}

void CWriterSink::Abandon()
{
    if (m_pSink == nullptr)
        return;
    if (!m_bFailed)
        m_pSink->Flush();
    m_pSink.reset();
}
