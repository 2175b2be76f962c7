// Where the window opens: centred on the rectangle that holds every screen.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace druvenke {

// The smallest rectangle holding all the given screen rectangles.
QRect desktopRect(const QList<QRect>& screens);

// The top-left corner of a window of frameSize (frame included) centred on desktop, with
// whole-number halves, and never left of or above the desktop's corner.
QPoint centredPosition(const QRect& desktop, const QSize& frameSize);

}  // namespace druvenke
