/*
 * Paints the text itself rather than through QLabel, in three passes sharing one rectangle,
 * alignment and text, each overdrawing the last so the light and dark copies show only as
 * one-pixel edges.
 */
#include "window/widgets/recessed_label.h"

#include <QPainter>
#include <QStyle>

namespace druvenke {

RecessedLabel::RecessedLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
}

void RecessedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    // Mirrors left and right alignment in right-to-left layouts.
    const int flags = QStyle::visualAlignment(layoutDirection(), alignment());
    const QPalette& colours = palette();
    const auto draw = [&](QPoint offset, const QColor& colour) {
        painter.setPen(colour);
        painter.drawText(area.translated(offset), flags, text());
    };
    draw({1, 1}, colours.color(QPalette::Light));
    draw({-1, -1}, colours.color(QPalette::Dark));
    draw({0, 0}, colours.color(foregroundRole()));
}

}  // namespace druvenke
