#include <QtTest>

#include "window/program_icon.h"

namespace {

const QColor kNavy(0, 0, 128);

// An icon theme in DIR holding a plain red 32 px "org.druvenke.Druvenke", as an installed
// package would leave it in hicolor.
void writeThemeWithRedIcon(const QString& dir)
{
    QDir().mkpath(dir + "/hicolor/32x32/apps");
    QFile index(dir + "/hicolor/index.theme");
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=Hicolor\nDirectories=32x32/apps\n\n"
                "[32x32/apps]\nSize=32\nContext=Applications\nType=Fixed\n");
    index.close();
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(dir + "/hicolor/32x32/apps/org.druvenke.Druvenke.png"));
}

void useIconTheme(const QString& searchPath)
{
    QIcon::setThemeSearchPaths({searchPath});
    QIcon::setThemeName(QStringLiteral("hicolor"));
}

}  // namespace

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

    void withoutAThemeIconTheBundledDrawingIsUsed()
    {
        QTemporaryDir emptyTheme;
        QVERIFY(emptyTheme.isValid());
        useIconTheme(emptyTheme.path());

        const QIcon icon = druvenke::programIcon();
        QVERIFY(!icon.isNull());
        const QPixmap pixmap = icon.pixmap(QSize(32, 32));
        QCOMPARE(pixmap.deviceIndependentSize().toSize(), QSize(32, 32));
        // The drawing itself, not a blank or stand-in: clear corner, navy frame.
        const QImage image = pixmap.toImage();
        QCOMPARE(image.pixelColor(1, 1).alpha(), 0);
        QCOMPARE(image.pixelColor(4, 20), kNavy);
    }

    // The window must show what the menu shows: the installed theme's picture wins.
    void anInstalledThemeIconWins()
    {
        QTemporaryDir theme;
        QVERIFY(theme.isValid());
        writeThemeWithRedIcon(theme.path());
        useIconTheme(theme.path());

        const QImage image = druvenke::programIcon().pixmap(QSize(32, 32)).toImage();
        QCOMPARE(image.pixelColor(16, 16), QColor(Qt::red));
    }
};

QTEST_MAIN(ProgramIconTest)
#include "program_icon_test.moc"
