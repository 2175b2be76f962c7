// The window on a screen smaller than its smallest size: a 1024 x 600 netbook screen at double
// scale leaves 512 x 300 logical pixels. The offscreen platform is given that screen.
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/window/control_by_name.h"
#include "window/main_window.h"

using druvenke::MainWindow;

class SmallScreenTest : public QObject {
    Q_OBJECT
private slots:
    void theWindowFitsTheScreenItsMinimumGivingWay()
    {
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(room.size(), QSize(512, 300));
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.minimumWidth() <= room.width());
        QVERIFY(window.minimumHeight() <= room.height());
        QVERIFY2(room.contains(window.frameGeometry()), "the window leaves the screen");
        // The convert button is on the screen.
        QWidget* button = druvenke::test::control(window, "btkonvert");
        const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
        QVERIFY(room.contains(onScreen));
        // Made as small as it can be, it still fills the screen's room.
        window.resize(100, 100);
        QCOMPARE(window.size(), window.minimumSize());
    }
};

int main(int argc, char** argv)
{
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens": [{"name": "netbook", "x": 0, "y": 0, "width": 1024, "height": 600,
                   "logicalDpi": 96, "logicalBaseDpi": 96}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    SmallScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "small_screen_test.moc"
