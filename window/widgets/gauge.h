// The progress gauge: a progress bar that draws itself (a black frame, white inside, a black
// bar and the percentage drawn inverting over it) and repaints at once, inside the call that
// changed it, but only when the whole percentage changes.
#pragma once

#include <QImage>
#include <QProgressBar>

namespace druvenke {

class Gauge : public QProgressBar {
public:
    // Minimum 0, maximum 100, position 0.
    explicit Gauge(QWidget* parent = nullptr);

    // Holds v within minimum..maximum; repaints at once only when the percentage changes.
    void setPosition(int v);
    // The same maximum again does nothing. Below the minimum: throws std::out_of_range with
    // "Value must be between <minimum + 1> and 2147483647" and keeps its state. Otherwise a
    // higher position is lowered to m and the gauge repaints at once.
    void setGaugeMaximum(int m);

    int position() const;
    int gaugeMaximum() const;
    // trunc(100 * (position - minimum) / (maximum - minimum)); 0 when the range is empty.
    int percent() const;
    // Paint events handled so far.
    int paintCount() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage compose(QSize size, qreal devicePixelRatio) const;
    template <typename Change>
    void changeQuietly(Change change);

    int paintCount_ = 0;
};

}  // namespace druvenke
