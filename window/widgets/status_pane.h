// A status-bar pane: a label whose width follows its text (text width + 10, or 40 while the
// text is empty), with a flat one-pixel frame and an optional fill behind the text. A pane that
// elides may be given less: it then shows its text with the middle left out ("/media/…/Fotot"),
// never cut mid-word at its end.
#pragma once

#include <QColor>
#include <QLabel>

namespace druvenke {

class StatusPane : public QLabel {
public:
    explicit StatusPane(QWidget* parent = nullptr);

    // The fill behind the text (the count pane's sky blue); none until set.
    void setFill(const QColor& colour);

    // Lets the layout give the pane less than its text needs (at least 40), the text then
    // elided in the middle.
    void setElidesInTheMiddle(bool elides);
    // The text as it is painted at the pane's present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    bool elides_ = false;
};

}  // namespace druvenke
