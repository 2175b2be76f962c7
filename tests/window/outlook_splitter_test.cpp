/*
 * Checks OutlookSplitter through a Fixture of two titled sides in a 400 px splitter: the handle's
 * look, a live drag held within limits at both ends, resizing that goes only to the second side,
 * and Escape freezing a drag where it is. Each test builds its own Fixture, presses on the handle
 * at grip, moves with dragBy and reads the labels' widths, which must follow during the drag and
 * not only on release.
 */
#include <QLabel>
#include <QtTest>

#include "window/colours.h"
#include "window/widgets/outlook_splitter.h"

using druvenke::OutlookSplitter;

namespace {

constexpr int kSplitterWidth = 400;

// Two sides headed by titles, as in the window: a label's minimum width is its text's, which
// would stop a plain splitter long before 30.
struct Fixture {
    OutlookSplitter splitter;
    QLabel* left = new QLabel(QStringLiteral("Zgjidh direktorine ..."));
    QLabel* right = new QLabel(QStringLiteral("Zgjidh foto per pershtatje"));
    QSplitterHandle* handle = nullptr;
    QPoint grip;

    Fixture()
    {
        splitter.addWidget(left);
        splitter.addWidget(right);
        splitter.resize(kSplitterWidth, 200);
        // 229 to the left and 400 - 6 - 229 = 165 to the right, the 6 being the handle's width
        // that looksFlatSkyBlue checks.
        splitter.setSizes({229, kSplitterWidth - 6 - 229});
        splitter.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splitter));
        handle = splitter.handle(1);
        grip = QPoint(3, 100);
    }
    // Moves the mouse, button held, by dx from where the drag started.
    void dragBy(int dx, int startX)
    {
        // Mouse positions are local to the handle, which moves during a live drag, so its current
        // x is subtracted: with the handle at 229 and startX 232, dx -100 gives local -97,
        // splitter x 132, leaving 129 for the left side.
        QTest::mouseMove(handle, QPoint(startX + dx - handle->x(), grip.y()));
    }
};

}  // namespace

class OutlookSplitterTest : public QObject {
    Q_OBJECT
private slots:
    void looksFlatSkyBlue()
    {
        Fixture f;
        QCOMPARE(f.handle->width(), 6);
        QCOMPARE(f.handle->cursor().shape(), Qt::SplitHCursor);
        QCOMPARE(f.handle->grab().toImage().pixel(0, 5), druvenke::colours::kSkyBlue.rgb());
    }

    void dragIsHeldWithinLimits_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("leftWidth");
        QTest::newRow("follows the mouse") << -100 << 129;
        // The left side stops at 30, and at far right so does the right side: a left width of 400
        // - 36 = 364 leaves 400 - 6 - 364 = 30.
        QTest::newRow("far left") << -1000 << 30;
        QTest::newRow("far right") << 1000 << kSplitterWidth - 36;
    }
    void dragIsHeldWithinLimits()
    {
        QFETCH(int, dx);
        QFETCH(int, leftWidth);
        Fixture f;
        const int startX = f.handle->x() + f.grip.x();
        QTest::mousePress(f.handle, Qt::LeftButton, {}, f.grip);
        f.dragBy(dx, startX);
        // Live: the sides follow before the button is released.
        QCOMPARE(f.left->width(), leftWidth);
        QCOMPARE(f.right->width(), kSplitterWidth - 6 - leftWidth);
        QTest::mouseRelease(f.handle, Qt::LeftButton, {}, f.grip);
        QCOMPARE(f.left->width(), leftWidth);
    }

    void resizingChangesOnlyTheSecondSide()
    {
        Fixture f;
        f.splitter.resize(kSplitterWidth + 150, 260);
        QTRY_COMPARE(f.right->width(), kSplitterWidth + 150 - 6 - 229);
        QCOMPARE(f.left->width(), 229);
    }

    void escapeEndsTheDragWhereItIs()
    {
        Fixture f;
        const int startX = f.handle->x() + f.grip.x();
        QTest::mousePress(f.handle, Qt::LeftButton, {}, f.grip);
        f.dragBy(-50, startX);
        QCOMPARE(f.left->width(), 179);
        // After Escape the next move of -120 must change nothing, and the release must keep the
        // 179 already reached.
        QTest::keyClick(f.handle, Qt::Key_Escape);
        f.dragBy(-120, startX);
        QCOMPARE(f.left->width(), 179);
        QTest::mouseRelease(f.handle, Qt::LeftButton, {}, f.grip);
        QCOMPARE(f.left->width(), 179);
    }
};

QTEST_MAIN(OutlookSplitterTest)
#include "outlook_splitter_test.moc"
