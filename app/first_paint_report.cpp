/*
 * When DRUVENKE_REPORT_FIRST_PAINT is set, a filter owned by the window watches its events; the
 * first Paint queues a zero-delay timer that prints "painted", flushes stdout and quits the event
 * loop.
 */
#include "app/first_paint_report.h"

#include <cstdio>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace druvenke {
namespace {

class FirstPaintReport : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !reported_) {
            // Set before the timer is queued, so paints that arrive before the quit queue nothing
            // more.
            reported_ = true;
            // Once this paint is done and on screen.
            QTimer::singleShot(0, [] {
                std::puts("painted");
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        // Returns false, so the paint still reaches the window.
        return QObject::eventFilter(watched, event);
    }

private:
    bool reported_ = false;
};

}  // namespace

void reportFirstPaintIfAsked(QWidget* window)
{
    if (qEnvironmentVariableIsSet("DRUVENKE_REPORT_FIRST_PAINT"))
        window->installEventFilter(new FirstPaintReport(window));
}

}  // namespace druvenke
