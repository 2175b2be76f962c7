// A run through the window: on its worker thread, with the window answering events but
// taking no input, and with the same results as a run without a window.
#include <QtTest>

#include <filesystem>
#include <thread>

#include <QDesktopServices>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include "conversion/files/output_folder_lock.h"
#include "conversion/messages/error_texts.h"
#include "conversion/run/batch_run.h"
#include "tests/conversion/run/recording_observer.h"
#include "tests/support/batch_fixtures.h"
#include "tests/support/format_fixtures.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/jxl_fixture.h"
#include "tests/support/private_trash.h"
#include "tests/support/tiff_fixture.h"
#include "tests/window/desktop_recorder.h"
#include "tests/window/message_box_watcher.h"
#include "window/browsing/folder_tree.h"
#include "window/main_window.h"
#include "window/run/window_thread_bridge.h"

using druvenke::MainWindow;
using druvenke::test::TempFolder;

namespace {

// Runs here put earlier results into a Trash of the test's own.
const druvenke::test::PrivateTrash& trash = druvenke::test::PrivateTrash::instance();

// Has a slash at both ends so it can follow folder.path() and be followed directly by a result's
// file name.
const std::string kOutput = "/Foto per Tarvoleni/";

// One file in the photo folder and whether the user selects its row.
struct Photo {
    std::string name;
    bool selected;
};

// Enough photos, large enough, that converting them takes many timer ticks; two bitmaps.
std::vector<Photo> photoSet()
{
    // Makes p10.jpg to p23.jpg, where k = 1, 5, 9 and 13 stay unselected, so 10 of 14 are
    // selected; scan.bmp goes in at index 3 selected and z.BMP at the end unselected, giving 16
    // photos with 11 selected.
    std::vector<Photo> photos;
    for (int k = 0; k < 14; ++k)
        photos.push_back({"p" + std::to_string(10 + k) + ".jpg", k % 4 != 1});
    photos.insert(photos.begin() + 3, {"scan.bmp", true});
    photos.push_back({"z.BMP", false});
    return photos;
}

void writePhotos(const TempFolder& folder, const std::vector<Photo>& photos)
{
    // Sizes grow with the index, so each file has its own bytes: p10.jpg at index 0 is 1600x1200
    // and scan.bmp at index 3 is 700x503.
    for (std::size_t i = 0; i < photos.size(); ++i) {
        const std::string path = folder.file(photos[i].name);
        if (photos[i].name.find(".jpg") != std::string::npos)
            druvenke::test::writeTestJpeg(path, 1600 + 8 * static_cast<int>(i), 1200);
        else
            druvenke::test::writeTestBmp(path, 700, 500 + static_cast<int>(i));
    }
}

// Picks the photo folder in the tree and selects the photos in the list, as a user would;
// returns the rows in list order.
std::vector<druvenke::test::Row> showPhotos(MainWindow& window, const std::string& folder,
                                            const std::vector<Photo>& photos)
{
    // The widgets are found by object name, so renaming one in the window breaks these lookups.
    window.findChild<druvenke::FolderTree*>("Dir")->selectPath(QString::fromStdString(folder));
    auto* list = window.findChild<QListWidget*>("ListF");
    for (const Photo& photo : photos) {
        // Exact-name matching means a name with no row, such as a file never written, changes
        // nothing.
        for (QListWidgetItem* row :
             list->findItems(QString::fromStdString(photo.name), Qt::MatchExactly))
            row->setSelected(photo.selected);
    }
    window.findChild<QPushButton*>("btkonvert")->setEnabled(true);
    // Every row in list order with its selection flag, the form requestOf takes for the plain run.
    std::vector<druvenke::test::Row> rows;
    for (int i = 0; i < list->count(); ++i)
        rows.push_back({list->item(i)->text().toStdString(), list->item(i)->isSelected()});
    return rows;
}

std::vector<std::uint8_t> bytesOf(const std::string& path)
{
    return druvenke::test::readFileBytes(path);
}

}  // namespace

