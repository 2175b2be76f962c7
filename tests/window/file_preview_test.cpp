// The file list's preview tooltip: made off the window's thread, upright, captioned, cached
// per file, started when the pointer comes onto a row, and never shown during a run.
#include <QtTest>

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>

#include "tests/support/batch_fixtures.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/window/desktop_recorder.h"
#include "tests/window/message_box_watcher.h"
#include "window/browsing/file_list.h"
#include "window/browsing/file_preview.h"
#include "window/browsing/folder_tree.h"
#include "window/browsing/preview_tooltip.h"
#include "window/browsing/preview_worker.h"
#include "window/main_window.h"

using druvenke::FileList;
using druvenke::FilePreview;
using druvenke::PreviewKey;
using druvenke::PreviewResult;
using druvenke::PreviewTooltip;
using druvenke::PreviewWorker;
using druvenke::test::TempFolder;

namespace {

// The pointer moving, without a button, to point in the list's viewport.
void moveTo(FileList& list, QPoint point)
{
    QMouseEvent move(QEvent::MouseMove, point, list.viewport()->mapToGlobal(point), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &move);
}

QPoint centreOf(const FileList& list, int row)
{
    return list.visualItemRect(list.item(row)).center();
}

// The file names of the previews worker made, in order.
struct MadeNames {
    explicit MadeNames(const PreviewWorker& worker)
    {
        QObject::connect(
            &worker, &PreviewWorker::made, [this](const PreviewKey& key, const PreviewResult&) {
                names << QString::fromUtf8(key.path.mid(key.path.lastIndexOf('/') + 1));
            });
    }
    QStringList names;
};

// The pointer coming to rest on row, as the application tells a widget after the delay.
void restOn(FileList& list, int row)
{
    const QPoint centre = centreOf(list, row);
    QHelpEvent rest(QEvent::ToolTip, centre, list.viewport()->mapToGlobal(centre));
    QApplication::sendEvent(list.viewport(), &rest);
}

void leave(FileList& list)
{
    QEvent left(QEvent::Leave);
    QApplication::sendEvent(list.viewport(), &left);
}

// The largest channel difference of the picture's quarters from the quadrant picture's.
int quadrantError(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    druvenke::RgbPicture pixels(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(pixels.row(y), rgb.constScanLine(y), pixels.stride());
    return druvenke::test::quadrantError(pixels);
}

// A list showing a folder of photos, with its preview; busy stands for a run going.
struct PreviewedList {
    explicit PreviewedList(const TempFolder& folder)
    {
        list.resize(300, 200);
        list.showFolder(QString::fromStdString(folder.path()));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
    }
    const PreviewTooltip& tooltip() const { return preview.tooltip(); }

    FileList list;
    bool busy = false;
    FilePreview preview{list, [this] { return busy; }};
};

// A folder of one photo of each kind the preview meets.
struct PhotoFolder {
    PhotoFolder()
    {
        // Stored on its side, 800 x 400, with the tag that turns it upright: 400 x 800.
        druvenke::test::writeFileBytes(
            folder.file("DSC_4032.JPG"),
            druvenke::test::orientedJpeg(druvenke::test::quadrantPicture(400, 800), 6));
        druvenke::test::writeTestBmp(folder.file("scan.bmp"), 640, 320);
        druvenke::test::writeFileBytes(folder.file("text.jpg"), {'n', 'o', 't', ' ', 'a'});
    }
    TempFolder folder;
};

enum Row { kOrientedJpeg, kBitmap, kBroken };

// A worker that stops at each photo until let through, so that requests meet one being made,
// and the paths of the previews it made, in order.
struct HeldWorker {
    HeldWorker()
    {
        QObject::connect(&worker, &PreviewWorker::made,
                         [this](const PreviewKey& key, const PreviewResult&) { made << key.path; });
    }
    ~HeldWorker() { letThrough.release(100); }
    static PreviewKey keyOf(const char* path)
    {
        PreviewKey key;
        key.path = path;
        return key;
    }
    void request(const char* path) { worker.request(keyOf(path)); }

    QSemaphore started, letThrough;
    PreviewWorker worker{[this](const PreviewKey&) {
        started.release();
        letThrough.acquire();
        return PreviewResult();
    }};
    QList<QByteArray> made;
};

}  // namespace

class FilePreviewTest : public QObject {
    Q_OBJECT
    druvenke::test::DesktopRecorder desktop{{"file"}};

private slots:
    void captionNamesThePhotoItsPixelsAndItsBytes()
    {
        using druvenke::previewCaption;
        QCOMPARE(previewCaption("DSC_4032.JPG", QSize(4000, 3000), 3200000),
                 QString::fromUtf8("DSC_4032.JPG \u2014 4000 x 3000, 3.2 MB"));
        QCOMPARE(previewCaption("a.bmp", QSize(40, 30), 3654),
                 QString::fromUtf8("a.bmp \u2014 40 x 30, 3.7 kB"));
        QCOMPARE(previewCaption("empty.jpg", QSize(), 0),
                 QString::fromUtf8("empty.jpg \u2014 0 bytes"));
    }

