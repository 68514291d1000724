#pragma once

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <functional>

class QWidget;
struct xcb_connection_t;

/// Calls back, from the event loop, each time the X11 window manager sets the frame extents of a
/// window (_NET_FRAME_EXTENTS): Qt notes them without sending an event. Does nothing on other
/// platforms, where the frame is known when the window is shown or the compositor places it.
class CFrameExtentsWatch : public QAbstractNativeEventFilter
{
public:
    CFrameExtentsWatch(QWidget& window, std::function<void()> fnChanged);
    ~CFrameExtentsWatch() override;
    CFrameExtentsWatch(const CFrameExtentsWatch&) = delete;
    CFrameExtentsWatch& operator=(const CFrameExtentsWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* pMessage, qintptr* pResult) override;

private:
    bool IsExtentsAtom(std::uint32_t nAtom);

    QWidget& m_window;
    std::function<void()> m_fnChanged;
    xcb_connection_t* m_pConnection = nullptr; ///< null where there is nothing to watch
    unsigned int m_nAtomRequest = 0;           ///< the atom's lookup, until its answer is read
    std::uint32_t m_nExtentsAtom = 0;
};
