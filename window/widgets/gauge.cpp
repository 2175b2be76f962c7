#include "window/widgets/gauge.h"

#include <climits>
#include <stdexcept>
#include <string>

#include <QPainter>

#include "window/window_font.h"

namespace druvenke {

Gauge::Gauge(QWidget* parent) : QProgressBar(parent)
{
    setRange(0, 100);
    setValue(0);
    setFont(windowFont());
    // Every pixel is ours; nothing needs clearing before a paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// QProgressBar repaints or schedules an update on its own terms whenever its value or range
// changes; the gauge decides when it repaints, so the base only keeps the value (which
// assistive technology reads) while updates are held back.
template <typename Change>
void Gauge::changeQuietly(Change change)
{
    const bool wasDisabled = testAttribute(Qt::WA_UpdatesDisabled);
    setAttribute(Qt::WA_UpdatesDisabled, true);
    change();
    setAttribute(Qt::WA_UpdatesDisabled, wasDisabled);
}

void Gauge::setPosition(int v)
{
    if (v < minimum())
        v = minimum();
    if (v > maximum())
        v = maximum();
    if (v == value())
        return;
    const int before = percent();
    changeQuietly([&] { setValue(v); });
    if (percent() != before)
        repaint();
}

void Gauge::setGaugeMaximum(int m)
{
    if (m == maximum())
        return;
    if (m < minimum())
        throw std::out_of_range("Value must be between " + std::to_string(minimum() + 1L) +
                                " and " + std::to_string(INT_MAX));
    changeQuietly([&] {
        // Lower the position first: QProgressBar resets a value that falls outside its range.
        if (value() > m)
            setValue(m);
        setMaximum(m);
    });
    repaint();
}

int Gauge::position() const
{
    return value();
}

int Gauge::gaugeMaximum() const
{
    return maximum();
}

int Gauge::percent() const
{
    if (maximum() == minimum())
        return 0;
    const double share = 100.0 * (double(value()) - minimum()) / (double(maximum()) - minimum());
    return static_cast<int>(share);
}

int Gauge::paintCount() const
{
    return paintCount_;
}

QImage Gauge::compose(QSize size, qreal devicePixelRatio) const
{
    QImage picture(size * devicePixelRatio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(devicePixelRatio);
    const int w = size.width();
    const int h = size.height();
    const int p = percent();

    picture.fill(Qt::black);
    QPainter painter(&picture);
    const QRect inside(1, 1, w - 2, h - 2);
    painter.fillRect(inside, Qt::white);
    const int barEnd = (w - 1) * p / 100;
    if (barEnd > 1)
        painter.fillRect(QRect(1, 1, barEnd - 1, h - 2), Qt::black);

    // White drawn in difference mode turns white into black and black into white, which is
    // the inverting text of the classic gauge (antialiased edges blend as greys).
    const QString text = QString::number(p) + QLatin1Char('%');
    const QFontMetrics metrics(font());
    const int left = (w - 1 - metrics.horizontalAdvance(text)) / 2;
    const int top = (h - 1 - metrics.height()) / 2;
    painter.setClipRect(inside);
    painter.setFont(font());
    painter.setPen(Qt::white);
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.drawText(QPoint(left, top + metrics.ascent()), text);
    return picture;
}

void Gauge::paintEvent(QPaintEvent*)
{
    ++paintCount_;
    // Composed off screen, then put on the screen in one step.
    const QImage picture = compose(size(), devicePixelRatioF());
    QPainter(this).drawImage(0, 0, picture);
}

}  // namespace druvenke
