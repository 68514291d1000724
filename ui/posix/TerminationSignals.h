#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

/// Turns SIGTERM and SIGHUP (a logout, kill) into the Received signal on the thread that made
/// the object. The system's handler only writes the signal's number into a pipe; the pipe is
/// read by the event loop, so no toolkit call runs inside the handler. One object at a time;
/// the previous handlers come back when it is destroyed.
class CTerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit CTerminationSignals(QObject* pParent = nullptr);
    ~CTerminationSignals() override;
    CTerminationSignals(const CTerminationSignals&) = delete;
    CTerminationSignals& operator=(const CTerminationSignals&) = delete;

    /// False when the pipe or a handler could not be set up: the signals then end the process
    /// as before.
    bool IsActive() const { return m_pNotifier != nullptr; }

signals:
    void Received(int nSignal);

private:
    void OnReadable();

    int m_fdRead = -1;
    int m_fdWrite = -1;
    QSocketNotifier* m_pNotifier = nullptr;
    struct sigaction m_oldTerm = {};
    struct sigaction m_oldHup = {};
};
