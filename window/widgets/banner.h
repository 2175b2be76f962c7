// The banner: a picture shown unscaled at the top-left corner on sky blue, with the hand
// cursor, that reports a left click. It takes the focus by Tab and reports Space, Enter and
// Return as clicks too. Assistive technology sees an image link: a link named by its
// accessible name (what the picture shows), holding the picture.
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
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    LeftClick click_;
};

}  // namespace druvenke
