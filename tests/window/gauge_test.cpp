/*
 * Checks that Gauge holds its position between zero and its maximum, reports a truncated percent,
 * and paints a black frame with a bar whose length follows that percent and text that inverts over
 * it. Most tests grab a bare gauge. The paint-counting ones use ShownGauge, so that paintCount
 * moves only for paints the gauge asks for itself. Further tests check three things: lowering the
 * maximum pulls the position down, a maximum below the minimum throws std::out_of_range and
 * changes nothing, and the gauge answers assistive technology as a progress bar.
 */
#include <stdexcept>

#include <QAccessible>
#include <QtTest>

#include "window/widgets/gauge.h"

using druvenke::Gauge;

namespace {

// 129 is the width the main window test expects for its gauge, so the inside between the two
// one-pixel frame columns is 127 columns, 1 to 127.
constexpr int kWidth = 129;
constexpr int kHeight = 19;

bool isDark(QRgb pixel)
{
    // The thresholds sit a quarter and three quarters up the grey range, so in-between greys count
    // as neither dark nor light.
    return qGray(pixel) < 64;
}

bool isLight(QRgb pixel)
{
    return qGray(pixel) > 192;
}

// A gauge on screen, its first paints done, so that every later paint is one the gauge asked for.
struct ShownGauge {
    Gauge gauge;
    ShownGauge()
    {
        gauge.resize(kWidth, kHeight);
        gauge.show();
        // Waiting for exposure and then running the queued events lets the first paints finish
        // before any test reads paintCount.
        QVERIFY(QTest::qWaitForWindowExposed(&gauge));
        QCoreApplication::processEvents();
    }
};

}  // namespace

