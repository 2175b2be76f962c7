// The banner: a picture shown unscaled at the top-left corner on sky blue, with the hand
// cursor, that reports a left click.
#pragma once

#include <QLabel>

#include "window/widgets/left_click.h"

namespace druvenke {

class Banner : public QLabel {
    Q_OBJECT
public:
    explicit Banner(const QPixmap& picture, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    LeftClick click_;
};

}  // namespace druvenke
