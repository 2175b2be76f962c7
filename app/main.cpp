// druvenke: the photo window. It takes no arguments of its own (Qt's standard options, such
// as -platform, still work) and saves nothing.
#include <QApplication>

#include "app/first_paint_report.h"
#include "window/main_window.h"
#include "window/program_icon.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("druvenke"));
    // Lets the desktop match the window to our .desktop file and its icon.
    QGuiApplication::setDesktopFileName(druvenke::kDesktopId);
    // Set for the whole application so the message boxes carry it too.
    QApplication::setWindowIcon(druvenke::programIcon());

    druvenke::MainWindow window;
    druvenke::reportFirstPaintIfAsked(&window);
    window.show();
    return QApplication::exec();
}
