// druvenke: the photo window. It takes no arguments of its own (Qt's standard options, such
// as -platform, still work) and saves nothing.
#include <QApplication>

#include "app/first_paint_report.h"
#include "window/main_window.h"
#include "window/program_icon.h"
#include "window/run/termination_cleanup.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("druvenke"));
    // Lets the desktop match the window to our .desktop file and its icon.
    QGuiApplication::setDesktopFileName(druvenke::kDesktopId);
    // Set for the whole application so the message boxes carry it too.
    QApplication::setWindowIcon(druvenke::programIcon());

    // A logout's SIGTERM during a run must not leave half-made files among the photos.
    const druvenke::TerminationCleanup cleanup;
    druvenke::MainWindow window;
    druvenke::reportFirstPaintIfAsked(&window);
    window.show();
    return QApplication::exec();
}
