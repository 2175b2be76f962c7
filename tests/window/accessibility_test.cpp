// The window used with the keyboard alone, through a screen reader's view (QAccessible, which
// the desktop's AT-SPI bridge reads) and under a dark palette.
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "tests/support/batch_fixtures.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/window/control_by_name.h"
#include "tests/window/desktop_recorder.h"
#include "tests/window/message_box_watcher.h"
#include "window/colours.h"
#include "window/main_window.h"

using druvenke::MainWindow;
using druvenke::test::control;

namespace {

// A home whose desktop folder holds one small photo, and the window made in it: the tree
// starts on that desktop folder and the list shows the photo.
struct WindowOnDesktop {
    druvenke::test::TempFolder home;
    std::unique_ptr<MainWindow> window;

    WindowOnDesktop()
    {
        QDir().mkpath(QString::fromStdString(home.file("Desktop")));
        druvenke::test::writeTestJpeg(home.file("Desktop/a.jpg"), 64, 48);
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", home.path().c_str());
        window = std::make_unique<MainWindow>();
        qputenv("HOME", savedHome);
        window->show();
    }

    QString desktop() const { return QString::fromStdString(home.file("Desktop")); }
    QWidget* named(const char* name) const { return control(*window, name); }
    // The control with the focus in the window (it has the keyboard while the window is active).
    QString focused() const
    {
        return window->focusWidget() ? window->focusWidget()->objectName() : QString();
    }
    void selectPhoto() const { control<QListWidget>(*window, "ListF")->setCurrentRow(0); }
    // Picks a tree node without a folder ("Computer"): a run then fails at once.
    void pickNodeWithoutFolder() const
    {
        auto* tree = control<QTreeWidget>(*window, "Dir");
        const QList<QTreeWidgetItem*> found =
            tree->findItems(QStringLiteral("Computer"), Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        tree->setCurrentItem(found.front());
    }
};

// Every interface under root, depth first.
void walk(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit)
{
    visit(root);
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface* child = root->child(i))
            walk(child, visit);
    }
}

// WCAG 2 relative luminance and contrast ratio.
double luminance(QRgb pixel)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(pixel)) + 0.7152 * linear(qGreen(pixel)) +
           0.0722 * linear(qBlue(pixel));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A dark theme whose every text and shade colour is a light grey as bright as sky blue: a
// pixel painted in any palette colour cannot stand out on the sky-blue panel.
QPalette darkPalette()
{
    QPalette dark(QColor(45, 45, 45), QColor(30, 30, 30));
    const QColor grey(198, 198, 198);
    for (QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText,
          QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark, QPalette::Shadow,
          QPalette::HighlightedText, QPalette::PlaceholderText})
        dark.setColor(role, grey);
    dark.setColor(QPalette::Window, QColor(45, 45, 45));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    return dark;
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
    druvenke::test::DesktopRecorder desktop{{"file", "https"}};

