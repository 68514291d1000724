/*
 * Places a frame of the client size plus its margins in the centre of a work area.
 */
#include "WindowPlacement.h"

#include <algorithm>

QRect CentredFrame(const QRect& rcWork, const QSize& clientSize, const QMargins& frameMargins)
{
    const QSize frameSize = clientSize.grownBy(frameMargins);
    // With a work area 1000 wide and a frame 301 wide, the left offset is 349, so the odd pixel
    // goes right.
    const int nLeft = rcWork.left() + std::max(0, (rcWork.width() - frameSize.width()) / 2);
    const int nTop = rcWork.top() + std::max(0, (rcWork.height() - frameSize.height()) / 2);
    return {QPoint(nLeft, nTop), frameSize};
}
