// Tells a left click (press and release of the left button over the widget) from the other
// mouse traffic of a widget that handles clicks itself.
#pragma once

#include <QMouseEvent>
#include <QRect>

namespace druvenke {

class LeftClick {
public:
    void press(const QMouseEvent& event) { pressed_ = event.button() == Qt::LeftButton; }
    // True when this release completes a left click inside area.
    bool release(const QMouseEvent& event, const QRect& area)
    {
        const bool click = pressed_ && event.button() == Qt::LeftButton &&
                           area.contains(event.position().toPoint());
        pressed_ = false;
        return click;
    }

private:
    bool pressed_ = false;
};

}  // namespace druvenke
