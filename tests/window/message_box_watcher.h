// Answers the message boxes a window shows: a box runs its own event loop, inside which a
// test's QTRY_* wait cannot look, so a timer does the looking. Each box seen is recorded and
// closed with OK.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace druvenke::test {

struct SeenBox {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QWidget* owner = nullptr;
    bool modal = false;
};

class MessageBoxWatcher : public QObject {
public:
    MessageBoxWatcher()
    {
        connect(&timer_, &QTimer::timeout, this, [this] { look(); });
        timer_.start(5);
    }

    QList<SeenBox> seen;
    // Called with each box before it is closed, while it is open; it may wait (QTRY_*), the
    // watcher looks again only once it has returned.
    std::function<void(QMessageBox*)> onOpen;

private:
    void look()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr || !box->isVisible())
                continue;
            seen.append({box->text(), box->windowTitle(), box->icon(), box->standardButtons(),
                         box->parentWidget(), box->isModal()});
            timer_.stop();
            if (onOpen)
                onOpen(box);
            timer_.start(5);
            box->button(QMessageBox::Ok)->click();
        }
    }

    QTimer timer_;
};

}  // namespace druvenke::test
