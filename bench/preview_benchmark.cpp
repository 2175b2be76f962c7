// Times the file list's preview of a 24-megapixel photo as the user waits for it: the real
// list and preview on Qt's offscreen platform, the pointer coming onto the photo's row, the
// tooltip event after the style's wake-up delay, and the time from that event until the
// tooltip shows the picture, painted; then the same for the next row, which the pointer goes
// on to after a glance at the first photo's preview and whose tooltip Qt sends after its short
// delay while one shows. Beside them, for information, that short delay for a photo not
// prepared at all, and the engine's cold preview: at the tooltip's
// size on a plain and on a double-density screen, against libjpeg-turbo's own floor for it
// (reading the file and decoding it at the same scale, nothing else).
//
//   preview_benchmark [ROUNDS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>

#include "bench/bench_support.h"
#include "conversion/files/file_io.h"
#include "conversion/photos/photo_preview.h"
#include "tests/support/jpeg_test_support.h"
#include "window/browsing/file_list.h"
#include "window/browsing/file_preview.h"
#include "window/browsing/preview_tooltip.h"

using namespace druvenke;

namespace {

constexpr int kWidth = 6000, kHeight = 4000;
constexpr double kTargetSeconds = 0.050;
// Qt's wake-up delay within a few seconds of the last tooltip (QApplication's own number),
// as when the pointer goes on to the next row while a preview shows.
constexpr int kAwakeDelayMs = 20;
// How long a preview shows before the pointer goes on to the next row: a glance.
constexpr int kGlanceMs = 300;

// Runs the window's events until ms have passed on clock.
void runEventsUntil(const QElapsedTimer& clock, qint64 ms)
{
    const qint64 left = ms - clock.elapsed();
    if (left <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(int(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Moves the pointer onto row, sends the tooltip event delayMs later and returns the seconds
// from that event until the tooltip shows the photo named name, painted; negative when it
// shows no picture.
double moveAndWait(FileList& list, int row, int delayMs, const QString& name)
{
    QWidget* viewport = list.viewport();
    auto* tooltip = list.findChild<PreviewTooltip*>();
    const QPoint centre = list.visualItemRect(list.item(row)).center();
    const QPoint global = viewport->mapToGlobal(centre);
    QMouseEvent move(QEvent::MouseMove, centre, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QElapsedTimer resting;
    resting.start();
    QApplication::sendEvent(viewport, &move);
    runEventsUntil(resting, delayMs);

    QHelpEvent due(QEvent::ToolTip, centre, global);
    QElapsedTimer wait;
    wait.start();
    QApplication::sendEvent(viewport, &due);
    while (!tooltip->isVisible() || !tooltip->caption().startsWith(name))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    tooltip->repaint();
    const double seconds = wait.nsecsElapsed() / 1e9;
    return tooltip->picture().isNull() ? -1 : seconds;
}

QString nameOf(const std::string& path)
{
    return QString::fromStdString(path.substr(path.rfind('/') + 1));
}

// Gives the photo a new modification time, so that its preview is made anew, as for a photo
// not seen before.
bool touch(const std::string& photo, int round)
{
    const timespec times[2] = {{1700000000 + round, 0}, {1700000000 + round, 0}};
    return ::utimensat(AT_FDCWD, photo.c_str(), times, 0) == 0;
}

// The wait for the tooltip of the first row's photo, due delayMs after the pointer came
// onto the row from outside the list.
double tooltipWait(FileList& list, const std::string& photo, int round, int delayMs)
{
    if (!touch(photo, round))
        return -1;
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(list.viewport(), &leave);
    return moveAndWait(list, 0, delayMs, nameOf(photo));
}

// The wait for the tooltip of the second row, due kAwakeDelayMs after the pointer went on to
// it from the first, whose preview had shown for kGlanceMs. Both photos are made anew.
double nextRowWait(FileList& list, const std::string& first, const std::string& second, int round,
                   int wakeUpMs)
{
    if (!touch(second, round) || tooltipWait(list, first, round, wakeUpMs) < 0)
        return -1;
    QElapsedTimer glance;
    glance.start();
    runEventsUntil(glance, kGlanceMs);
    return moveAndWait(list, 1, kAwakeDelayMs, nameOf(second));
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    test::TempFolder folder;
    const std::string source = folder.file("photo.jpg");
    bench::writePhotoLikeJpeg(source, kWidth, kHeight, 7);
    // The row below it in the list, a photo of the same size.
    const std::string next = folder.file("photo2.jpg");
    bench::writePhotoLikeJpeg(next, kWidth, kHeight, 8);

    // Both sizes decode at 1/8, the floor's scale: 750 x 500 still covers 512 x 341. Processor
    // time is compared, since other load on the machine moves wall-clock times; the wall-clock
    // time of the plain size is shown beside it.
    std::vector<double> wall, plain, dense, floor;
    PhotoPreview preview;
    for (int i = 0; i < rounds; ++i) {
        wall.push_back(bench::secondsFor([&] { previewPhotoFile(source, 256); }));
        plain.push_back(
            bench::processorSecondsFor([&] { preview = previewPhotoFile(source, 256); }));
        dense.push_back(bench::processorSecondsFor([&] { previewPhotoFile(source, 512); }));
        floor.push_back(bench::processorSecondsFor(
            [&] { test::decodeTestJpeg(readWholeFile(source), 8, true); }));
    }
    const double plainMedian = bench::median(plain), denseMedian = bench::median(dense);
    const double floorMedian = bench::median(floor);
    const double slowest = std::max(plainMedian, denseMedian);
    const double ratio = slowest / floorMedian;

    FileList list;
    list.resize(340, 280);
    list.showFolder(QString::fromStdString(folder.path()));
    list.show();
    // Qt gives tooltips to the active window only.
    list.activateWindow();
    while (!list.isActiveWindow())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    FilePreview filePreview(list, [] { return false; });
    const int wakeUpMs =
        list.style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, list.viewport());
    std::vector<double> waits, awakeWaits, nextWaits;
    for (int i = 0; i < rounds; ++i) {
        waits.push_back(tooltipWait(list, source, 3 * i, wakeUpMs));
        awakeWaits.push_back(tooltipWait(list, source, 3 * i + 1, kAwakeDelayMs));
        nextWaits.push_back(nextRowWait(list, source, next, 3 * i + 2, wakeUpMs));
    }
    if (*std::min_element(waits.begin(), waits.end()) < 0 ||
        *std::min_element(awakeWaits.begin(), awakeWaits.end()) < 0 ||
        *std::min_element(nextWaits.begin(), nextWaits.end()) < 0) {
        std::fprintf(stderr, "a round showed no picture made anew\n");
        return 1;
    }
    const double wait = std::max(bench::median(waits), bench::median(nextWaits));

    std::printf("photo: %d x %d, %.1f MB, preview %d x %d (at 512 px decoded at 1/8 as well)\n",
                kWidth, kHeight, test::readFileBytes(source).size() / 1e6, preview.picture.width,
                preview.picture.height);
    std::printf("the user's wait, the file list on the offscreen platform, medians of %d rounds:\n",
                rounds);
    std::printf("  tooltip due %d ms after the pointer came onto the row: %.2f ms until it shows "
                "the picture\n",
                wakeUpMs, wait * 1e3);
    std::printf("  the next row, %d ms after its neighbour's preview showed, tooltip due %d ms "
                "after: %.2f ms\n",
                kGlanceMs, kAwakeDelayMs, bench::median(nextWaits) * 1e3);
    std::printf("  (information) a photo not prepared, tooltip due %d ms after: %.2f ms\n",
                kAwakeDelayMs, bench::median(awakeWaits) * 1e3);
    std::printf("(information) the cold preview, medians of %d rounds, processor time:\n", rounds);
    std::printf("  preview, 256 px:    %.2f ms (wall clock %.2f ms)\n", plainMedian * 1e3,
                bench::median(wall) * 1e3);
    std::printf("  preview, 512 px:    %.2f ms\n", denseMedian * 1e3);
    std::printf("  floor:              %.2f ms (reading the file, decoding it at 1/8)\n",
                floorMedian * 1e3);
    std::printf("ratio to the floor:   %.3f (target at most 1.10)\n", ratio);
    std::printf("picture shown in under %.0f ms of the tooltip being due: %s\n",
                kTargetSeconds * 1e3, wait < kTargetSeconds ? "yes" : "no");
    const bool met = ratio <= 1.10 && wait < kTargetSeconds;
    std::printf("%s\n", met ? "targets met" : "TARGETS MISSED");
    return met ? 0 : 1;
}
