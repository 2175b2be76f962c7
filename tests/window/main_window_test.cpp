/*
 * Checks the main window through its named child controls, found with control(), and through the
 * helpers that compute its layout values. These cover hidden settings that still feed the run
 * snapshot, SpinEdit's clamping, the minimum size, centring over all screens and the title made
 * from the program file. The guarded tests throw inside MainWindow::guarded and read the error box
 * that MessageBoxWatcher records. The link tests click the banner and the labels and compare the
 * URLs that DesktopRecorder collects for the file and https schemes. Other tests pin the bottom
 * panel's geometry, the first focus, label texts and widths, and the roles and names given to
 * assistive technology.
 */
#include <new>

#include <QtTest>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>

#include "conversion/messages/error_texts.h"
#include "conversion/run/batch_run.h"
#include "tests/support/batch_fixtures.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/window/control_by_name.h"
#include "tests/window/desktop_recorder.h"
#include "tests/window/message_box_watcher.h"
#include "window/browsing/file_list.h"
#include "window/main_window.h"
#include "window/program_title.h"
#include "window/widgets/link_label.h"
#include "window/widgets/spin_edit.h"
#include "window/window_centring.h"

using druvenke::MainWindow;
using druvenke::test::control;

class MainWindowTest : public QObject {
    Q_OBJECT
    druvenke::test::DesktopRecorder desktop{{"file", "https"}};

private slots:
    // Clears the recorded opens before each test function and each data row.
    void init() { desktop.opened.clear(); }

    void hiddenSettingsHoldTheBoxAndThePreConversionValues()
    {
        MainWindow window;
        window.show();
        // The snapshot still carries the 640 by 480 box and quality 100, though the controls that
        // hold them are hidden.
        const druvenke::RunSnapshot values = window.snapshot();
        QCOMPARE(values.request.box.width, 640);
        QCOMPARE(values.request.box.height, 480);
        QCOMPARE(values.request.intermediateQuality, 100);
        // The bit-depth choice starts on its first item, 24 Bit, and the second item's three
        // blanks are part of its text.
        auto* bitDepth = control<QComboBox>(window, "cBit");
        QCOMPARE(bitDepth->currentIndex(), 0);
        QCOMPARE(bitDepth->currentText(), QStringLiteral("24 Bit"));
        QCOMPARE(bitDepth->itemText(1), QStringLiteral("8   Bit"));
        for (const char* name :
             {"GroupBox2", "W", "H", "sKompres", "cBit", "Label9", "Label10", "Label11"})
            QVERIFY2(!control(window, name)->isVisible(), name);
    }

