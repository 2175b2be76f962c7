// A link label: a caption in bold underlined navy that opens its address (or, without one,
// the address its caption shows) through the desktop on a left click, and turns purple once
// an open has succeeded. The colour does not change on hover. It takes the focus by Tab, and
// Space, Enter or Return then open it as a click does.
#pragma once

#include <QLabel>
#include <QUrl>

#include "window/widgets/left_click.h"

namespace druvenke {

class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString& caption, const QString& address, QWidget* parent = nullptr);

    QString address() const;
    bool visited() const;
    // What a left click does: the target is the trimmed address, or else the trimmed caption;
    // an empty target does nothing. A target without a scheme is a host name and is opened
    // as https. Returns whether the desktop opened it; only success marks the label visited,
    // and a failure is told by openFailed().
    bool open();

signals:
    // The desktop could not open address (no browser, say).
    void openFailed(const QUrl& address);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showColour();

    QString address_;
    bool visited_ = false;
    LeftClick click_;
};

}  // namespace druvenke
