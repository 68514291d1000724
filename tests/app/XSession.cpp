/*
 * Starts Xvfb, reads the display number it writes once it listens, connects with xcb and watches
 * the root's properties, then starts openbox and waits for it to take over the screen. Queries
 * read window properties through Cardinals, which interns the property's atom on each call. Handle
 * counts windows that appear for the first time in the manager's client list. It runs only while
 * WaitUntil or TakeNewClientCount drains pending events, so the count is current only after one of
 * them. The destructor disconnects, then stops the manager before the server.
 */
#include "XSession.h"

#include <poll.h>

#include <cstdlib>
#include <cstring>

namespace
{

// xcb replies and events are allocated with malloc and belong to the caller, so they are released
// with free.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> Reply<T> Take(T* pReply)
{
    // A null reply, as on a failed request, gives an empty pointer that tests false.
    return Reply<T>(pReply, &std::free);
}

using Clock = std::chrono::steady_clock;

} // namespace

CXSession::~CXSession()
{
    if (m_pConnection != nullptr)
        xcb_disconnect(m_pConnection);
    // The manager stops before the server it runs on; each gets 5 s after terminate before it is
    // killed.
    for (QProcess* pProcess : {&m_windowManager, &m_server})
    {
        if (pProcess->state() != QProcess::NotRunning)
        {
            pProcess->terminate();
            if (!pProcess->waitForFinished(5000))
                pProcess->kill();
            pProcess->waitForFinished(5000);
        }
    }
}

std::string CXSession::Start(QSize screenSize)
{
    // The server picks a free display and writes its number once it accepts connections.
    m_server.setProgram(QStringLiteral("Xvfb"));
    // -displayfd 1 makes Xvfb write its display number to its standard output. The screen is given
    // as width x height x depth, e.g. "1280x800x24".
    m_server.setArguments(
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
         QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
         QStringLiteral("%1x%2x24").arg(screenSize.width()).arg(screenSize.height())});
    // Standard output carries only the number; standard error stays apart to serve as the reason
    // when no number comes.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.start();
    if (!m_server.waitForStarted(10000))
        return "Xvfb cannot start (install the Debian package xvfb)";
    QByteArray number;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
    // The number may arrive in pieces, so reading goes on until a newline, the 20 s deadline, or a
    // read wait that times out; "99\n" gives ":99".
    while (!number.endsWith('\n') && Clock::now() < deadline && m_server.waitForReadyRead(20000))
        number += m_server.readAllStandardOutput();
    if (!number.endsWith('\n'))
        return "Xvfb started but opened no display: " +
               m_server.readAllStandardError().toStdString();
    m_strDisplay = QStringLiteral(":") + QString::fromLatin1(number.trimmed());

    m_pConnection = xcb_connect(m_strDisplay.toLatin1().constData(), nullptr);
    // xcb_connect returns a connection object even when it fails, so the error is asked of that
    // object.
    if (xcb_connection_has_error(m_pConnection) != 0)
        return "cannot connect to the X server " + m_strDisplay.toStdString();
    // The root of the first screen; it is the only screen started.
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_pConnection)).data->root;
    // Properties of the root tell when the manager runs and what it manages; new top-level
    // windows and the pings' answers come as its children's events.
    const std::uint32_t nMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_pConnection, m_root, XCB_CW_EVENT_MASK, &nMask);
    xcb_flush(m_pConnection);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_strDisplay);
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.setProgram(QStringLiteral("openbox"));
    // --sm-disable keeps openbox from joining a session manager.
    m_windowManager.setArguments({QStringLiteral("--sm-disable")});
    m_windowManager.start();
    if (!m_windowManager.waitForStarted(10000))
        return "openbox cannot start (install the Debian package openbox)";
    // openbox sets this root property once it has taken over; an empty list means it has not yet
    // done so.
    if (!WaitUntil([this] { return !Cardinals(m_root, "_NET_SUPPORTING_WM_CHECK").empty(); },
                   std::chrono::seconds(20)))
        return "openbox did not take over the screen";
    // Windows counted before the tests start are discarded, so a test's first TakeNewClientCount
    // counts only what came after.
    TakeNewClientCount();
    return {};
}

