#pragma once

#include "DroppedFiles.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CVideoRateRead;
class QSocketNotifier;

/// Sorts dropped files on the event loop: each video is read in a helper process that the loop
/// watches, never waits for, so the window answers the user throughout.
class CDroppedFileReader : public QObject
{
public:
    using ChangesHandler = std::function<void(const DroppedFileChanges&)>;

    /// onChanges gets what the files change, as soon as each part is known.
    explicit CDroppedFileReader(ChangesHandler onChanges, QObject* pParent = nullptr);
    ~CDroppedFileReader() override;
    CDroppedFileReader(const CDroppedFileReader&) = delete;
    CDroppedFileReader& operator=(const CDroppedFileReader&) = delete;
    CDroppedFileReader(CDroppedFileReader&&) = delete;
    CDroppedFileReader& operator=(CDroppedFileReader&&) = delete;

    /// The helper program to start and the time it has to answer (the installed one and its
    /// usual time unless a test says otherwise).
    void SetHelper(std::string strProgram, std::chrono::milliseconds timeAllowed)
    {
        m_strHelperProgram = std::move(strProgram);
        m_helperTimeAllowed = timeAllowed;
    }

    /// Sorts a new drop; a drop still being read is given up.
    void Start(const std::vector<std::string>& paths);
    /// Gives up the drop being read: its helper is killed, what it gave so far stays.
    void Cancel();
    /// True while a helper is reading.
    bool Reading() const { return m_pRead != nullptr; }

private:
    /// Starts the next read, handing on every change known before it.
    void ReadNext();
    /// The helper ended or its time is up.
    void OnReadEnded();
    void StopWatching();

    ChangesHandler m_onChanges;
    std::string m_strHelperProgram;
    std::chrono::milliseconds m_helperTimeAllowed{0};
    std::unique_ptr<CDroppedFiles> m_pFiles;
    std::unique_ptr<CVideoRateRead> m_pRead;
    QSocketNotifier* m_pExitNotifier = nullptr;
    QTimer m_deadline;
};