class GaugeTest : public QObject {
    Q_OBJECT
private slots:
    void showsPercentAndBar_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("expectedPosition");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("barEnd");  // first inside column that is not bar
        // The bar ends fit 1 + 127 × percent / 100, truncated: a third gives 127 × 33 / 100 = 41
        // bar columns, so column 42 is the first white one, and two thirds gives 83, so 84.
        QTest::newRow("a third") << 3 << 1 << 1 << 33 << 42;
        QTest::newRow("two thirds") << 3 << 2 << 2 << 66 << 84;
        QTest::newRow("full") << 3 << 3 << 3 << 100 << 128;
        QTest::newRow("above the maximum is held") << 3 << 5 << 3 << 100 << 128;
        QTest::newRow("below the minimum is held") << 3 << -4 << 0 << 0 << 1;
        // With a maximum of 0 any position is held at 0 and the percent is 0, so the bar is empty
        // and barEnd 1 leaves only the frame columns black.
        QTest::newRow("empty range") << 0 << 5 << 0 << 0 << 1;
    }
    void showsPercentAndBar()
    {
        QFETCH(int, maximum);
        QFETCH(int, position);
        QFETCH(int, expectedPosition);
        QFETCH(int, percent);
        QFETCH(int, barEnd);
        Gauge gauge;
        gauge.resize(kWidth, kHeight);
        gauge.setGaugeMaximum(maximum);
        gauge.setPosition(position);
        QCOMPARE(gauge.position(), expectedPosition);
        QCOMPARE(gauge.percent(), percent);

        const QImage picture = gauge.grab().toImage();
        QCOMPARE(picture.size(), QSize(kWidth, kHeight));
        // Row 1 lies above the text: frame, bar, white, frame.
        for (int x = 0; x < kWidth; ++x) {
            // Column 0 and the last column are frame, and columns 1 up to barEnd − 1 are bar.
            const bool black = x == 0 || x == kWidth - 1 || x < barEnd;
            QVERIFY2(picture.pixel(x, 1) == (black ? qRgb(0, 0, 0) : qRgb(255, 255, 255)),
                     qPrintable(QStringLiteral("column %1").arg(x)));
            // Rows 0 and kHeight − 1 are the frame's top and bottom across the whole width.
            QCOMPARE(picture.pixel(x, 0), qRgb(0, 0, 0));
            QCOMPARE(picture.pixel(x, kHeight - 1), qRgb(0, 0, 0));
        }
    }

    void textIsDrawnInverting()
    {
        Gauge gauge;
        gauge.resize(kWidth, kHeight);
        gauge.setPosition(50);  // the bar ends at column 64, under the middle of "50%"
        const QImage picture = gauge.grab().toImage();
        bool lightOnBar = false;
        bool darkOnWhite = false;
        // Only pixels inside the frame are scanned, so the black frame cannot count as dark text
        // on white.
        for (int y = 2; y < kHeight - 2; ++y) {
            for (int x = 1; x < kWidth - 1; ++x) {
                const QRgb pixel = picture.pixel(x, y);
                // Light pixels left of column 64 are text over the bar, and dark ones from column
                // 64 on are text over white; both must appear for the text to invert where it
                // crosses the bar end.
                lightOnBar |= x < 64 && isLight(pixel);
                darkOnWhite |= x >= 64 && isDark(pixel);
            }
        }
        QVERIFY(lightOnBar);
        QVERIFY(darkOnWhite);
    }

    void repaintsAtOnceOnlyWhenThePercentChanges()
    {
        ShownGauge shown;
        Gauge& gauge = shown.gauge;
        int paints = gauge.paintCount();
        // A new maximum repaints once, and setting the same maximum again repaints nothing.
        gauge.setGaugeMaximum(250);
        QCOMPARE(gauge.paintCount(), paints + 1);
        gauge.setGaugeMaximum(250);
        QCOMPARE(gauge.paintCount(), paints + 1);

        paints = gauge.paintCount();
        // With maximum 250 the percent is item × 100 / 250, truncated, and it steps through each
        // value from 1 to 100 (item 3 gives 1, item 250 gives 100): exactly 100 changes, so 100
        // immediate paints.
        for (int item = 1; item <= 250; ++item)
            gauge.setPosition(item);
        QCOMPARE(gauge.paintCount() - paints, 100);
        // Nothing was left behind for the event loop to paint later.
        QCoreApplication::processEvents();
        QCOMPARE(gauge.paintCount() - paints, 100);
        QCOMPARE(gauge.position(), 250);
    }

    void lowerMaximumLowersPosition()
    {
        Gauge gauge;
        gauge.setGaugeMaximum(10);
        gauge.setPosition(8);
        // The position 8 is held at the new maximum 5, so the gauge reads full.
        gauge.setGaugeMaximum(5);
        QCOMPARE(gauge.position(), 5);
        QCOMPARE(gauge.gaugeMaximum(), 5);
        QCOMPARE(gauge.percent(), 100);
    }

    void refusesMaximumBelowMinimum()
    {
        ShownGauge shown;
        Gauge& gauge = shown.gauge;
        gauge.setGaugeMaximum(3);
        gauge.setPosition(2);
        const int paints = gauge.paintCount();
        try {
            // Afterwards the maximum, the position and paintCount must all be as before, so a
            // refused maximum leaves no trace.
            gauge.setGaugeMaximum(-1);
            QFAIL("a maximum below the minimum was accepted");
        } catch (const std::out_of_range& error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("Value must be between 1 and 2147483647"));
        }
        QCOMPARE(gauge.gaugeMaximum(), 3);
        QCOMPARE(gauge.position(), 2);
        QCOMPARE(gauge.paintCount(), paints);
    }

    void answersAsAProgressBarWithItsValue()
    {
        Gauge gauge;
        gauge.setGaugeMaximum(3);
        gauge.setPosition(2);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&gauge);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::ProgressBar);
        QAccessibleValueInterface* value = accessible->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->currentValue().toInt(), 2);
        QCOMPARE(value->maximumValue().toInt(), 3);
    }
};

QTEST_MAIN(GaugeTest)
#include "gauge_test.moc"