class WindowRunTest : public QObject {
    Q_OBJECT
    druvenke::test::DesktopRecorder desktop{{"file"}};

private slots:
    // Runs before each test function, so each test sees only the folders its own run asked to
    // open.
    void init() { desktop.opened.clear(); }

    void runKeepsTheWindowAliveButDeafAndConvertsAsWithoutIt()
    {
        const std::vector<Photo> photos = photoSet();
        TempFolder folder;
        writePhotos(folder, photos);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const std::vector<druvenke::test::Row> rows = showPhotos(window, folder.path(), photos);
        auto* list = window.findChild<QListWidget*>("ListF");
        auto* button = window.findChild<QPushButton*>("btkonvert");
        auto* gauge = window.findChild<QProgressBar*>("G");
        QSignalSpy buttonClicks(button, &QPushButton::clicked);

        // While photos are being converted (no box open yet), the window's thread ticks; the
        // first such tick tries the list, the keyboard, the button and closing.
        int ticksWhileConverting = 0;
        bool busyWhileConverting = false;
        bool closeRefused = false;
        bool inputChangedNothing = false;
        // A snapshot of every row's selection, compared before and after the input below.
        const auto selection = [&] {
            QList<bool> flags;
            for (int i = 0; i < list->count(); ++i)
                flags.append(list->item(i)->isSelected());
            return flags;
        };
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, &window, [&] {
            // Ticks with no run or with a modal box open are skipped, so the probing happens only
            // while photos are being converted; only the first such tick probes.
            if (!window.runInProgress() || QApplication::activeModalWidget() != nullptr)
                return;
            if (++ticksWhileConverting > 1)
                return;
            const QCursor* cursor = QGuiApplication::overrideCursor();
            // The busy look is the override BusyCursor together with the button held down.
            busyWhileConverting = cursor && cursor->shape() == Qt::BusyCursor && button->isDown();
            const QList<bool> before = selection();
            // Clicking row 1 and pressing Ctrl+A would both change the selection if the list took
            // input.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(1)).center());
            QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
            inputChangedNothing = selection() == before;
            // This second click must not emit clicked, which the count of 1 checked after the run
            // shows.
            QTest::mouseClick(button, Qt::LeftButton);
            // close() returns false when the window refuses to close.
            closeRefused = !window.close();
        });
        // A 2 ms interval gives many ticks during a run of 16 photos.
        ticker.start(2);

        druvenke::test::MessageBoxWatcher boxes;
        bool treeQuietDuringBox = false;
        bool busyLookGoneAtTheBox = false;
        // Runs as the completion box opens: the run still counts as in progress, yet the tree must
        // already be detached and the busy look gone.
        boxes.onOpen = [&](QMessageBox*) {
            treeQuietDuringBox = window.runInProgress() && !window.treeNotificationAttached() &&
                                 !window.treeMovesList();
            busyLookGoneAtTheBox = !QGuiApplication::overrideCursor() && !button->isDown();
        };
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(buttonClicks.count(), 1);
        // Still in progress right after the click, so the run goes on while the test's event loop
        // keeps turning.
        QVERIFY(window.runInProgress());
        QTRY_VERIFY_WITH_TIMEOUT(!window.runInProgress(), 120000);
        ticker.stop();

