/*
 * Sizes the window in two stages. open() sets the minimum and opening size before the first show,
 * treating the frame-inclusive minimum as client size. Once the frame margins are known,
 * adoptFrame() subtracts them from the minimum, and the first time a shown window still has its
 * opening size, it recomputes that size and centres again. Every size is capped by screenRoom(),
 * the current screen's available area.
 */
#include "window/window_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "window/window_centring.h"

namespace druvenke {

WindowFit::WindowFit(QWidget& window, QSize laidOutClient, QSize minimumFrame)
    : window_(window), laidOutClient_(laidOutClient), minimumFrame_(minimumFrame)
{
}

void WindowFit::open()
{
    window_.setMinimumSize(minimumFrame());
    openingSize_ = laidOutClient_.expandedTo(window_.minimumSize()).boundedTo(screenRoom());
    window_.resize(openingSize_);
}

void WindowFit::centre()
{
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->geometry());
    window_.move(centredPosition(desktopRect(screens), window_.frameGeometry().size()));
}

void WindowFit::adoptFrame(bool shown)
{
    const QWindow* handle = window_.windowHandle();
    if (handle == nullptr)
        return;
    const QMargins frame = handle->frameMargins();
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize client = minimumFrame() - frameSize;
    // The minimum is set only when it differs, since this runs at every move and activation.
    if (client != window_.minimumSize())
        window_.setMinimumSize(client);
    if (frame.isNull() || !shown || frameAdopted_)
        return;
    frameAdopted_ = true;
    if (window_.size() == openingSize_) {
        openingSize_ = laidOutClient_.expandedTo(client).boundedTo(screenRoom() - frameSize);
        window_.resize(openingSize_);
        centre();
    }
}

QSize WindowFit::screenRoom() const
{
    const QScreen* here = window_.screen();
    return here ? here->availableGeometry().size() : minimumFrame_;
}

QSize WindowFit::minimumFrame() const
{
    return minimumFrame_.boundedTo(screenRoom());
}

}  // namespace druvenke