private slots:
    void init() { desktop.opened.clear(); }

    // The status bar's 3-pixel link is no Tab stop: its focus could not be seen.
    void tabGoesFromTheButtonThroughTheTreeTheListTheLinksAndTheBanner()
    {
        WindowOnDesktop on;
        QVERIFY(QTest::qWaitForWindowActive(on.window.get()));
        on.selectPhoto();
        on.named("btkonvert")->setFocus();
        QStringList order{on.focused()};
        for (int step = 0; step < 6; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order.append(on.focused());
        }
        QCOMPARE(order, QStringList({"btkonvert", "Dir", "ListF", "RzURLLabel1", "RzURLLabel3",
                                     "Image1", "btkonvert"}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(on.focused(), QStringLiteral("Image1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(on.focused(), QStringLiteral("RzURLLabel3"));

        // Out of the order, it still opens on a click and to assistive technology's press.
        QWidget* statusBarLink = on.named("RzURLLabel2");
        QTest::mouseClick(statusBarLink, Qt::LeftButton, {}, QPoint(1, 5));
        QAccessibleInterface* link = QAccessible::queryAccessibleInterface(statusBarLink);
        QCOMPARE(link->role(), QAccessible::Link);
        link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        const QUrl maker(QStringLiteral("https://druvenke.org"));
        QCOMPARE(desktop.opened, QList<QUrl>({maker, maker}));
    }

    void linksAndBannerOpenWithEnterOrSpace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("key");
        QTest::addColumn<QUrl>("address");
        const QUrl service(QStringLiteral("https://www.tarvoleni.al"));
        const QUrl maker(QStringLiteral("https://druvenke.org"));
        QTest::newRow("service link, Enter") << "RzURLLabel1" << int(Qt::Key_Enter) << service;
        QTest::newRow("credit link, Space") << "RzURLLabel3" << int(Qt::Key_Space) << maker;
        QTest::newRow("banner, Space") << "Image1" << int(Qt::Key_Space) << service;
        QTest::newRow("banner, Return") << "Image1" << int(Qt::Key_Return) << service;
    }

    void linksAndBannerOpenWithEnterOrSpace()
    {
        QFETCH(QString, name);
        QFETCH(int, key);
        QFETCH(QUrl, address);
        WindowOnDesktop on;
        QVERIFY(QTest::qWaitForWindowActive(on.window.get()));
        QWidget* target = on.named(name.toLatin1().constData());
        target->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(target->hasFocus());
        QTest::keyClick(target, Qt::Key_A);
        QVERIFY(desktop.opened.isEmpty());
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(desktop.opened, QList<QUrl>{address});
    }

    // A run from a tree node without a folder fails at once, so its error box shows that the
    // key started one.
    void enterReturnAndSpaceStartARunAndTheFocusComesBackAfterItsBox_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    void enterReturnAndSpaceStartARunAndTheFocusComesBackAfterItsBox()
    {
        QFETCH(int, key);
        WindowOnDesktop on;
        QVERIFY(QTest::qWaitForWindowActive(on.window.get()));
        on.selectPhoto();
        on.pickNodeWithoutFolder();
        auto* button = control<QPushButton>(*on.window, "btkonvert");
        QVERIFY(button->isEnabled());
        button->setFocus(Qt::TabFocusReason);
        druvenke::test::MessageBoxWatcher boxes;
        QTest::keyClick(button, Qt::Key(key));
        QTRY_COMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen.front().text, QStringLiteral("Zgjidh direktorine ..."));
        QTRY_VERIFY(!on.window->runInProgress());
        QTRY_COMPARE(on.focused(), QStringLiteral("btkonvert"));
    }

    // A completed run leaves the list on the output folder with nothing selected, so the
    // button that had the focus is disabled: the list, not the tree, takes the focus.
    void afterACompletedRunTheFocusGoesToTheListWhenTheButtonIsDisabled()
    {
        WindowOnDesktop on;
        QVERIFY(QTest::qWaitForWindowActive(on.window.get()));
        on.selectPhoto();
        on.named("btkonvert")->setFocus(Qt::TabFocusReason);
        druvenke::test::MessageBoxWatcher boxes;
        QTest::keyClick(on.named("btkonvert"), Qt::Key_Return);
        QTRY_COMPARE(boxes.seen.size(), 1);
        QTRY_VERIFY(!on.window->runInProgress());
        QCOMPARE(on.window->listFolder(), on.desktop() + "/Foto per Tarvoleni");
        QVERIFY(!on.named("btkonvert")->isEnabled());
        QTRY_COMPARE(on.focused(), QStringLiteral("ListF"));
    }

    // The focused row is outlined at 1 px in the highlight colour, a selected one keeping its
    // fill 2 px inside; the button has a 2-px ring. Without the focus, none of it.
    void focusShowsOnTheButtonTheTreeAndTheList()
    {
        WindowOnDesktop on;
        QVERIFY(QTest::qWaitForWindowActive(on.window.get()));
        on.selectPhoto();
        auto* list = control<QListWidget>(*on.window, "ListF");
        list->selectionModel()->clearSelection();
        auto* tree = control<QTreeWidget>(*on.window, "Dir");
        QWidget* button = on.named("btkonvert");
        const QColor highlight =
            QApplication::palette().color(QPalette::Active, QPalette::Highlight);

        const QRect row = list->visualRect(list->currentIndex());
        const QPoint rowEdge(row.left() + 24, row.center().y());
        const QRect node = tree->visualRect(tree->currentIndex());
        const QPoint nodeEdge(node.left(), node.center().y());
        const QPoint nodeGap = nodeEdge + QPoint(1, 0);
        const QPoint ring(2, button->height() / 2);
        const auto pixelOf = [](QWidget* widget, QPoint at) {
            return QColor(widget->grab().toImage().pixel(at));
        };
        button->setEnabled(true);
        button->setFocus();
        QTRY_VERIFY(button->hasFocus());
        QCOMPARE(pixelOf(button, ring), highlight);
        QCOMPARE(pixelOf(button, ring + QPoint(1, 0)), highlight);
        QVERIFY(pixelOf(list->viewport(), rowEdge) != highlight);
        QCOMPARE(pixelOf(tree->viewport(), nodeGap), highlight);

        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        QCOMPARE(pixelOf(list->viewport(), rowEdge), highlight);
        QVERIFY(pixelOf(button, ring) != highlight);

        tree->setFocus();
        QTRY_VERIFY(tree->hasFocus());
        QCOMPARE(pixelOf(tree->viewport(), nodeEdge), highlight);
        QVERIFY(pixelOf(tree->viewport(), nodeGap) != highlight);
    }

    void windowListTreeAndBannerTellTheirRolesStatesAndNames()
    {
        WindowOnDesktop on;
        QVERIFY(QTest::qWaitForWindowExposed(on.window.get()));
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(on.window.get());
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name),
                 QStringLiteral("Druvenke fotosh per Tarvoleni ..."));

        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(on.named("ListF"));
        QCOMPARE(list->role(), QAccessible::List);
        QVERIFY(list->state().multiSelectable);
        QCOMPARE(list->childCount(), 1);
        QCOMPARE(list->child(0)->role(), QAccessible::ListItem);
        QCOMPARE(list->child(0)->text(QAccessible::Name), QStringLiteral("a.jpg"));
        on.selectPhoto();
        QVERIFY(list->child(0)->state().selected);

        // The list is a table of its rows too, with their selection.
        QAccessibleTableInterface* rows = list->tableInterface();
        QVERIFY(rows);
        QCOMPARE(rows->rowCount(), 1);
        QCOMPARE(rows->selectedRows(), QList<int>({0}));
        QCOMPARE(list->child(0)->tableCellInterface()->rowIndex(), 0);

        // The tree holds the desktop, which holds its nodes: no header.
        auto* treeView = control<QTreeWidget>(*on.window, "Dir");
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(treeView);
        QCOMPARE(tree->role(), QAccessible::Tree);
        QVERIFY(!tree->state().multiSelectable);
        QCOMPARE(tree->childCount(), 1);
        QAccessibleInterface* desktopNode = tree->child(0);
        QStringList nodes;
        for (int i = 0; i < desktopNode->childCount(); ++i)
            nodes.append(desktopNode->child(i)->text(QAccessible::Name));
        QCOMPARE(nodes, QStringList({"Home", "Computer", "Trash"}));
        QVERIFY(desktopNode->state().expanded);
        QVERIFY(desktopNode->child(0)->state().collapsed);
        treeView->setFocus();
        QTRY_VERIFY(treeView->hasFocus());
        QVERIFY(tree->focusChild() == desktopNode);
        QVERIFY(desktopNode->state().focused);

        QAccessibleInterface* banner = QAccessible::queryAccessibleInterface(on.named("Image1"));
        QCOMPARE(banner->role(), QAccessible::Link);
        QCOMPARE(banner->text(QAccessible::Name), QStringLiteral("Tarvoleni: fotot tuaja ne web"));
        QCOMPARE(banner->childCount(), 1);
        QCOMPARE(banner->child(0)->role(), QAccessible::Graphic);
        QCOMPARE(banner->child(0)->text(QAccessible::Name), banner->text(QAccessible::Name));
        QVERIFY(banner->state().focusable);
        QCOMPARE(
            QAccessible::queryAccessibleInterface(on.named("RzURLLabel1"))->text(QAccessible::Name),
            QStringLiteral("www.tarvoleni.al"));
    }

    // The hidden settings stay objects the run reads, and no part of what a screen reader
    // walks; the panes and the gauge still speak.
    void hiddenSettingsAreNotInTheAccessibilityTree()
    {
        WindowOnDesktop on;
        QVERIFY(QTest::qWaitForWindowExposed(on.window.get()));
        on.selectPhoto();
        on.window->setGaugeMaximum(4);
        on.window->setGaugePosition(3);
        QStringList reached;
        walk(QAccessible::queryAccessibleInterface(on.window.get()),
             [&](QAccessibleInterface* node) {
                 if (node->object() != nullptr)
                     reached.append(node->object()->objectName());
             });
        for (const char* hidden : {"GroupBox2", "W", "H", "sKompres", "cBit", "Label4", "Label9",
                                   "Label10", "Label11"}) {
            QVERIFY2(!reached.contains(QLatin1String(hidden)), hidden);
            QVERIFY(on.named(hidden) != nullptr);
        }
        for (const char* shown :
             {"Dir", "ListF", "btkonvert", "Image1", "RzURLLabel2", "lSelektuar", "lDir", "G"})
            QVERIFY2(reached.contains(QLatin1String(shown)), shown);
        const druvenke::RunSnapshot values = on.window->snapshot();
        QCOMPARE(std::vector<int>({values.request.box.width, values.request.box.height,
                                   values.request.intermediateQuality}),
                 std::vector<int>({640, 480, 100}));

        QCOMPARE(
            QAccessible::queryAccessibleInterface(on.named("lSelektuar"))->text(QAccessible::Name),
            QStringLiteral("Per te konvertuar 1/1"));
        QAccessibleInterface* gauge = QAccessible::queryAccessibleInterface(on.named("G"));
        QCOMPARE(gauge->valueInterface()->currentValue().toInt(), 3);
        QCOMPARE(gauge->valueInterface()->maximumValue().toInt(), 4);
    }

    // Each text on the sky-blue panel, rendered as the window shows it: its most contrasting
    // pixel against the panel must reach WCAG AA's 4.5:1 whatever the palette.
    void bottomAreaTextsKeepTheirContrastUnderAnyPalette_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("desktop palette") << QApplication::palette();
        QTest::newRow("dark palette") << darkPalette();
    }

    void bottomAreaTextsKeepTheirContrastUnderAnyPalette()
    {
        QFETCH(QPalette, palette);
        const QPalette saved = QApplication::palette();
        QApplication::setPalette(palette);
        WindowOnDesktop on;
        QVERIFY(QTest::qWaitForWindowExposed(on.window.get()));
        on.selectPhoto();
        QWidget* panel = on.named("Panel1");
        const QImage shown = panel->grab().toImage();
        QApplication::setPalette(saved);

        const QRgb sky = druvenke::colours::kSkyBlue.rgb();
        QCOMPARE(shown.pixel(1, 1), sky);
        for (const char* name :
             {"RzLabel1", "RzURLLabel1", "RzLabel2", "RzURLLabel3", "RzLabel5", "lSelektuar"}) {
            const QWidget* label = on.named(name);
            const QRect box(label->mapTo(panel, QPoint(0, 0)), label->size());
            double best = 1.0;
            for (int y = box.top(); y <= box.bottom(); ++y) {
                for (int x = box.left(); x <= box.right(); ++x)
                    best = std::max(best, contrast(shown.pixel(x, y), sky));
            }
            QVERIFY2(best >= 4.5, qPrintable(QStringLiteral("%1: %2:1").arg(name).arg(best)));
        }
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
