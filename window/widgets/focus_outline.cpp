#include "window/widgets/focus_outline.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPen>

namespace druvenke {

bool isPressKey(const QKeyEvent& event)
{
    if (event.isAutoRepeat() || (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (event.key()) {
    case Qt::Key_Space:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        return true;
    default:
        return false;
    }
}

void drawDottedFocusOutline(QPainter& painter, const QRect& rect, const QColor& colour)
{
    const QRect edge = rect.adjusted(0, 0, -1, -1);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 0));
    painter.drawRect(edge);
    QPen dots(colour, 0, Qt::CustomDashLine);
    dots.setDashPattern({1, 1});
    painter.setPen(dots);
    painter.drawRect(edge);
    painter.restore();
}

}  // namespace druvenke
