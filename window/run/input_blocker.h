// Swallows mouse and keyboard input to one window's controls while it is installed, so that
// nothing the user does during a run is acted on, then or later. Other windows (the message
// boxes a run shows) keep theirs.
#pragma once

#include <QObject>

class QWidget;

namespace druvenke {

class InputBlocker : public QObject {
    Q_OBJECT
public:
    // Installs itself on the application; removes itself when destroyed.
    explicit InputBlocker(QWidget* window);
    ~InputBlocker() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
};

}  // namespace druvenke
