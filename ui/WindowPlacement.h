#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

/// The frame, client of clientSize inside frameMargins, centred in the work area rcWork (odd
/// pixels left over go right and down); a frame larger than the work area keeps its top-left
/// corner inside it.
QRect CentredFrame(const QRect& rcWork, const QSize& clientSize, const QMargins& frameMargins);
