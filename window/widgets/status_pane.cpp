#include "window/widgets/status_pane.h"

#include <QPainter>

namespace druvenke {

namespace {

constexpr int kEmptyWidth = 40;
constexpr int kTextPadding = 10;

}  // namespace

StatusPane::StatusPane(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // Half the padding on each side, the frame's pixel included.
    setContentsMargins(kTextPadding / 2, 0, kTextPadding / 2, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void StatusPane::setFill(const QColor& colour)
{
    fill_ = colour;
    update();
}

QSize StatusPane::sizeHint() const
{
    // QLabel::setText asks the layout to look again, which brings it here.
    const int width =
        text().isEmpty() ? kEmptyWidth : fontMetrics().horizontalAdvance(text()) + kTextPadding;
    return {width, QLabel::sizeHint().height()};
}

QSize StatusPane::minimumSizeHint() const
{
    return sizeHint();
}

void StatusPane::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        if (fill_.isValid())
            painter.fillRect(rect(), fill_);
        painter.setPen(palette().color(QPalette::Dark).lighter(140));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    QLabel::paintEvent(event);
}

}  // namespace druvenke