xcb_atom_t CXSession::Atom(const char* pszName)
{
    // only_if_exists is 0, so a name not yet known is created; a failed reply gives XCB_ATOM_NONE.
    const auto pReply = Take(xcb_intern_atom_reply(
        m_pConnection,
        xcb_intern_atom(m_pConnection, 0, static_cast<std::uint16_t>(std::strlen(pszName)),
                        pszName),
        nullptr));
    return pReply ? pReply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::vector<std::uint32_t> CXSession::Cardinals(xcb_window_t window, const char* pszProperty)
{
    // The length is in 32-bit units, so at most 1024 values are read, of any type, without
    // deleting the property.
    const auto pReply =
        Take(xcb_get_property_reply(m_pConnection,
                                    xcb_get_property(m_pConnection, 0, window, Atom(pszProperty),
                                                     XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                    nullptr));
    // A missing property comes back with format 0 and gives an empty list, as do values of other
    // widths.
    if (!pReply || pReply->format != 32)
        return {};
    const auto* pValues = static_cast<const std::uint32_t*>(xcb_get_property_value(pReply.get()));
    // The value length is in bytes; e.g. 16 bytes of _NET_WORKAREA give 4 values.
    return {pValues, pValues + xcb_get_property_value_length(pReply.get()) / 4};
}

void CXSession::Handle(const xcb_generic_event_t& event)
{
    // The top bit marks an event sent by another client; masking it lets those count as well.
    if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return;
    const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    if (property.window != m_root || property.atom != Atom("_NET_CLIENT_LIST"))
        return;
    for (const std::uint32_t window : Cardinals(m_root, "_NET_CLIENT_LIST"))
    {
        // The set remembers every window ever listed, so each window is counted once however often
        // the list changes.
        if (m_clientsSeen.insert(window).second)
            ++m_nNewClients;
    }
}

bool CXSession::WaitUntil(const std::function<bool()>& fnDone, std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;)
    {
        // Pending events are handled before each check so the new-client count keeps up.
        while (const auto pEvent = Take(xcb_poll_for_event(m_pConnection)))
            Handle(*pEvent);
        if (fnDone())
            return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(m_pConnection) != 0)
            return false;
        // Some waits are for a change no event tells of (a process that has not yet made its
        // window): look again now and then.
        pollfd fd{xcb_get_file_descriptor(m_pConnection), POLLIN, 0};
        // The wait lasts at most 50 ms, or what is left if less: with 120 ms left it waits 50,
        // with 30 it waits 30.
        poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
    }
}

std::vector<xcb_window_t> CXSession::ClientsOf(qint64 nPid)
{
    std::vector<xcb_window_t> clients;
    for (const std::uint32_t window : Cardinals(m_root, "_NET_CLIENT_LIST"))
    {
        const std::vector<std::uint32_t> pid = Cardinals(window, "_NET_WM_PID");
        // Windows without _NET_WM_PID are skipped; the order follows the manager's client list.
        if (!pid.empty() && pid.front() == static_cast<std::uint32_t>(nPid))
            clients.push_back(window);
    }
    return clients;
}

xcb_window_t CXSession::ActiveWindow()
{
    const std::vector<std::uint32_t> active = Cardinals(m_root, "_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : active.front();
}

std::optional<QRect> CXSession::FrameOf(xcb_window_t window)
{
    const std::vector<std::uint32_t> extents = Cardinals(window, "_NET_FRAME_EXTENTS");
    const auto pGeometry = Take(
        xcb_get_geometry_reply(m_pConnection, xcb_get_geometry(m_pConnection, window), nullptr));
    const auto pOnRoot = Take(xcb_translate_coordinates_reply(
        m_pConnection, xcb_translate_coordinates(m_pConnection, window, m_root, 0, 0), nullptr));
    // All four extents, the geometry and the position on the root are needed; any missing gives
    // none.
    if (extents.size() != 4 || !pGeometry || !pOnRoot)
        return std::nullopt;
    // left, right, top, bottom
    const auto nLeft = static_cast<int>(extents[0]);
    const auto nTop = static_cast<int>(extents[2]);
    // Extents run left, right, top, bottom: a window at (100,80) of 640x480 with extents 1,1,20,1
    // gives a frame at (99,60) of 642x501.
    return QRect(pOnRoot->dst_x - nLeft, pOnRoot->dst_y - nTop,
                 pGeometry->width + nLeft + static_cast<int>(extents[1]),
                 pGeometry->height + nTop + static_cast<int>(extents[3]));
}

QRect CXSession::WorkArea()
{
    const std::vector<std::uint32_t> area = Cardinals(m_root, "_NET_WORKAREA");
    // The property holds x, y, width and height for each desktop; only the first desktop's four
    // are used.
    if (area.size() < 4)
        return {};
    return {static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
            static_cast<int>(area[3])};
}

int CXSession::TakeNewClientCount()
{
    while (const auto pEvent = Take(xcb_poll_for_event(m_pConnection)))
        Handle(*pEvent);
    // Events are drained first, so windows listed since the last wait are counted before the count
    // returns to 0.
    return std::exchange(m_nNewClients, 0);
}
