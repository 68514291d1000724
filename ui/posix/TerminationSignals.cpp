// POSIX alone: the handler may call nothing but async-signal-safe functions, and the wake-up
// goes through a pipe of descriptors. A window on another system learns of its end its own way.
#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{

// The handler can reach nothing but a global; it is set before the handlers go in and cleared
// after they are gone.
volatile std::sig_atomic_t g_fdSignalPipe = -1;

extern "C" void WriteSignalToPipe(int nSignal)
{
    const int nSavedErrno = errno;
    const auto byte = static_cast<unsigned char>(nSignal);
    // A full pipe already holds a wake-up: dropping this one loses nothing.
    [[maybe_unused]] const ssize_t nWritten = ::write(g_fdSignalPipe, &byte, 1);
    errno = nSavedErrno;
}

} // namespace

CTerminationSignals::CTerminationSignals(QObject* pParent) : QObject(pParent)
{
    int fds[2] = {-1, -1};
    if (g_fdSignalPipe != -1 || ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_fdRead = fds[0];
    m_fdWrite = fds[1];
    g_fdSignalPipe = m_fdWrite;

    struct sigaction action = {};
    action.sa_handler = WriteSignalToPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, &m_oldTerm) != 0)
        return;
    if (::sigaction(SIGHUP, &action, &m_oldHup) != 0)
    {
        ::sigaction(SIGTERM, &m_oldTerm, nullptr);
        return;
    }
    m_pNotifier = new QSocketNotifier(m_fdRead, QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &CTerminationSignals::OnReadable);
}

CTerminationSignals::~CTerminationSignals()
{
    if (m_pNotifier != nullptr)
    {
        ::sigaction(SIGTERM, &m_oldTerm, nullptr);
        ::sigaction(SIGHUP, &m_oldHup, nullptr);
    }
    if (m_fdWrite != -1)
    {
        g_fdSignalPipe = -1;
        ::close(m_fdWrite);
        ::close(m_fdRead);
    }
}

void CTerminationSignals::OnReadable()
{
    unsigned char byte = 0;
    while (::read(m_fdRead, &byte, 1) == 1)
        emit Received(byte);
}
