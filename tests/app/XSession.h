// An X server (Xvfb) with a window manager (openbox) for the few tests that need a real one, and
// what those tests ask of it. Every wait is for an event, with a time limit.
#pragma once

#include <QProcess>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CXSession
{
public:
    CXSession() = default;
    ~CXSession();
    CXSession(const CXSession&) = delete;
    CXSession& operator=(const CXSession&) = delete;

    /// Starts the server with one screen of screenSize and the window manager, and waits until
    /// the manager runs. Returns why not when they could not start, else an empty string.
    std::string Start(QSize screenSize);

    /// For the DISPLAY variable of the programs started on the server.
    QString Display() const { return m_strDisplay; }

    /// Waits until fnDone holds, reading the server's events in between; false when it did not
    /// hold within timeout.
    bool WaitUntil(const std::function<bool()>& fnDone, std::chrono::milliseconds timeout);

    /// The top-level windows the window manager manages for the process nPid.
    std::vector<xcb_window_t> ClientsOf(qint64 nPid);
    /// The window with the keyboard focus as the manager says, 0 if none.
    xcb_window_t ActiveWindow();
    /// The window manager's frame around window, on the screen; none until the manager has said
    /// how large it is.
    std::optional<QRect> FrameOf(xcb_window_t window);
    /// The part of the screen windows are placed in.
    QRect WorkArea();
    /// How many windows the manager has begun to manage since the last call.
    int TakeNewClientCount();

private:
    xcb_atom_t Atom(const char* pszName);
    std::vector<std::uint32_t> Cardinals(xcb_window_t window, const char* pszProperty);
    void Handle(const xcb_generic_event_t& event);

    QProcess m_server;
    QProcess m_windowManager;
    QString m_strDisplay;
    xcb_connection_t* m_pConnection = nullptr;
    xcb_window_t m_root = 0;
    std::set<xcb_window_t> m_clientsSeen;
    int m_nNewClients = 0;
};
