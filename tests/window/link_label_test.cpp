#include <QAccessible>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include "tests/window/desktop_recorder.h"
#include "window/colours.h"
#include "window/desktop_url.h"
#include "window/widgets/banner.h"
#include "window/widgets/link_label.h"

using druvenke::Banner;
using druvenke::LinkLabel;

namespace {

// Compares the whole QRgb value of each pixel, so near shades do not count, and an empty picture
// returns false.
bool shows(const QImage& picture, const QColor& colour)
{
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) == colour.rgb())
                return true;
        }
    }
    return false;
}

}  // namespace

class LinkLabelTest : public QObject {
    Q_OBJECT
    druvenke::test::DesktopRecorder recorder{{"https"}};
private slots:
    // Runs before each test function and each data row, so every check sees only the opens from
    // its own click.
    void init() { recorder.opened.clear(); }

    void clickOpensTheTarget_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened");
        QTest::newRow("a bare host name in the caption") << "www.tarvoleni.al"
                                                         << ""
                                                         << "https://www.tarvoleni.al";
        QTest::newRow("the address wins over the caption") << "www.tarvoleni.al"
                                                           << "https://maker.example/druvenke"
                                                           << "https://maker.example/druvenke";
        QTest::newRow("a blank address falls back to the caption") << " www.tarvoleni.al "
                                                                   << "   "
                                                                   << "https://www.tarvoleni.al";
        // With no caption and a blank address a click opens nothing, and the label never becomes
        // visited.
        QTest::newRow("nothing to open") << ""
                                         << " "
                                         << "";
    }
    void clickOpensTheTarget()
    {
        QFETCH(QString, caption);
        QFETCH(QString, address);
        QFETCH(QString, opened);
        LinkLabel label(caption, address);
        label.resize(160, 20);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        // Before any click, a label that has a target is drawn navy.
        if (!opened.isEmpty())
            QVERIFY(shows(label.grab().toImage(), druvenke::colours::kNavy));

        // Point (4, 8) lies inside the 160 by 20 label, near its left edge.
        QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(4, 8));

        // An empty expected string stands for no open at all, not for an empty URL.
        const QList<QUrl> expected = opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opened)};
        QCOMPARE(recorder.opened, expected);
        QCOMPARE(label.visited(), !opened.isEmpty());
        // After a successful open the label is purple and no navy remains.
        if (!opened.isEmpty()) {
            const QImage picture = label.grab().toImage();
            QVERIFY(shows(picture, druvenke::colours::kPurple));
            QVERIFY(!shows(picture, druvenke::colours::kNavy));
        }
    }

    void otherButtonsDoNotOpen()
    {
        LinkLabel label(QStringLiteral("www.tarvoleni.al"), QString());
        label.show();
        // Only the left button opens: a right click leaves the recorder empty and the label
        // unvisited.
        QTest::mouseClick(&label, Qt::RightButton, {}, QPoint(4, 4));
        QCOMPARE(recorder.opened.size(), 0);
        QVERIFY(!label.visited());
    }

    void failedOpenKeepsColour()
    {
        // The offscreen desktop opens nothing it has no handler for.
        LinkLabel label(QStringLiteral("Druvenke"), QStringLiteral("nosuchscheme:x"));
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        // The warning naming the scheme is declared as expected.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("nosuchscheme"));
        QSignalSpy failed(&label, &LinkLabel::openFailed);
        QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(!label.visited());
        // openFailed fires once and carries the URL that could not be opened.
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed[0][0].toUrl(), QUrl(QStringLiteral("nosuchscheme:x")));
        const QImage picture = label.grab().toImage();
        QVERIFY(shows(picture, druvenke::colours::kNavy));
        QVERIFY(!shows(picture, druvenke::colours::kPurple));
    }

    // The output folder is opened by its bytes: a name that is no valid UTF-8 once went
    // through text and named "caf%EF%BF%BD", a folder that does not exist.
    void aFoldersAddressKeepsItsBytes()
    {
        const struct {
            QByteArray path;
            QByteArray encoded;
        } cases[] = {
            {"/home/ana/caf\xe9/Foto per Tarvoleni/",
             "file:///home/ana/caf%E9/Foto%20per%20Tarvoleni/"},
            {"/tmp/caf\xc3\xa9", "file:///tmp/caf%C3%A9"},
            {"/tmp/100% #1?", "file:///tmp/100%25%20%231%3F"},
        };
        // The cases cover three ways that handling the path as text could change its bytes: a lone
        // 0xE9 that is not valid UTF-8, a proper UTF-8 sequence, and %, # and ?, which must be
        // escaped and not read as URL syntax.
        for (const auto& c : cases) {
            const QUrl url = druvenke::localFolderUrl(c.path);
            QCOMPARE(url.toEncoded(), c.encoded);
            QVERIFY(url.isLocalFile());
            // Percent-decoding the fully encoded path must give back the exact bytes passed in, so
            // the folder that is opened is the one named.
            QCOMPARE(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()),
                     c.path);
        }
    }

    void answersAsALinkThatCanBePressed()
    {
        LinkLabel label(QStringLiteral("www.tarvoleni.al"), QString());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&label);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Link);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("www.tarvoleni.al"));
        QAccessibleActionInterface* actions = accessible->actionInterface();
        QVERIFY(actions);
        // The accessible press opens the same https address a left click would, and it marks the
        // label visited.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(recorder.opened, QList<QUrl>{QUrl("https://www.tarvoleni.al")});
        QVERIFY(label.visited());
    }

    void bannerShowsItsPictureOnSkyBlueAndReportsLeftClicks()
    {
        // Red on the left, see-through on the right.
        QImage picture(254, 75, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        // Columns 0 to 126 are opaque red and 127 to 253 stay transparent, so the banner's
        // background must show through on the right.
        QPainter(&picture).fillRect(0, 0, 127, 75, Qt::red);
        Banner banner(QPixmap::fromImage(picture));
        // The 257 by 97 size matches what the main window gives its banner, larger than the 254 by
        // 75 picture.
        banner.resize(257, 97);
        banner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&banner));
        banner.clearFocus();  // the focus outline would cover the corner
        const QImage shown = banner.grab().toImage();
        const QRgb red = qRgb(255, 0, 0);
        const QRgb skyBlue = druvenke::colours::kSkyBlue.rgb();
        QCOMPARE(shown.pixel(0, 0), red);
        // (126, 74) is the picture's last red pixel, so it is drawn unscaled at the top left.
        // (127, 10) shows sky blue through the transparent half, (10, 75) lies just below the
        // picture and (255, 90) beyond its right edge.
        QCOMPARE(shown.pixel(126, 74), red);
        QCOMPARE(shown.pixel(127, 10), skyBlue);
        QCOMPARE(shown.pixel(10, 75), skyBlue);
        QCOMPARE(shown.pixel(255, 90), skyBlue);
        QCOMPARE(banner.cursor().shape(), Qt::PointingHandCursor);

        QSignalSpy clicks(&banner, &Banner::clicked);
        // A right click emits nothing, and only the left click adds one.
        QTest::mouseClick(&banner, Qt::RightButton, {}, QPoint(20, 20));
        QCOMPARE(clicks.size(), 0);
        QTest::mouseClick(&banner, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(clicks.size(), 1);

        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&banner);
        QCOMPARE(accessible->role(), QAccessible::Link);
        // The accessible press emits clicked just as a left click does.
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicks.size(), 2);
    }
};

QTEST_MAIN(LinkLabelTest)
#include "link_label_test.moc"
