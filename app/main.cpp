// druvenke: the photo window. It takes a FOLDER to open with and no other arguments of its
// own besides -h/--help and --version (Qt's standard options, such as -platform, still work),
// and saves nothing.
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>

#include "app/first_paint_report.h"
#include "app/runtime_folder.h"
#include "app/window_start.h"
#include "conversion/base/conversion_error.h"
#include "conversion/photos/photo_formats.h"
#include "window/browsing/enterable_folder.h"
#include "window/main_window.h"
#include "window/program_icon.h"
#include "window/run/termination_cleanup.h"

namespace {

constexpr const char* kHelp =
    "Opens the Druvenke window: pick a folder, select photos and press one button; each is\n"
    "fitted into 640 x 480 and written as 1.jpg, 2.jpg, ... into the folder's subfolder\n"
    "\"Foto per Tarvoleni\". With FOLDER it opens on that folder (a file manager's \"Open\n"
    "with\" passes it); folders and photos dropped onto the window open there too.\n"
    "Photos: %s.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Qt's standard options work, such as -platform NAME (offscreen needs no display),\n"
    "-style NAME and -reverse. druvenke-batch converts from a terminal, without a display.\n"
    "\n"
    "Exit status: 0 the window was closed, 1 no display, 2 bad usage (a FOLDER that cannot be\n"
    "opened included).\n";

// Qt has taken its own options out of argv: what is left may be a FOLDER, which must be one
// the window can show. Anything else is bad usage, told in one line (and the usage line).
bool refuseLeftOverArguments(int argc, char** argv, QByteArray* folder = nullptr)
{
    const druvenke::LeftOverArguments left = druvenke::leftOverArguments(argc, argv);
    if (!left.unknown.empty()) {
        std::fprintf(stderr, "druvenke: unknown argument \"%s\"\n%s\n", left.unknown.c_str(),
                     druvenke::kWindowUsageLine);
        return true;
    }
    if (left.folder.empty())
        return false;
    const QByteArray absolute = QByteArray::fromStdString(druvenke::absoluteFolder(
        left.folder, QFile::encodeName(QDir::currentPath()).toStdString()));
    try {
        druvenke::requireEnterableFolder(absolute);
    } catch (const druvenke::ConversionError& error) {
        std::fprintf(stderr, "druvenke: folder \"%s\": %s\n", left.folder.c_str(), error.what());
        return true;
    }
    if (folder)
        *folder = absolute;
    return false;
}

// Without a display, Qt still reads its options, on a platform that needs none, so that bad
// usage is told as such and not as the missing display.
int reportNoDisplay(int argc, char** argv)
{
    if (argc > 1) {
        std::vector<std::string> args = druvenke::offscreenArguments(argc, argv);
        std::vector<char*> pointers;
        for (std::string& arg : args)
            pointers.push_back(arg.data());
        pointers.push_back(nullptr);
        int count = static_cast<int>(args.size());
        const QApplication qt(count, pointers.data());
        if (refuseLeftOverArguments(count, pointers.data()))
            return 2;
    }
    std::fprintf(stderr, "%s\n", druvenke::kNoDisplayText);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const druvenke::WindowStart start =
        druvenke::windowStart(argc, argv, druvenke::displayEnvironment());
    switch (start) {
    case druvenke::WindowStart::Help:
        std::printf("%s\n", druvenke::kWindowUsageLine);
        std::printf(kHelp, druvenke::photoFormatList("or").c_str());
        return 0;
    case druvenke::WindowStart::Version:
        std::printf("druvenke %s\n", DRUVENKE_VERSION);
        return 0;
    case druvenke::WindowStart::NoDisplay:
    case druvenke::WindowStart::Open:
        break;
    }
    druvenke::provideRuntimeFolder();
    if (start == druvenke::WindowStart::NoDisplay)
        return reportNoDisplay(argc, argv);

    QApplication app(argc, argv);
    QByteArray folder;
    if (refuseLeftOverArguments(argc, argv, &folder))
        return 2;
    QApplication::setApplicationName(QStringLiteral("druvenke"));
    // Lets the desktop match the window to our .desktop file and its icon.
    QGuiApplication::setDesktopFileName(druvenke::kDesktopId);
    // Set for the whole application so the message boxes carry it too.
    QApplication::setWindowIcon(druvenke::programIcon());

    // A logout's SIGTERM during a run must not leave half-made files among the photos.
    const druvenke::TerminationCleanup cleanup;
    druvenke::MainWindow window;
    if (!folder.isEmpty())
        window.pickFolder(folder);
    druvenke::reportFirstPaintIfAsked(&window);
    window.show();
    return QApplication::exec();
}
