#include <QtTest>

#include "window/timg_convert_jpg.h"

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void captionIsTheProgramsTitle()
    {
        druvenke::TImgConvertJPG window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Druvenke fotosh per Tarvoleni ..."));
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
