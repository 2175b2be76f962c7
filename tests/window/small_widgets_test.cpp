/*
 * Checks the window's small widgets by grabbing them into images and reading exact pixels, sizes
 * and accessible texts: StatusPane's width, eliding and fill, RecessedLabel's three passes of
 * text, GlyphButton's choice of half of a glyph pair by enabled state and its accessible name, and
 * the pictures built into the resources. boxOf finds where one colour was drawn, and testGlyphPair
 * gives each half and the surround a colour of its own, so a wrong half or a drawn surround shows
 * up as a non-empty box.
 */
#include <QAccessible>
#include <QHBoxLayout>
#include <QPainter>
#include <QtTest>

#include "window/widgets/glyph_button.h"
#include "window/widgets/recessed_label.h"
#include "window/widgets/status_pane.h"
#include "window/window_resources.h"

using namespace druvenke;

namespace {

// The bounding box of the pixels of one exact colour.
QRect boxOf(const QImage& picture, QRgb colour)
{
    // A default QRect is empty, so a colour found nowhere gives an empty box, which the tests read
    // as not drawn; uniting 1 x 1 rects grows it to the smallest rectangle covering every match.
    QRect box;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) == colour)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// A glyph pair whose halves are told apart by colour: a red square on the left, a green one
// on the right, magenta (the lower-left pixel's colour) around both.
QPixmap testGlyphPair()
{
    QImage pair(32, 16, QImage::Format_RGB32);
    pair.fill(Qt::magenta);
    QPainter painter(&pair);
    painter.fillRect(4, 4, 8, 8, Qt::red);
    painter.fillRect(20, 4, 8, 8, Qt::green);
    return QPixmap::fromImage(pair);
}

}  // namespace

class SmallWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void statusPaneWidthFollowsItsText()
    {
        QWidget bar;
        auto* layout = new QHBoxLayout(&bar);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* pane = new StatusPane;
        layout->addWidget(pane);
        layout->addStretch();
        bar.resize(600, 19);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // An empty pane holds 40 px; with text it takes the text's advance rounded up plus 10, so
        // an advance of 30.2 gives 31 + 10 = 41.
        QTRY_COMPARE(pane->width(), 40);

        const QString folder = QStringLiteral("/home/drita/Fotot e verës");
        pane->setText(folder);
        QTRY_COMPARE(pane->width(),
                     qCeil(QFontMetricsF(pane->font()).horizontalAdvance(folder)) + 10);
        pane->setText(QString());
        QTRY_COMPARE(pane->width(), 40);

        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(pane);
        pane->setText(QStringLiteral("Per te konvertuar 2/5"));
        // The accessible name follows the text, read through the same interface after the change.
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Per te konvertuar 2/5"));
    }

    // The folder pane was sized to its text's whole-pixel width and elided against the
    // exact one, so a path with room to spare lost its middle.
    void anElidingPaneShortensItsTextOnlyWhenItDoesNotFit()
    {
        QWidget bar;
        auto* layout = new QHBoxLayout(&bar);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* pane = new StatusPane;
        pane->setElidesInTheMiddle(true);
        layout->addWidget(pane);
        layout->addStretch();
        bar.resize(800, 19);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QString path = QStringLiteral("/home/ana");
        for (const char* part : {"Desktop", "Fotot", "Vera", "Dita e pare", "ilm", "WWW", "fij"}) {
            path += QLatin1Char('/') + QString::fromLatin1(part);
            pane->setText(path);
            // At 800 px each longer path still fits, so the pane must reach its size hint and show
            // the path whole; growing it one part at a time checks widths close to the edge of
            // fitting.
            QTRY_COMPARE(pane->width(), pane->sizeHint().width());
            QCOMPARE(pane->shownText(), path);
        }
        bar.resize(120, 19);
        QTRY_COMPARE(pane->width(), 120);
        // Squeezed to 120 px the middle gives way to an ellipsis, U+2026, while the end, the last
        // folder name, stays.
        QVERIFY(pane->shownText().contains(QChar(0x2026)));
        QVERIFY(pane->shownText().endsWith(QStringLiteral("fij")));
    }

    void statusPaneFillsBehindItsText()
    {
        StatusPane pane;
        pane.setFill(QColor(166, 202, 240));
        pane.resize(60, 19);
        const QImage picture = pane.grab().toImage();
        QCOMPARE(picture.pixel(30, 9), qRgb(166, 202, 240));
        // Column 0 is the frame, drawn over the fill.
        QVERIFY(picture.pixel(0, 9) != qRgb(166, 202, 240));  // the frame
    }

    void recessedLabelDrawsItsTextThreeTimes()
    {
        RecessedLabel label(QStringLiteral("Zgjidh"));
        QFont font = label.font();
        font.setPixelSize(20);
        // Without antialiasing the text's pixels are exactly red, green or blue, so boxOf can find
        // each pass.
        font.setStyleStrategy(QFont::NoAntialias);
        label.setFont(font);
        QPalette colours = label.palette();
        colours.setColor(QPalette::Window, Qt::white);
        colours.setColor(QPalette::Light, Qt::green);
        colours.setColor(QPalette::Dark, Qt::blue);
        colours.setColor(QPalette::WindowText, Qt::red);
        label.setPalette(colours);
        label.setAutoFillBackground(true);
        label.setAlignment(Qt::AlignCenter);
        label.resize(160, 40);

        const QImage picture = label.grab().toImage();
        const QRect own = boxOf(picture, qRgb(255, 0, 0));
        const QRect highlight = boxOf(picture, qRgb(0, 255, 0));
        const QRect shadow = boxOf(picture, qRgb(0, 0, 255));
        QVERIFY(!own.isEmpty());
        // The light pass sits one pixel down and right of the text, the dark pass one pixel up and
        // left.
        QCOMPARE(highlight.bottomRight(), own.bottomRight() + QPoint(1, 1));
        QCOMPARE(shadow.topLeft(), own.topLeft() - QPoint(1, 1));
    }

    void glyphButtonShowsTheHalfForItsState_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QRgb>("shown");
        QTest::addColumn<QRgb>("hidden");
        QTest::newRow("enabled") << true << qRgb(255, 0, 0) << qRgb(0, 255, 0);
        QTest::newRow("disabled") << false << qRgb(0, 255, 0) << qRgb(255, 0, 0);
    }
    void glyphButtonShowsTheHalfForItsState()
    {
        QFETCH(bool, enabled);
        QFETCH(QRgb, shown);
        QFETCH(QRgb, hidden);
        GlyphButton button(testGlyphPair(), QStringLiteral("Pershtat per\rTarvoleni"));
        button.resize(121, 56);
        button.setEnabled(enabled);
        const QImage picture = button.grab().toImage();
        // The glyph's square: centred in the button less 5 a side, 2 below the inner top.
        const int glyphLeft = 5 + (111 - 16) / 2;
        QCOMPARE(boxOf(picture, shown), QRect(glyphLeft + 4, 7 + 4, 8, 8));
        QVERIFY(boxOf(picture, hidden).isEmpty());
        // Magenta, the pair's lower-left colour, must never appear: the surround is left out
        // rather than painted.
        QVERIFY(boxOf(picture, qRgb(255, 0, 255)).isEmpty());
    }

    void glyphButtonIsNamedByItsCaption()
    {
        GlyphButton button(testGlyphPair(), QStringLiteral("Pershtat per\rTarvoleni"));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
        QCOMPARE(accessible->role(), QAccessible::Button);
        // The carriage return in the caption reads as a space in the accessible name.
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Pershtat per Tarvoleni"));
    }

    void picturesAreBuiltIn()
    {
        // The resources are set up before the ':/pictures' paths can load; the glyph is 32 x 16,
        // two 16 px halves side by side.
        initWindowResources();
        const QImage banner(QStringLiteral(":/pictures/banner.png"));
        QCOMPARE(banner.size(), QSize(254, 75));
        QVERIFY(banner.hasAlphaChannel());
        const QImage glyph(QStringLiteral(":/pictures/glyph.png"));
        QCOMPARE(glyph.size(), QSize(32, 16));
    }
};

QTEST_MAIN(SmallWidgetsTest)
#include "small_widgets_test.moc"