    void restingOnARowShowsItsPhotoUprightAsAToolTip()
    {
        PhotoFolder photos;
        PreviewedList shown(photos.folder);
        const PreviewTooltip& tooltip = shown.tooltip();
        QVERIFY(!tooltip.isVisible());

        restOn(shown.list, kOrientedJpeg);
        QTRY_VERIFY(tooltip.isVisible());
        QCOMPARE(tooltip.picture().size(), QSize(128, 256));
        QVERIFY(quadrantError(tooltip.picture()) <= 8);
        const QString caption = tooltip.caption();
        QVERIFY2(caption.startsWith(QString::fromUtf8("DSC_4032.JPG \u2014 400 x 800, ")),
                 qPrintable(caption));
        QVERIFY(tooltip.errorText().isEmpty());
        QAccessibleInterface* accessible =
            QAccessible::queryAccessibleInterface(const_cast<PreviewTooltip*>(&tooltip));
        QVERIFY(accessible != nullptr);
        QCOMPARE(accessible->role(), QAccessible::ToolTip);
        QCOMPARE(accessible->text(QAccessible::Name), caption);
        // Beside the pointer, not over the row.
        QVERIFY(
            tooltip.geometry().top() >
            shown.list.viewport()
                ->mapToGlobal(shown.list.visualItemRect(shown.list.item(kOrientedJpeg)).center())
                .y());

        // Another row changes it; leaving the list hides it.
        restOn(shown.list, kBitmap);
        QTRY_VERIFY(tooltip.caption().startsWith(QString::fromUtf8("scan.bmp \u2014 640 x 320, ")));
        QVERIFY(tooltip.isVisible());
        QCOMPARE(tooltip.picture().size(), QSize(256, 128));
        leave(shown.list);
        QVERIFY(!tooltip.isVisible());
    }

    void aPhotoThatCannotBeDecodedShowsItsErrorText()
    {
        PhotoFolder photos;
        PreviewedList shown(photos.folder);
        const PreviewTooltip& tooltip = shown.tooltip();
        restOn(shown.list, kBroken);
        QTRY_VERIFY(tooltip.isVisible());
        QCOMPARE(tooltip.errorText(), QStringLiteral("JPEG error #53"));
        QVERIFY(tooltip.picture().isNull());
        QCOMPARE(tooltip.caption(), QString::fromUtf8("text.jpg \u2014 5 bytes"));
        QAccessibleInterface* accessible =
            QAccessible::queryAccessibleInterface(const_cast<PreviewTooltip*>(&tooltip));
        QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("JPEG error #53"));
    }

    // Names and error texts show as they are: as rich text, their tags would vanish and their
    // lines come out shorter.
    void namesAndErrorTextsShowAsPlainText()
    {
        TempFolder folder;
        druvenke::test::writeFileBytes(folder.file("<b>x<i> & y.jpg"), {'n', 'o', 't'});
        PreviewedList shown(folder);
        const PreviewTooltip& tooltip = shown.tooltip();
        restOn(shown.list, 0);
        QTRY_VERIFY(tooltip.isVisible());
        const QString caption = QString::fromUtf8("<b>x<i> & y.jpg \u2014 3 bytes");
        QCOMPARE(tooltip.caption(), caption);
        const auto* captionLabel = tooltip.findChild<QLabel*>(QStringLiteral("caption"));
        QVERIFY(captionLabel->sizeHint().width() >=
                captionLabel->fontMetrics().horizontalAdvance(caption));

        const QString error = QStringLiteral("PNG error: ") +
                              QStringLiteral("<i>a</i> ").repeated(40) + QStringLiteral("&lt;");
        PreviewTooltip alone;
        alone.showError(error, caption, QRect(0, 0, 1, 1));
        QTRY_VERIFY(alone.isVisible());
        QCOMPARE(alone.errorText(), error);
        const auto* errorLabel = alone.findChild<QLabel*>(QStringLiteral("error"));
        const QFontMetrics metrics = errorLabel->fontMetrics();
        const int lines = metrics.horizontalAdvance(error) / errorLabel->width();
        QVERIFY2(lines >= 4, qPrintable(QString::number(lines)));
        QVERIFY2(errorLabel->height() >= (lines - 1) * metrics.lineSpacing(),
                 qPrintable(QString::number(errorLabel->height())));
    }

