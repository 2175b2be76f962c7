// How the main window fits the screen it is on. Its smallest size is measured with its frame:
// what the frame takes, the client gives up. It gives way to a smaller screen (a netbook at
// double scale), so that the whole window, its convert button included, stays on it. The
// window opens at its laid-out size within the screen's room, centred on the desktop; one that
// first learns its frame after it opened is laid out and centred again.
#pragma once

#include <QSize>

class QWidget;

namespace druvenke {

class WindowFit {
public:
    // laidOutClient: the client size as laid out; minimumFrame: the smallest window, frame
    // included.
    WindowFit(QWidget& window, QSize laidOutClient, QSize minimumFrame);

    // Before the first show: the smallest size and the opening size.
    void open();
    // Centres the window, frame included, on the rectangle that holds every screen.
    void centre();
    // The desktop tells the frame's size only once the window is on screen: called at its
    // moves and activations and at its first show; shown says it has been shown.
    void adoptFrame(bool shown);

private:
    // The room the desktop leaves the window on its screen (panels and docks excepted).
    QSize screenRoom() const;
    QSize minimumFrame() const;

    QWidget& window_;
    const QSize laidOutClient_;
    const QSize minimumFrame_;
    QSize openingSize_;
    bool frameAdopted_ = false;
};

}  // namespace druvenke