    void spinEditHoldsItsValueWithinItsRangeUnlessItHasNone_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("text");  // set as text when not empty, else...
        QTest::addColumn<int>("set");       // ...this value is set
        QTest::addColumn<int>("value");
        // A minimum and maximum both of 0 mean no range, so any value, even a negative one, is
        // held as set.
        QTest::newRow("no range holds 640") << 0 << 0 << QString() << 640 << 640;
        QTest::newRow("no range holds a negative") << 0 << 0 << QString() << -3 << -3;
        QTest::newRow("above the maximum") << 1 << 100 << QString() << 150 << 100;
        QTest::newRow("below the minimum") << 1 << 100 << QString() << -5 << 1;
        QTest::newRow("inside") << 1 << 100 << QString() << 37 << 37;
        // Text that is no number leaves the value at the minimum, here 1.
        QTest::newRow("text not a number") << 1 << 100 << "12a" << 0 << 1;
        // A single blank is not an empty string, so it goes through setText, and with no range it
        // reads as 0.
        QTest::newRow("empty text") << 0 << 0 << " " << 0 << 0;
        // A number given as text is taken as written, 250 over a maximum of 100, while setValue
        // would clamp it.
        QTest::newRow("text read as written") << 1 << 100 << "250" << 0 << 250;
    }

    void spinEditHoldsItsValueWithinItsRangeUnlessItHasNone()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(QString, text);
        QFETCH(int, set);
        QFETCH(int, value);
        druvenke::SpinEdit edit(minimum, maximum);
        if (text.isEmpty())
            edit.setValue(set);
        else
            edit.setText(text);
        QCOMPARE(edit.value(), value);
    }

    void windowCannotBeSmallerThanItsMinimum()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Once shown, the window is at least 584 by 412.
        QVERIFY(window.width() >= 584 && window.height() >= 412);
        // Asking for 300 by 200 leaves the frame at its smallest size, 600 by 450.
        window.resize(300, 200);
        QCOMPARE(window.frameGeometry().size(), QSize(600, 450));
    }

    void centresOnTheDesktopOfAllScreens_data()
    {
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QPoint>("position");
        const QRect left(0, 0, 1920, 1080);
        const QRect right(1920, 0, 1280, 1024);
        // One 1920 by 1080 screen: (1920 − 600) / 2 = 660 and (1080 − 450) / 2 = 315.
        QTest::newRow("one screen") << QList<QRect>{left} << QSize(600, 450) << QPoint(660, 315);
        // The screens together span 3200 by 1080, so x = (3200 − 600) / 2 = 1300, which straddles
        // the boundary at 1920.
        QTest::newRow("across the boundary")
            << QList<QRect>{left, right} << QSize(600, 450) << QPoint(1300, 315);
        QTest::newRow("odd sizes divide whole")
            << QList<QRect>{QRect(0, 0, 1001, 701)} << QSize(601, 451) << QPoint(200, 125);
        // The screens span from x −1280 across 3200 columns, so x = −1280 + 1300 = 20.
        QTest::newRow("screen left of the primary")
            << QList<QRect>{QRect(-1280, 0, 1280, 1024), left} << QSize(600, 450)
            << QPoint(20, 315);
        // The frame is larger than the 3200 by 1280 span, so it is held at the span's top-left
        // corner and does not go further up or left.
        QTest::newRow("too wide and high: held at the corner")
            << QList<QRect>{QRect(-1280, -200, 1280, 1024), left} << QSize(4000, 1500)
            << QPoint(-1280, -200);
    }

    void centresOnTheDesktopOfAllScreens()
    {
        QFETCH(QList<QRect>, screens);
        QFETCH(QSize, frame);
        QFETCH(QPoint, position);
        // desktopRect turns the screen list into one rectangle, and centredPosition places the
        // frame within it.
        QCOMPARE(druvenke::centredPosition(druvenke::desktopRect(screens), frame), position);
    }

    void programTitleComesFromTheProgramFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        // The title is the file name up to its first dot, with its first letter upper case and the
        // rest lower case, so ABC.Def.exe gives Abc.
        QTest::newRow("cut at the first dot") << "C:/Programs/ABC.Def.exe"
                                              << "Abc";
        QTest::newRow("our program") << "/usr/bin/druvenke"
                                     << "Druvenke";
        QTest::newRow("mixed case") << "/opt/dRUVENKE"
                                    << "Druvenke";
        // Dots in the folder part of the path are not cut at.
        QTest::newRow("folder dots ignored") << "/a.b/tool"
                                             << "Tool";
    }

    void programTitleComesFromTheProgramFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QCOMPARE(druvenke::programTitle(file), title);
    }

    // The guard shows what a handler throws and the window carries on.
    void errorBoxShowsTheMessageWithItsFullStop_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        // A full stop is added only when the message ends in a letter; a message ending in a dot
        // or a blank is shown unchanged.
        QTest::newRow("ends in a letter") << "Disk full"
                                          << "Disk full.";
        QTest::newRow("ends in a full stop") << "Zgjidh direktorine ..."
                                             << "Zgjidh direktorine ...";
        QTest::newRow("ends in a blank") << "odd "
                                         << "odd ";
    }

    void errorBoxShowsTheMessageWithItsFullStop()
    {
        QFETCH(QString, message);
        QFETCH(QString, text);
        MainWindow window;
        window.show();
        druvenke::test::MessageBoxWatcher boxes;
        // guarded catches what the callable throws and shows it in a single box, which the watcher
        // records.
        window.guarded([&] { throw druvenke::ConversionError(message.toStdString()); });
        QCOMPARE(boxes.seen.size(), 1);
        const druvenke::test::SeenBox& box = boxes.seen.front();
        QCOMPARE(box.text, text);
        // The title comes from the running program's file, and the box is critical, has only an OK
        // button, is modal and is owned by the window.
        QCOMPARE(box.title, druvenke::programTitle(QCoreApplication::applicationFilePath()));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::Ok);
        QCOMPARE(box.owner, &window);
        QVERIFY(box.modal);
    }

    void errorBoxNamesAFailedAllocationOutOfMemory()
    {
        MainWindow window;
        window.show();
        druvenke::test::MessageBoxWatcher boxes;
        // A std::bad_alloc is shown as Out of memory., with the full stop.
        window.guarded([] { throw std::bad_alloc(); });
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen.front().text, QString("Out of memory."));
    }

    void bottomAreaFollowsTheWindowsWidth()
    {
        MainWindow window;
        window.show();
        window.resize(1000, 700);
        // QTRY_COMPARE waits until the resize has taken effect before any geometry is read.
        QTRY_COMPARE(window.size(), QSize(1000, 700));
        auto* bottomPanel = control(window, "Panel1");
        // The bottom panel spans the full 1000 width, and its 116 rows sit at the window's bottom:
        // the 97-high banner row and the 19-high status bar, 97 + 19 = 116.
        QCOMPARE(bottomPanel->geometry(), QRect(0, 700 - 116, 1000, 116));
        QCOMPARE(control(window, "Panel2")->width(), 229);
        QCOMPARE(control(window, "Panel3")->geometry().right(), 999);
        // The banner is pinned to the right edge, at x 1000 − 257 = 743.
        QCOMPARE(control(window, "Image1")->geometry(), QRect(1000 - 257, 0, 257, 97));
        QCOMPARE(control(window, "btkonvert")->geometry(), QRect(205, 39, 121, 56));
        QCOMPARE(control(window, "RzURLLabel3")->pos(), QPoint(2, 82));
        QCOMPARE(control(window, "stBar")->geometry(), QRect(0, 97, 1000, 19));
        auto* gauge = control(window, "G");
        // The gauge's right edge, mapped into the bottom panel, meets the window's right edge at
        // 1000.
        QCOMPARE(gauge->mapTo(bottomPanel, QPoint(0, 0)).x() + gauge->width(), 1000);
        QCOMPARE(gauge->width(), 129);
        auto* grip = control(window, "sizeGrip");
        // The 13 by 19 size grip sits at y 0 of its parent, at x 1000 − 13 = 987.
        QCOMPARE(grip->geometry(), QRect(1000 - 13, 0, 13, 19));
        QCOMPARE(grip->cursor().shape(), Qt::SizeFDiagCursor);
        QVERIFY(grip->isVisible());
        // Screenshots of the panel and the whole window are written next to the test program for
        // inspection; they are not compared.
        control(window, "Panel1")
            ->grab()
            .save(QCoreApplication::applicationDirPath() + "/main_window_bottom.png");
        window.grab().save(QCoreApplication::applicationDirPath() + "/main_window.png");
    }

    // The first control in tab order that can take the focus: the button, else the tree.
    // The button is enabled at the first show only when a photo is selected in the desktop
    // folder before it, since showing the window reads any other folder anew.
    void firstFocusGoesToTheFirstControlThatCanTakeIt_data()
    {
        QTest::addColumn<bool>("buttonEnabled");
        QTest::addColumn<QString>("focused");
        QTest::newRow("button disabled, as the list's first reading leaves it") << false << "Dir";
        QTest::newRow("button enabled") << true << "btkonvert";
    }

    void firstFocusGoesToTheFirstControlThatCanTakeIt()
    {
        QFETCH(bool, buttonEnabled);
        QFETCH(QString, focused);
        druvenke::test::TempFolder home;
        QVERIFY(QDir().mkpath(QString::fromStdString(home.file("Desktop"))));
        // An empty a.jpg in a Desktop folder under a temporary home gives the window a photo to
        // list.
        druvenke::test::writeFileBytes(home.file("Desktop/a.jpg"), {});
        // HOME points at the temporary folder only while the window is built and is then restored,
        // so later tests see the real home.
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", home.path().c_str());
        MainWindow window;
        qputenv("HOME", savedHome);
        // Right after construction the button is disabled.
        QVERIFY(!control(window, "btkonvert")->isEnabled());
        if (buttonEnabled) {
            auto* list = control<druvenke::FileList>(window, "ListF");
            // Showing the desktop folder and selecting its first row enables the button before the
            // first show.
            list->showFolder(QString::fromStdString(home.file("Desktop")));
            list->setCurrentRow(0);
            QVERIFY(control(window, "btkonvert")->isEnabled());
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Druvenke fotosh per Tarvoleni ..."));
        // QTRY_COMPARE waits for the focus to land, which happens once the window is active.
        QTRY_COMPARE(QApplication::focusWidget(), control(window, focused.toLatin1().constData()));
    }

    // Laid out for Tahoma; the fallback font must not make them much wider.
    void textsFitTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::newRow("RzLabel1") << "RzLabel1" << 184;
        QTest::newRow("RzLabel2") << "RzLabel2" << 102;
        QTest::newRow("RzURLLabel1") << "RzURLLabel1" << 121;
        QTest::newRow("RzURLLabel3") << "RzURLLabel3" << 160;
        QTest::newRow("RzLabel5") << "RzLabel5" << 117;
    }

    void textsAreTheFormsOwn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("RzLabel2") << "RzLabel2"
                                  << "Ju FALEMINDERIT ...";
        QTest::newRow("RzLabel5") << "RzLabel5"
                                  << "Ctrl+Click = Slektimi i me\n shume se nje  fotoje.";
    }
    void textsAreTheFormsOwn()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        MainWindow window;
        // The texts are compared exactly, including the double blank and the line break.
        QCOMPARE(control<QLabel>(window, name.toLatin1().constData())->text(), text);
    }

    void textsFitTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(int, width);
        MainWindow window;
        QWidget* label = control(window, name.toLatin1().constData());
        // Up to a tenth over the given width is allowed, in integer arithmetic: for RzLabel1, 184
        // × 11 / 10 = 202.
        QVERIFY2(label->width() <= width * 11 / 10,
                 qPrintable(QStringLiteral("%1 wide").arg(label->width())));
    }

    void controlsAnswerAssistiveTechnology()
    {
        MainWindow window;
        window.show();
        struct Expected {
            const char* name;
            QAccessible::Role role;
            QString accessibleName;
        };
        // Each control's role and accessible name are given as assistive technology reads them.
        const Expected table[] = {
            {"Dir", QAccessible::Tree, QStringLiteral("Zgjidh direktorine ...")},
            {"ListF", QAccessible::List, QStringLiteral("Zgjidh foto per pershtatje")},
            {"btkonvert", QAccessible::Button, QStringLiteral("Pershtat per Tarvoleni")},
            {"RzLabel1", QAccessible::StaticText,
             QStringLiteral("Informoni miqte tuaj per faqen tone...")},
            {"RzURLLabel1", QAccessible::Link, QStringLiteral("www.tarvoleni.al")},
            {"RzURLLabel3", QAccessible::Link, QStringLiteral("Programi: Druvenke \u00a9 2026")},
        };
        for (const Expected& expected : table) {
            QAccessibleInterface* face =
                QAccessible::queryAccessibleInterface(control(window, expected.name));
            QVERIFY2(face != nullptr, expected.name);
            QCOMPARE(face->role(), expected.role);
            QCOMPARE(face->text(QAccessible::Name), expected.accessibleName);
        }
        // The gauge answers as a progress bar whose value starts at 0.
        QAccessibleInterface* gauge = QAccessible::queryAccessibleInterface(control(window, "G"));
        QCOMPARE(gauge->role(), QAccessible::ProgressBar);
        QVERIFY(gauge->valueInterface() != nullptr);
        QCOMPARE(gauge->valueInterface()->currentValue().toInt(), 0);
    }

    // The banner and the links open the service's and the maker's addresses.
    void bannerAndLinksOpenTheirAddresses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QUrl>("address");
        const QUrl service(QStringLiteral("https://www.tarvoleni.al"));
        const QUrl maker(QStringLiteral("https://druvenke.org"));
        QTest::newRow("banner") << "Image1" << service;
        QTest::newRow("service link") << "RzURLLabel1" << service;
        QTest::newRow("status-bar link") << "RzURLLabel2" << maker;
        QTest::newRow("credit link") << "RzURLLabel3" << maker;
    }

    void bannerAndLinksOpenTheirAddresses()
    {
        QFETCH(QString, name);
        QFETCH(QUrl, address);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget* target = control(window, name.toLatin1().constData());
        // The click at x 1, half-way down, hits each target near its left edge.
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(1, target->height() / 2));
        QCOMPARE(desktop.opened, QList<QUrl>{address});
    }

    // Without a browser a link or the banner said nothing; now the error box says so, as it
    // does for the output folder.
    void anAddressThatCannotOpenIsToldInTheErrorBox()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // With the https handler unset, opening any of the three addresses fails.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        druvenke::test::MessageBoxWatcher boxes;
        // The banner opens the same address as RzURLLabel1, so the third box repeats the first.
        for (const char* name : {"RzURLLabel1", "RzURLLabel3", "Image1"}) {
            QWidget* target = control(window, name);
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(1, target->height() / 2));
        }
        // The handler is restored before any check, because a failing QCOMPARE returns at once and
        // would leave later tests without it.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &desktop, "open");
        QCOMPARE(boxes.seen.size(), 3);
        QCOMPARE(boxes.seen[0].text,
                 QStringLiteral("Cannot open address \"https://www.tarvoleni.al\""));
        QCOMPARE(boxes.seen[1].text,
                 QStringLiteral("Cannot open address \"https://druvenke.org\""));
        QCOMPARE(boxes.seen[2].text, boxes.seen[0].text);
        QCOMPARE(boxes.seen[0].icon, QMessageBox::Critical);
        QCOMPARE(boxes.seen[0].owner, &window);
        // A failed open leaves the link unvisited.
        QVERIFY(!qobject_cast<druvenke::LinkLabel*>(control(window, "RzURLLabel3"))->visited());
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
