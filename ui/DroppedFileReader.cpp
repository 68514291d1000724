/*
 * Reads a drop one file at a time without blocking: ReadNext passes known changes to the callback,
 * starts a helper read and returns to the loop; the helper's exit notifier or the single-shot
 * deadline then calls OnReadEnded, which hands the result to the files and calls ReadNext again
 * until no file is left.
 */
#include "DroppedFileReader.h"

#include "VideoRateRead.h"

#include <QSocketNotifier>

#include <algorithm>
#include <chrono>

CDroppedFileReader::CDroppedFileReader(ChangesHandler onChanges, QObject* pParent)
    : QObject(pParent), m_onChanges(std::move(onChanges))
{
    m_strHelperProgram = VideoRateHelperProgram();
    m_helperTimeAllowed = kVideoRateDeadline;
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &CDroppedFileReader::OnReadEnded);
}

CDroppedFileReader::~CDroppedFileReader()
{
    StopWatching();
}

void CDroppedFileReader::Start(const std::vector<std::string>& paths)
{
    // Stops the earlier drop's notifier and timer first, so neither can deliver its end into the
    // new drop.
    Cancel();
    m_pFiles = std::make_unique<CDroppedFiles>(paths);
    ReadNext();
}

void CDroppedFileReader::Cancel()
{
    StopWatching();
    m_pRead.reset();
    m_pFiles.reset();
}

void CDroppedFileReader::StopWatching()
{
    m_deadline.stop();
    if (m_pExitNotifier == nullptr)
        return;
    // Possibly called from its own signal: it goes once the loop is back.
    m_pExitNotifier->setEnabled(false);
    m_pExitNotifier->deleteLater();
    m_pExitNotifier = nullptr;
}

void CDroppedFileReader::ReadNext()
{
    for (;;)
    {
        if (DroppedFileChanges changes = m_pFiles->TakeChanges();
            changes.strSource || changes.strFrameRate)
        {
            m_onChanges(changes);
        }
        const std::string* pPath = m_pFiles->NextToRead();
        if (pPath == nullptr)
            break;
        m_pRead = std::make_unique<CVideoRateRead>(*pPath, m_strHelperProgram, m_helperTimeAllowed);
        // A helper that never started is finished at once and the loop tries the next file without
        // waiting.
        if (!m_pRead->Running())
        {
            m_pFiles->TakeReading(m_pRead->Finish());
            m_pRead.reset();
            continue;
        }
        m_pExitNotifier =
            new QSocketNotifier(m_pRead->ExitDescriptor(), QSocketNotifier::Read, this);
        connect(m_pExitNotifier, &QSocketNotifier::activated, this,
                &CDroppedFileReader::OnReadEnded);
        // Rounding up keeps the timer from firing before the deadline; a deadline already past
        // gives 0, which fires on the next loop turn.
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(
            m_pRead->Deadline() - std::chrono::steady_clock::now());
        m_deadline.start(std::max(remaining, std::chrono::milliseconds(0)));
        return;
    }
    m_pFiles.reset();
}

void CDroppedFileReader::OnReadEnded()
{
    // A late timeout or exit after Cancel finds nothing being read.
    if (m_pRead == nullptr)
        return;
    // Done before ReadNext, which stores a new notifier in the same member.
    StopWatching();
    const VideoRateResult result = m_pRead->Finish();
    m_pRead.reset();
    m_pFiles->TakeReading(result);
    ReadNext();
}
