/*
 * Helpers for link-like controls: which keys press a focused control, and its dotted focus
 * outline.
 */
#include "window/widgets/focus_outline.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QWidget>

namespace druvenke {

bool isPressKey(const QKeyEvent& event)
{
    // Auto-repeats and any modifier but the keypad's are refused, so a held key presses once and
    // keypad Enter still counts.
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

void paintFocusOutline(QWidget& widget, const QColor& colour)
{
    if (!widget.hasFocus())
        return;
    QPainter painter(&widget);
    // Shrunk by one so the right and bottom lines stay inside; the dots are drawn over solid
    // white, leaving white between them.
    const QRect edge = widget.rect().adjusted(0, 0, -1, -1);
    painter.setPen(QPen(Qt::white, 0));
    painter.drawRect(edge);
    QPen dots(colour, 0, Qt::CustomDashLine);
    dots.setDashPattern({1, 1});
    painter.setPen(dots);
    painter.drawRect(edge);
}

}  // namespace druvenke
