#include <QtTest>

#include "window/program_icon.h"

class ProgramIconTest : public QObject {
    Q_OBJECT
private slots:
    // Proves the PNGs are linked into the program, not only listed: each size must load as a
    // picture of exactly that size.
    void bundledIconHasEverySize()
    {
        const QIcon icon = druvenke::bundledProgramIcon();
        const QList<QSize> sizes = icon.availableSizes();
        for (int size : {16, 24, 32, 48, 64, 128, 256}) {
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
            const QImage image(QStringLiteral(":/icons/%1/org.druvenke.Druvenke.png").arg(size));
            QCOMPARE(image.size(), QSize(size, size));
        }
    }

    void programIconGivesA32PixelPicture()
    {
        const QIcon icon = druvenke::programIcon();
        QVERIFY(!icon.isNull());
        const QPixmap pixmap = icon.pixmap(QSize(32, 32));
        QCOMPARE(pixmap.deviceIndependentSize().toSize(), QSize(32, 32));
        // The drawing itself, not a blank or stand-in: clear corner, navy frame.
        const QImage image = pixmap.toImage();
        QCOMPARE(image.pixelColor(1, 1).alpha(), 0);
        QCOMPARE(image.pixelColor(4, 20), QColor(0, 0, 128));
    }
};

QTEST_MAIN(ProgramIconTest)
#include "program_icon_test.moc"
