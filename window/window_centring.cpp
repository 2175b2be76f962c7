/*
 * Centres a frame on the union of the screens.
 */
#include "window/window_centring.h"

#include <algorithm>

namespace druvenke {

QRect desktopRect(const QList<QRect>& screens)
{
    QRect all;
    for (const QRect& screen : screens)
        all = all.united(screen);
    return all;
}

QPoint centredPosition(const QRect& desktop, const QSize& frameSize)
{
    const int left = desktop.left() + desktop.width() / 2 - frameSize.width() / 2;
    const int top = desktop.top() + desktop.height() / 2 - frameSize.height() / 2;
    // A frame wider than the desktop would start left of it: 1000 wide on 800 from 0 gives 400 -
    // 500 = -100, raised to 0.
    return {std::max(left, desktop.left()), std::max(top, desktop.top())};
}

}  // namespace druvenke
