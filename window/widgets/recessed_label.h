// A label in the recessed style: its text drawn three times, in the button-highlight colour
// 1 right and 1 down, in the button-shadow colour 1 left and 1 up, then in its own colour.
#pragma once

#include <QLabel>

namespace druvenke {

class RecessedLabel : public QLabel {
public:
    explicit RecessedLabel(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace druvenke
