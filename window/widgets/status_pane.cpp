#include "window/widgets/status_pane.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QtMath>

namespace druvenke {

namespace {

constexpr int kEmptyWidth = 40;
constexpr int kTextPadding = 10;

// The text's width in whole pixels, rounded up: the width it is painted and elided in is a
// fraction, and a width rounded down would cut it short.
int textWidth(const QFont& font, const QString& text)
{
    return qCeil(QFontMetricsF(font).horizontalAdvance(text));
}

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

void StatusPane::setElidesInTheMiddle(bool elides)
{
    elides_ = elides;
    setSizePolicy(elides ? QSizePolicy::Maximum : QSizePolicy::Fixed, QSizePolicy::Preferred);
    updateGeometry();
}

QString StatusPane::shownText() const
{
    if (!elides_ || textWidth(font(), text()) <= contentsRect().width())
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize StatusPane::sizeHint() const
{
    // QLabel::setText asks the layout to look again, which brings it here.
    const int width = text().isEmpty() ? kEmptyWidth : textWidth(font(), text()) + kTextPadding;
    return {width, QLabel::sizeHint().height()};
}

QSize StatusPane::minimumSizeHint() const
{
    const QSize wanted = sizeHint();
    return elides_ ? QSize(std::min(wanted.width(), kEmptyWidth), wanted.height()) : wanted;
}

void StatusPane::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (fill_.isValid())
        painter.fillRect(rect(), fill_);
    painter.setPen(palette().color(QPalette::Dark).lighter(140));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!elides_) {
        painter.end();
        QLabel::paintEvent(event);
        return;
    }
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(),
                          isEnabled(), shownText(), foregroundRole());
}

}  // namespace druvenke
