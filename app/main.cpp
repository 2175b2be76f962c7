// druvenke: the photo window. It takes a FOLDER or PHOTO... to open with and no other
// arguments of its own besides -h/--help and --version (Qt's standard options, such as
// -platform, still work), and saves nothing.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>

#include "app/first_paint_report.h"
#include "app/opening_paths.h"
#include "app/runtime_folder.h"
#include "app/window_start.h"
#include "conversion/photos/photo_formats.h"
#include "window/main_window.h"
#include "window/program_icon.h"
#include "window/run/termination_cleanup.h"

namespace {

constexpr const char* kHelp =
    "Opens the Druvenke window: pick a folder, select photos and press one button; each is\n"
    "fitted into 640 x 480 and written as 1.jpg, 2.jpg, ... into the folder's subfolder\n"
    "\"Foto per Tarvoleni\". With FOLDER it opens on that folder; with PHOTO... on the first\n"
    "photo's folder, the photos given from there selected (a file manager's \"Open with\"\n"
    "passes either). Folders and photos dropped onto the window open there too.\n"
    "Photos: %s.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Qt's standard options work, such as -platform NAME (offscreen needs no display),\n"
    "-style NAME and -reverse. druvenke-batch converts from a terminal, without a display.\n"
    "\n"
    "Exit status: 0 the window was closed, 1 no display, 2 bad usage (including a FOLDER that\n"
    "cannot be opened and a PHOTO that is missing or no photo).\n";

// Qt has taken its own options out of argv: what is left may be a FOLDER or PHOTO..., which
// must be what the window can show. Anything else is bad usage, told as such.
bool refuseLeftOverArguments(int argc, char** argv, druvenke::Opening* opening = nullptr)
{
    const druvenke::LeftOverArguments left = druvenke::leftOverArguments(argc, argv);
    if (!left.unknown.empty()) {
        std::fprintf(stderr, "druvenke: unknown argument \"%s\"\n%s\n", left.unknown.c_str(),
                     druvenke::kWindowUsageLine);
        return true;
    }
    druvenke::Opening wanted =
        druvenke::openingFor(left.paths, QFile::encodeName(QDir::currentPath()).toStdString());
    if (!wanted.refusal.empty()) {
        std::fputs(wanted.refusal.c_str(), stderr);
        return true;
    }
    if (opening)
        *opening = std::move(wanted);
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
    druvenke::Opening opening;
    if (refuseLeftOverArguments(argc, argv, &opening))
        return 2;
    if (!opening.note.empty())
        std::fprintf(stderr, "%s\n", opening.note.c_str());
    QApplication::setApplicationName(QStringLiteral("druvenke"));
    // Lets the desktop match the window to our .desktop file and its icon.
    QGuiApplication::setDesktopFileName(druvenke::kDesktopId);
    // Set for the whole application so the message boxes carry it too.
    QApplication::setWindowIcon(druvenke::programIcon());

    // A logout's SIGTERM during a run must not leave half-made files among the photos.
    const druvenke::TerminationCleanup cleanup;
    druvenke::MainWindow window;
    if (!opening.folder.isEmpty())
        window.pickFolder(opening.folder, opening.photos);
    druvenke::reportFirstPaintIfAsked(&window);
    window.show();
    return QApplication::exec();
}