    // An error's text once took over the picture's place: every later picture showed 0
    // pixels high.
    void aPictureAfterABrokenPhotosErrorShowsWhole()
    {
        PhotoFolder photos;
        PreviewedList shown(photos.folder);
        const PreviewTooltip& tooltip = shown.tooltip();
        const auto* picture = tooltip.findChild<QLabel*>(QStringLiteral("picture"));
        const auto* error = tooltip.findChild<QLabel*>(QStringLiteral("error"));
        QVERIFY(picture && error);
        for (const Row row : {kOrientedJpeg, kBroken, kOrientedJpeg, kBitmap}) {
            restOn(shown.list, row);
            QTRY_VERIFY(tooltip.isVisible() &&
                        tooltip.caption().startsWith(shown.list.item(row)->text()));
            QCOMPARE(picture->isVisible(), row != kBroken);
            QCOMPARE(error->isVisible(), row == kBroken);
            if (row != kBroken) {
                QCOMPARE(picture->size(), tooltip.picture().deviceIndependentSize().toSize());
                QVERIFY(picture->height() >= 128);
                QVERIFY(tooltip.height() > picture->height());
            }
            leave(shown.list);
        }
    }

    void previewsAreKeptPerFileUntilTheFolderChanges()
    {
        PhotoFolder photos;
        TempFolder other;
        PreviewedList shown(photos.folder);
        const PreviewTooltip& tooltip = shown.tooltip();
        restOn(shown.list, kOrientedJpeg);
        QTRY_VERIFY(tooltip.isVisible());
        leave(shown.list);

        // Made once: the second rest shows it at once, before any event reaches the window.
        restOn(shown.list, kOrientedJpeg);
        QVERIFY(tooltip.isVisible());
        leave(shown.list);

        // A photo changed since is made anew.
        druvenke::test::writeTestBmp(photos.folder.file("scan.bmp"), 64, 64);
        restOn(shown.list, kBitmap);
        QVERIFY(!tooltip.isVisible());
        QTRY_VERIFY(tooltip.isVisible());
        QVERIFY(tooltip.caption().startsWith(QString::fromUtf8("scan.bmp \u2014 64 x 64, ")));
        leave(shown.list);

        // Another folder drops them.
        shown.list.showFolder(QString::fromStdString(other.path()));
        shown.list.showFolder(QString::fromStdString(photos.folder.path()));
        restOn(shown.list, kOrientedJpeg);
        QVERIFY(!tooltip.isVisible());
        QTRY_VERIFY(tooltip.isVisible());
    }