        QVERIFY(ticksWhileConverting > 0);
        QVERIFY(busyWhileConverting);
        QVERIFY(busyLookGoneAtTheBox);
        QVERIFY(inputChangedNothing);
        QVERIFY(closeRefused);
        QVERIFY(window.isVisible());
        QCOMPARE(buttonClicks.count(), 1);
        QCOMPARE(boxes.seen.size(), 1);
        // 11 for photoSet, the number the completion text must give.
        const int selected = static_cast<int>(
            std::count_if(photos.begin(), photos.end(), [](const Photo& p) { return p.selected; }));
        QCOMPARE(boxes.seen[0].text,
                 QStringLiteral("Tarvoleni : \nKonverimi mbaroi per %1 fotografi.").arg(selected));
        QCOMPARE(boxes.seen[0].title, QStringLiteral("Informacion..."));
        QCOMPARE(boxes.seen[0].icon, QMessageBox::Information);
        QCOMPARE(boxes.seen[0].owner, &window);
        // The gauge ends at all 16 rows, not at the 11 selected ones.
        QCOMPARE(gauge->value(), static_cast<int>(photos.size()));
        QCOMPARE(gauge->maximum(), static_cast<int>(photos.size()));
        const QString output = QString::fromStdString(folder.path() + kOutput);
        // The desktop is asked exactly once to open the output folder, and the list then shows
        // that folder without its trailing slash.
        QCOMPARE(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(output)});
        QCOMPARE(window.listFolder(), QDir::cleanPath(output));
        QVERIFY(treeQuietDuringBox);
        QVERIFY(window.treeMovesList());

        // The same rows through a plain host give the same bytes.
        TempFolder plainFolder;
        writePhotos(plainFolder, photos);
        druvenke::test::RecordingObserver plain;
        // The same files and rows through runConversion with a recording observer and no window.
        QVERIFY(
            druvenke::runConversion(druvenke::test::requestOf(plainFolder.path(), rows), plain));
        // Results are numbered 1 to the selected count, and each must match the plain run byte for
        // byte.
        for (int n = 1; n <= selected; ++n) {
            const std::string name = kOutput + std::to_string(n) + ".jpg";
            QVERIFY2(bytesOf(folder.path() + name) == bytesOf(plainFolder.path() + name),
                     name.c_str());
        }
        // Nothing is written past the last selected photo, e.g. no 12.jpg for 11 selected.
        const std::string beyond = kOutput + std::to_string(selected + 1) + ".jpg";
        QVERIFY(!std::filesystem::exists(folder.path() + beyond));
    }

    void runFailureReachesTheErrorBoxAndTheWindowCarriesOn()
    {
        TempFolder folder;
        druvenke::test::writeTestJpeg(folder.file("a.jpg"), 100, 80);
        // Four bytes: a JPEG start marker followed by bytes that end the data, so photo 2 fails.
        druvenke::test::writeFileBytes(folder.file("b.jpg"), {0xFF, 0xD8, 0x00, 0x01});
        MainWindow window;
        window.show();
        // c.jpg is never written, so its selection changes nothing.
        showPhotos(window, folder.path(), {{"a.jpg", true}, {"b.jpg", true}, {"c.jpg", true}});
        druvenke::test::MessageBoxWatcher boxes;
        window.convertSelected();
        QTRY_VERIFY(!window.runInProgress());
        QCOMPARE(boxes.seen.size(), 1);
        // 51: the data ends before the first scan.
        QCOMPARE(boxes.seen[0].text,
                 QStringLiteral("Fotografia 2 \"b.jpg\" nuk u konvertua:\nJPEG error #51."));
        QCOMPARE(boxes.seen[0].icon, QMessageBox::Critical);
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(!window.findChild<QPushButton*>("btkonvert")->isDown());
        // The run stops at photo 2: only 1.jpg exists and the gauge stays at 1.
        QVERIFY(std::filesystem::exists(folder.path() + kOutput + "1.jpg"));
        QCOMPARE(window.findChild<QProgressBar*>("G")->value(), 1);
        // A failed run opens no folder.
        QVERIFY(desktop.opened.isEmpty());
        QVERIFY(window.close());
    }

    // The completion box names the damaged photos and the earlier results put in the Trash.
    void theCompletionBoxNamesDamagedPhotosAndEarlierResults()
    {
        TempFolder folder;
        druvenke::test::writeTestJpeg(folder.file("a.jpg"), 100, 80);
        std::vector<std::uint8_t> cut =
            druvenke::test::encodeTestJpeg(druvenke::test::photoLikePicture(64, 48));
        // Half of a valid JPEG, which the run counts as converted but names as damaged.
        cut.resize(cut.size() / 2);
        druvenke::test::writeFileBytes(folder.file("cut.jpg"), cut);
        const std::string output = folder.path() + kOutput;
        std::filesystem::create_directory(output);
        // Four earlier results, each an hour old; the run writes 1.jpg and 2.jpg, and the two left
        // over, 3.jpg and 4.jpg, go to the Trash.
        for (int n = 1; n <= 4; ++n) {
            druvenke::test::writeTestJpeg(output + std::to_string(n) + ".jpg", 10, 10);
            druvenke::test::setModified(output + std::to_string(n) + ".jpg",
                                        druvenke::test::secondsFromNow(-3600));
        }
        // Emptied before and after the run, so the entries seen come from this run alone.
        trash.empty();
        MainWindow window;
        window.show();
        showPhotos(window, folder.path(), {{"a.jpg", true}, {"cut.jpg", true}});
        druvenke::test::MessageBoxWatcher boxes;
        window.convertSelected();
        QTRY_VERIFY_WITH_TIMEOUT(!window.runInProgress(), 30000);
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].text,
                 QStringLiteral("Tarvoleni : \nKonverimi mbaroi per 2 fotografi.\n"
                                "Kujdes, fotografi te demtuara: cut.jpg\n"
                                "2 fotografi te meparshme u hodhen ne kosh."));
        const std::vector<druvenke::test::PrivateTrash::Entry> trashed = trash.entries();
        QCOMPARE(trashed.size(), std::size_t{2});
        // Entries come in the order of the leftover results' numbers.
        QCOMPARE(trashed[0].originalPath, output + "3.jpg");
        QCOMPARE(trashed[1].originalPath, output + "4.jpg");
        QVERIFY(trashed[0].hasDeletionDate && trashed[1].hasDeletionDate);
        trash.empty();
    }

    // The list shows every format the conversion takes, and a run converts one of each, upright
    // (a phone's HEIC says its turn twice) and named as damaged where a file is cut short.
    void everyPhotoFormatIsListedAndConverted()
    {
        TempFolder folder;
        const druvenke::RgbPicture upright = druvenke::test::quadrantPicture(300, 400);
        // The stored picture is the upright one turned as orientation 6 asks, so every file must
        // be turned back to match upright.
        const druvenke::RgbPicture stored = druvenke::test::storedFor(upright, 6);
        druvenke::test::HeifOptions heic;
        heic.rotation = 6;
        heic.exifOrientation = 6;
        druvenke::test::HeifOptions avif = heic;
        avif.avif = true;
        druvenke::test::PngOptions png;
        png.orientation = 6;
        druvenke::test::WebpOptions webp;
        webp.orientation = 6;
        druvenke::test::writeFileBytes(folder.file("a.heic"),
                                       druvenke::test::encodeTestHeif(stored, heic));
        druvenke::test::writeFileBytes(folder.file("b.AVIF"),
                                       druvenke::test::encodeTestHeif(stored, avif));
        druvenke::test::writeFileBytes(folder.file("c.png"),
                                       druvenke::test::encodeTestPng(stored, png));
        druvenke::test::writeFileBytes(folder.file("d.webp"),
                                       druvenke::test::encodeTestWebp(stored, webp));
        druvenke::test::TiffOptions tiff;
        tiff.orientation = 6;
        tiff.compression = COMPRESSION_LZW;
        druvenke::test::writeFileBytes(folder.file("c2.TIFF"),
                                       druvenke::test::encodeTestTiff(stored, tiff));
        druvenke::test::JxlOptions jxl;
        jxl.orientation = 6;
        druvenke::test::writeFileBytes(folder.file("d2.jxl"),
                                       druvenke::test::encodeTestJxl(stored, jxl));
        // Two thirds of a valid PNG; it still counts among the 7 converted and is named as
        // damaged.
        std::vector<std::uint8_t> cut =
            druvenke::test::encodeTestPng(druvenke::test::photoLikePicture(800, 600));
        cut.resize(cut.size() * 2 / 3);
        druvenke::test::writeFileBytes(folder.file("e.png"), cut);
        // A one-byte .psd that no row includes.
        druvenke::test::writeFileBytes(folder.file("f.psd"), {'x'});
        MainWindow window;
        window.show();
        const std::vector<druvenke::test::Row> rows = showPhotos(window, folder.path(),
                                                                 {{"a.heic", true},
                                                                  {"b.AVIF", true},
                                                                  {"c.png", true},
                                                                  {"c2.TIFF", true},
                                                                  {"d.webp", true},
                                                                  {"d2.jxl", true},
                                                                  {"e.png", true}});
        // Eight files and seven rows, so f.psd is not in the list.
        QCOMPARE(rows.size(), std::size_t{7});
        druvenke::test::MessageBoxWatcher boxes;
        window.convertSelected();
        QTRY_VERIFY_WITH_TIMEOUT(!window.runInProgress(), 60000);
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].text,
                 QStringLiteral("Tarvoleni : \nKonverimi mbaroi per 7 fotografi.\n"
                                "Kujdes, fotografi te demtuara: e.png"));
        // Only results 1 to 6 are checked; the seventh comes from the cut e.png.
        for (int n = 1; n <= 6; ++n) {
            const druvenke::RgbPicture result =
                druvenke::test::decodeTestJpeg(druvenke::test::readFileBytes(
                    folder.path() + kOutput + std::to_string(n) + ".jpg"));
            QCOMPARE(result.width, 360);
            QCOMPARE(result.height, 480);
            // A quadrant error under 16 shows the result stands upright, each of the 360x480
            // results.
            QVERIFY2(druvenke::test::quadrantError(result) < 16, std::to_string(n).c_str());
        }
    }

    // Without a desktop that opens folders the error box tells where the results are; the
    // run still ends on the output folder.
    void anOutputFolderTheDesktopCannotOpenIsShownInTheErrorBox()
    {
        TempFolder folder;
        druvenke::test::writeTestJpeg(folder.file("a.jpg"), 100, 80);
        MainWindow window;
        window.show();
        showPhotos(window, folder.path(), {{"a.jpg", true}});
        druvenke::test::MessageBoxWatcher boxes;
        // With no handler for file URLs, opening the output folder fails; the recorder is put back
        // once the run ends.
        QDesktopServices::unsetUrlHandler("file");
        window.convertSelected();
        QTRY_VERIFY_WITH_TIMEOUT(!window.runInProgress(), 30000);
        QDesktopServices::setUrlHandler("file", &desktop, "open");
        // Two boxes: the completion box first, then the error about the folder.
        QCOMPARE(boxes.seen.size(), 2);
        QCOMPARE(boxes.seen[1].text,
                 QString::fromStdString("Cannot open folder \"" + folder.path() + kOutput + "\""));
        QCOMPARE(boxes.seen[1].icon, QMessageBox::Critical);
        QCOMPARE(window.listFolder(),
                 QString::fromStdString(folder.path() + "/Foto per Tarvoleni"));
    }

    // One run per output folder, whichever program holds it.
    void aRunOnAnOutputFolderThatAnotherRunHoldsIsRefused()
    {
        TempFolder folder;
        druvenke::test::writeTestJpeg(folder.file("a.jpg"), 100, 80);
        std::filesystem::create_directory(folder.path() + kOutput);
        // A lock held by this process stands for another run on the same output folder.
        const druvenke::OutputFolderLock otherRun(folder.path() + kOutput);
        MainWindow window;
        window.show();
        showPhotos(window, folder.path(), {{"a.jpg", true}});
        druvenke::test::MessageBoxWatcher boxes;
        window.convertSelected();
        QTRY_VERIFY(!window.runInProgress());
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].text, QString::fromStdString(druvenke::errorBoxText(
                                         druvenke::anotherRunText(folder.path() + kOutput))));
        // A refused run writes no result and opens no folder.
        QVERIFY(!std::filesystem::exists(folder.path() + kOutput + "1.jpg"));
        QVERIFY(desktop.opened.isEmpty());
        QVERIFY(window.close());
    }

    // Closing the program mid-run must neither hang nor leave the thread running.
    void windowGoingAwayMidRunEndsTheRun()
    {
        const std::vector<Photo> photos = photoSet();
        TempFolder folder;
        writePhotos(folder, photos);
        // On the heap, so the slot below can delete it mid-run.
        auto* window = new MainWindow;
        window->show();
        showPhotos(*window, folder.path(), photos);
        // Queued, so the window goes while the run is on its way to the second result.
        QObject here;
        // The lambda lives on `here`, not on the gauge, so it is not bound to the window it
        // deletes.
        connect(
            window->findChild<QProgressBar*>("G"), &QProgressBar::valueChanged, &here,
            [&](int position) {
                // The first positive gauge value deletes the window; nulling the pointer makes
                // later queued values do nothing.
                if (position > 0 && window != nullptr) {
                    delete window;
                    window = nullptr;
                }
            },
            Qt::QueuedConnection);
        window->convertSelected();
        QTRY_VERIFY(window == nullptr);
        // Counts what is in the output folder after the window is gone.
        const auto results =
            std::distance(std::filesystem::directory_iterator(folder.path() + kOutput),
                          std::filesystem::directory_iterator());
        // Given up at the gauge step after the photo in hand: no more than two results.
        QVERIFY(results <= 2);
    }

    void bridgeRunsOperationsOnTheWindowsThreadInOrderAndCarriesErrorsBack()
    {
        QObject context;
        // The bridge runs calls on the thread of the object it is given, here the test's own
        // thread.
        druvenke::WindowThreadBridge bridge(&context);
        std::vector<int> order;
        std::vector<bool> onWindowThread;
        std::string error;
        bool done = false;
        // The worker makes three calls and then one that throws; each call waits for the window
        // thread, which QTRY_VERIFY below keeps turning.
        std::thread worker([&] {
            for (int k = 0; k < 3; ++k)
                bridge.call([&, k] {
                    order.push_back(k);
                    onWindowThread.push_back(QThread::currentThread() == context.thread());
                });
            try {
                bridge.call([] { throw druvenke::ConversionError("File not found"); });
            } catch (const druvenke::ConversionError& e) {
                error = e.what();
            }
            done = true;
        });
        QTRY_VERIFY(done);
        worker.join();
        // Calls run in the order the worker made them, each on the context's thread.
        QCOMPARE(order, (std::vector<int>{0, 1, 2}));
        QCOMPARE(onWindowThread, (std::vector<bool>{true, true, true}));
        // The exception thrown on the window thread comes back to the worker's call with its
        // message.
        QCOMPARE(error, std::string("File not found"));
    }

    void abandonedBridgeReleasesAWaitingCaller()
    {
        QObject context;
        druvenke::WindowThreadBridge bridge(&context);
        bool ran = false;
        std::atomic<bool> released{false};
        std::thread worker([&] {
            try {
                bridge.call([&] { ran = true; });
            } catch (const druvenke::RunAbandoned&) {
                released = true;
            }
        });
        // Not processing events here: the call stays queued until the bridge is abandoned.
        while (!released) {
            bridge.abandon();
            std::this_thread::yield();
        }
        worker.join();
        // Running events after the worker has gone shows the queued call is dropped and never
        // runs.
        QCoreApplication::processEvents();
        QVERIFY(!ran);
    }
};

QTEST_MAIN(WindowRunTest)
#include "window_run_test.moc"
