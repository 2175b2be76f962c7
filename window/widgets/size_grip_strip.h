// The status bar's rightmost strip, which serves as the window's size grip: the diagonal
// resize cursor, and a left press starts resizing the window from its lower-right corner.
// It draws nothing, so the gauge beneath it shows through.
#pragma once

#include <QSizeGrip>

namespace druvenke {

class SizeGripStrip : public QSizeGrip {
    Q_OBJECT
public:
    static constexpr int kWidth = 13;
    explicit SizeGripStrip(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace druvenke
