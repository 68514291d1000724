#include "FrameExtentsWatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string_view>

#ifdef QUORVANE_X11
#include <xcb/xcb.h>
#endif

CFrameExtentsWatch::CFrameExtentsWatch(QWidget& window, std::function<void()> fnChanged)
    : m_window(window), m_fnChanged(std::move(fnChanged))
{
#ifdef QUORVANE_X11
    // Other platforms may offer the interface too (offscreen, without a connection).
    const auto* pX11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != u"xcb" || pX11 == nullptr ||
        pX11->connection() == nullptr)
        return;
    // The answer is read when the first property of the window changes, long after it came:
    // waiting for it here would hold up the start by a round trip to the server.
    m_pConnection = pX11->connection();
    constexpr std::string_view svName = "_NET_FRAME_EXTENTS";
    m_nAtomRequest = xcb_intern_atom(m_pConnection, 0, svName.size(), svName.data()).sequence;
    QCoreApplication::instance()->installNativeEventFilter(this);
#endif
}

CFrameExtentsWatch::~CFrameExtentsWatch()
{
    if (m_pConnection == nullptr)
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
#ifdef QUORVANE_X11
    if (m_nAtomRequest != 0)
        xcb_discard_reply(m_pConnection, m_nAtomRequest);
#endif
}

bool CFrameExtentsWatch::IsExtentsAtom(std::uint32_t nAtom)
{
    if (m_nAtomRequest != 0)
    {
#ifdef QUORVANE_X11
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> pReply(
            xcb_intern_atom_reply(m_pConnection, {m_nAtomRequest}, nullptr), &std::free);
        if (pReply)
            m_nExtentsAtom = pReply->atom;
#endif
        m_nAtomRequest = 0;
    }
    return nAtom != 0 && nAtom == m_nExtentsAtom;
}

bool CFrameExtentsWatch::nativeEventFilter(const QByteArray& eventType, void* pMessage,
                                           qintptr* /*pResult*/)
{
#ifdef QUORVANE_X11
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* pEvent = static_cast<const xcb_generic_event_t*>(pMessage);
    if ((pEvent->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* pProperty = static_cast<const xcb_property_notify_event_t*>(pMessage);
    if (pProperty->window == m_window.internalWinId() && IsExtentsAtom(pProperty->atom))
    {
        // Qt reads the new extents only after this event: call back once it has.
        QTimer::singleShot(0, &m_window, m_fnChanged);
    }
#else
    (void)eventType;
    (void)pMessage;
#endif
    return false;
}