    void shiftF10AndTheMenuKeyShowTheFocusedRowsPreview()
    {
        PhotoFolder photos;
        PreviewedList shown(photos.folder);
        const PreviewTooltip& tooltip = shown.tooltip();
        shown.list.setCurrentRow(kOrientedJpeg);
        QTest::keyClick(&shown.list, Qt::Key_Menu);
        QTRY_VERIFY(tooltip.isVisible());
        QVERIFY(tooltip.caption().startsWith(QStringLiteral("DSC_4032.JPG")));
        QTest::keyClick(&shown.list, Qt::Key_Escape);
        QVERIFY(!tooltip.isVisible());
        QTRY_VERIFY(shown.preview.worker().idle());

        // Moving the focus by key starts the new row's preview, and the key then shows it
        // at once.
        MadeNames made(shown.preview.worker());
        QTest::keyClick(&shown.list, Qt::Key_End);
        QVERIFY(!tooltip.isVisible());
        QTRY_COMPARE(made.names, QStringList{"text.jpg"});
        QVERIFY(!tooltip.isVisible());
        QTest::keyClick(&shown.list, Qt::Key_F10, Qt::ShiftModifier);
        QVERIFY(tooltip.isVisible());
        QCOMPARE(tooltip.caption(), QString::fromUtf8("text.jpg \u2014 5 bytes"));
        QTest::keyClick(&shown.list, Qt::Key_Escape);

        shown.list.setCurrentRow(kBitmap);
        shown.list.item(kBitmap)->setSelected(false);
        const auto selected = shown.list.selectedItems();
        QTest::keyClick(&shown.list, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(tooltip.isVisible());
        QVERIFY(tooltip.caption().startsWith(QStringLiteral("scan.bmp")));
        // Below the row, clear of its name.
        const QRect row = shown.list.visualItemRect(shown.list.item(kBitmap));
        QVERIFY(tooltip.geometry().top() >
                shown.list.viewport()->mapToGlobal(row.bottomLeft()).y());
        QCOMPARE(shown.list.selectedItems(), selected);
        QCOMPARE(shown.list.currentRow(), int(kBitmap));
    }

    void whileAPreviewShowsTheRowsBesideItAreMadeSoMovingOnShowsAtOnce()
    {
        PhotoFolder photos;
        PreviewedList shown(photos.folder);
        const PreviewTooltip& tooltip = shown.tooltip();
        MadeNames made(shown.preview.worker());
        restOn(shown.list, kBitmap);
        QTRY_VERIFY(tooltip.isVisible());
        QTRY_COMPARE(made.names, (QStringList{"scan.bmp", "text.jpg", "DSC_4032.JPG"}));
        for (const Row next : {kBroken, kOrientedJpeg}) {
            moveTo(shown.list, centreOf(shown.list, next));
            restOn(shown.list, next);
            QVERIFY(tooltip.isVisible());
            QVERIFY(tooltip.caption().startsWith(next == kBroken ? QStringLiteral("text.jpg")
                                                                 : QStringLiteral("DSC_4032.JPG")));
        }
        QTRY_VERIFY(shown.preview.worker().idle());
        QCOMPARE(made.names.size(), 3);
    }

    void comingOntoARowStartsItsPreviewWhichTheToolTipThenShows()
    {
        PhotoFolder photos;
        PreviewedList shown(photos.folder);
        const PreviewTooltip& tooltip = shown.tooltip();
        MadeNames made(shown.preview.worker());
        QSignalSpy entered(&shown.list, &FileList::entered);
        shown.list.setCurrentRow(kBroken);
        const auto selected = shown.list.selectedItems();
        const QImage before = shown.list.viewport()->grab().toImage();

        // Made without showing, and without the list seeing the pointer.
        moveTo(shown.list, centreOf(shown.list, kOrientedJpeg));
        QTRY_COMPARE(made.names, QStringList{"DSC_4032.JPG"});
        QVERIFY(!tooltip.isVisible());
        QCOMPARE(entered.size(), 0);
        QCOMPARE(shown.list.selectedItems(), selected);
        QCOMPARE(shown.list.currentRow(), int(kBroken));
        QCOMPARE(shown.list.viewport()->grab().toImage(), before);
        // The tooltip then shows it at once, from what was made.
        restOn(shown.list, kOrientedJpeg);
        QVERIFY(tooltip.isVisible());
        QVERIFY(tooltip.caption().startsWith(QStringLiteral("DSC_4032.JPG")));

        // Asked for while it is still being made, it waits for that one; the next row's
        // preview then comes after it, not a second one of the same photo.
        moveTo(shown.list, centreOf(shown.list, kBitmap));
        restOn(shown.list, kBitmap);
        QTRY_VERIFY(tooltip.caption().startsWith(QStringLiteral("scan.bmp")));
        moveTo(shown.list, centreOf(shown.list, kBroken));
        QTRY_COMPARE(made.names, (QStringList{"DSC_4032.JPG", "scan.bmp", "text.jpg"}));
        QVERIFY(tooltip.caption().startsWith(QStringLiteral("scan.bmp")));
    }

    void nothingIsStartedDuringARunNorOverEmptySpaceNorInAnInactiveWindow()
    {
        PhotoFolder photos;
        PreviewedList shown(photos.folder);
        MadeNames made(shown.preview.worker());
        shown.busy = true;
        moveTo(shown.list, centreOf(shown.list, kOrientedJpeg));
        moveTo(shown.list, centreOf(shown.list, kBitmap));
        shown.busy = false;
        const QPoint empty(10, shown.list.viewport()->height() - 5);
        QVERIFY(shown.list.indexAt(empty).row() < 0);
        moveTo(shown.list, empty);
        QVERIFY(shown.preview.worker().idle());

        // No tooltip comes to a window that is not active.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        moveTo(shown.list, centreOf(shown.list, kOrientedJpeg));
        QVERIFY(shown.preview.worker().idle());
        shown.list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&shown.list));
        // The only one made is the one asked for after the run.
        moveTo(shown.list, centreOf(shown.list, kBroken));
        QTRY_COMPARE(made.names, QStringList{"text.jpg"});
        QVERIFY(!shown.tooltip().isVisible());
    }

    void theWorkerMakesOnlyTheLatestRequestAndNoPhotoTwiceInARow()
    {
        HeldWorker held;
        // Moving across rows: the first is being made, only the last of the others follows.
        held.request("a");
        QVERIFY(held.started.tryAcquire(1, 10000));
        held.request("b");
        held.request("c");
        held.request("d");
        held.letThrough.release(2);
        QTRY_COMPARE(held.made, (QList<QByteArray>{"a", "d"}));

        // Back onto the photo being made: it is not queued again, and drops the waiting one.
        QVERIFY(held.started.tryAcquire(1, 10000));  // d's
        held.request("k");
        QVERIFY(held.started.tryAcquire(1, 10000));
        held.request("l");
        held.request("k");
        held.letThrough.release(1);
        QTRY_COMPARE(held.made.size(), 3);
        held.request("z");
        held.letThrough.release(1);
        QTRY_COMPARE(held.made, (QList<QByteArray>{"a", "d", "k", "z"}));
    }

    void previewsWantedSoonAreMadeOnlyWhileNoRequestWaits()
    {
        HeldWorker held;
        // Behind the photo being made, and skipping it; a request then goes first and drops
        // them, as the pointer has moved on.
        held.request("a");
        QVERIFY(held.started.tryAcquire(1, 10000));
        held.worker.requestWhenIdle(
            {HeldWorker::keyOf("a"), HeldWorker::keyOf("x"), HeldWorker::keyOf("y")});
        held.letThrough.release(1);
        QVERIFY(held.started.tryAcquire(1, 10000));
        held.request("b");
        held.letThrough.release(2);
        QTRY_COMPARE(held.made, (QList<QByteArray>{"a", "x", "b"}));
        QTRY_VERIFY(held.worker.idle());
    }

    void noPreviewShowsDuringARun()
    {
        PhotoFolder photos;
        druvenke::MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.findChild<druvenke::FolderTree*>("Dir")->selectPath(
            QString::fromStdString(photos.folder.path()));
        auto* list = window.findChild<FileList*>("ListF");
        QTRY_COMPARE(list->count(), 3);
        auto* tooltip = list->findChild<PreviewTooltip*>("PreviewTooltip");
        QVERIFY(tooltip != nullptr);
        restOn(*list, kOrientedJpeg);
        QTRY_VERIFY(tooltip->isVisible());

        // A run hides it, and resting on a row while the run's closing box is open shows
        // nothing; neither does a preview asked for just before the run.
        list->item(kBitmap)->setSelected(true);
        window.findChild<QPushButton*>("btkonvert")->setEnabled(true);
        list->setFocus();
        leave(*list);
        restOn(*list, kBitmap);
        bool shownDuringRun = false;
        druvenke::test::MessageBoxWatcher boxes;
        boxes.onOpen = [&](QMessageBox*) {
            restOn(*list, kOrientedJpeg);
            QCoreApplication::processEvents();
            shownDuringRun = window.runInProgress() ? tooltip->isVisible() : true;
        };
        QTest::mouseClick(window.findChild<QPushButton*>("btkonvert"), Qt::LeftButton);
        QVERIFY(!tooltip->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!window.runInProgress(), 60000);
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY(!shownDuringRun);
        QVERIFY(!tooltip->isVisible());
    }
};

QTEST_MAIN(FilePreviewTest)
#include "file_preview_test.moc"
