// A status-bar pane: a label whose width follows its text (text width + 10, or 40 while the
// text is empty), with a flat one-pixel frame and an optional fill behind the text.
#pragma once

#include <QColor>
#include <QLabel>

namespace druvenke {

class StatusPane : public QLabel {
public:
    explicit StatusPane(QWidget* parent = nullptr);

    // The fill behind the text (the count pane's sky blue); none until set.
    void setFill(const QColor& colour);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
};

}  // namespace druvenke
