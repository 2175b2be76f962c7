// druvenke as the termination test needs it: the real window with its termination cleanup,
// converting every photo of the folder given at once, as a user's click would.
#include <QApplication>
#include <QListWidget>
#include <QPushButton>

#include "window/browsing/folder_tree.h"
#include "window/main_window.h"
#include "window/run/termination_cleanup.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const druvenke::TerminationCleanup cleanup;
    druvenke::MainWindow window;
    window.show();
    window.findChild<druvenke::FolderTree*>("Dir")->selectPath(QString::fromLocal8Bit(argv[1]));
    window.findChild<QListWidget*>("ListF")->selectAll();
    window.findChild<QPushButton*>("btkonvert")->setEnabled(true);
    window.convertSelected();
    return QApplication::exec();
}
