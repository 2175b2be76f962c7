// The browsing as a user meets it in the window: the tree moves the list and the folder pane,
// the selection moves the count pane and the button, and a run ends on the output folder.
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTextDocument>

#include "app/opening_paths.h"
#include "conversion/messages/error_texts.h"
#include "tests/support/batch_fixtures.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/private_trash.h"
#include "tests/window/desktop_recorder.h"
#include "tests/window/message_box_watcher.h"
#include "window/browsing/file_list.h"
#include "window/browsing/folder_tree.h"
#include "window/main_window.h"
#include "window/widgets/status_pane.h"

using druvenke::FileList;
using druvenke::FolderTree;
using druvenke::MainWindow;
using druvenke::test::TempFolder;

namespace {

// Runs here put earlier results into a Trash of the test's own.
const druvenke::test::PrivateTrash& trash = druvenke::test::PrivateTrash::instance();

// A private home folder whose desktop folder holds the photos; HOME points at it while it
// lives, so the window's tree and list start there.
class Home {
public:
    Home() : saved_(qgetenv("HOME"))
    {
        qputenv("HOME", QFile::encodeName(path()));
        QDir().mkpath(desktop());
    }
    ~Home() { qputenv("HOME", saved_); }
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;

    QString path() const { return QString::fromStdString(temp_.path()); }
    QString desktop() const { return path() + "/Desktop"; }
    QString onDesktop(const QString& name) const { return desktop() + '/' + name; }
    void emptyFile(const QString& path) const
    {
        druvenke::test::writeFileBytes(path.toStdString(), {});
    }

private:
    TempFolder temp_;
    QByteArray saved_;
};

// The window's browsing controls, found by their names.
struct Browser {
    explicit Browser(MainWindow& window)
        : tree(window.findChild<FolderTree*>("Dir")), list(window.findChild<FileList*>("ListF")),
          folderPane(window.findChild<QLabel*>("lDir")),
          countPane(window.findChild<QLabel*>("lSelektuar")),
          button(window.findChild<QPushButton*>("btkonvert"))
    {
    }
    void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          list->visualItemRect(list->item(row)).center());
    }
    void clickNode(QTreeWidgetItem* node) const
    {
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree->visualItemRect(node).center());
    }
    QTreeWidgetItem* node(const QString& text) const
    {
        QTreeWidgetItem* root = tree->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i) {
            if (root->child(i)->text(0) == text)
                return root->child(i);
        }
        return nullptr;
    }
    QStringList rows() const
    {
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names.push_back(list->item(i)->text());
        return names;
    }
    QList<int> selected() const
    {
        QList<int> rows;
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->isSelected())
                rows.push_back(i);
        }
        return rows;
    }

    FolderTree* tree;
    FileList* list;
    QLabel* folderPane;
    QLabel* countPane;
    QPushButton* button;
};

void showWindow(MainWindow& window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

// A tooltip's text as Qt shows it: as rich text where it might be rich text.
QString shownToolTip(const QString& toolTip)
{
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

}  // namespace

class BrowsingTest : public QObject {
    Q_OBJECT
    druvenke::test::DesktopRecorder desktop_{{"file"}};

private slots:

    // The list reads the working directory first, which leaves the button disabled; showing
    // the window points it at the desktop folder.
    void opensOnTheDesktopsPhotos()
    {
        Home home;
        for (const char* name : {"b.jpg", "a.JPG", "notes.txt"})
            home.emptyFile(home.onDesktop(name));
        TempFolder working;
        for (const char* name : {"w1.jpg", "w2.jpg", "w3.bmp", "w4.jpeg"})
            druvenke::test::writeFileBytes(working.file(name), {});
        const QString before = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(working.path()));
        MainWindow window;
        QDir::setCurrent(before);
        Browser browser(window);
        QCOMPARE(browser.list->listFolder(), QString::fromStdString(working.path()));
        QCOMPARE(browser.countPane->text(), QString("Per te konvertuar 0/4"));
        QVERIFY(!browser.button->isEnabled());

        showWindow(window);
        QCOMPARE(browser.folderPane->text(), home.desktop());
        QCOMPARE(browser.list->listFolder(), home.desktop());
        QCOMPARE(browser.rows(), QStringList({"a.JPG", "b.jpg"}));
        QCOMPARE(browser.countPane->text(), QString("Per te konvertuar 0/2"));
        QVERIFY(!browser.button->isEnabled());
        QCOMPARE(browser.tree->currentItem(), browser.tree->topLevelItem(0));
        QTRY_VERIFY(browser.tree->hasFocus());
    }

    // A working directory that cannot be read (its name is no valid text, so the path Qt gives
    // names no folder) leaves the list empty without a word; the first show fills it.
    void aWorkingDirectoryThatCannotBeReadLeavesTheListEmpty()
    {
        Home home;
        home.emptyFile(home.onDesktop("a.jpg"));
        const QByteArray cafe = QFile::encodeName(home.path()) + "/caf\xe9";
        QCOMPARE(::mkdir(cafe.constData(), 0777), 0);
        druvenke::test::writeFileBytes((cafe + "/w.jpg").toStdString(), {});
        const QString before = QDir::currentPath();
        QCOMPARE(::chdir(cafe.constData()), 0);
        druvenke::test::MessageBoxWatcher boxes;
        MainWindow window;
        QDir::setCurrent(before);
        Browser browser(window);
        QCOMPARE(browser.list->listFolder(), QString());
        QCOMPARE(browser.countPane->text(), QString("Per te konvertuar 0/0"));
        QVERIFY(!browser.button->isEnabled());

        showWindow(window);
        QCOMPARE(browser.list->listFolder(), home.desktop());
        QCOMPARE(browser.rows(), QStringList({"a.jpg"}));
        QVERIFY(boxes.seen.isEmpty());
    }

    // The desktop folder went away before the first show: the error box says so, and the
    // window opens all the same, on the working directory's list.
    void aDesktopFolderThatCannotBeEnteredStillOpensTheWindow()
    {
        Home home;
        MainWindow window;
        Browser browser(window);
        const QString working = browser.list->listFolder();
        QVERIFY(QDir(home.desktop()).removeRecursively());
        druvenke::test::MessageBoxWatcher boxes;
        showWindow(window);
        QTRY_COMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].text, QString("File not found."));
        QVERIFY(window.isVisible());
        QCOMPARE(browser.folderPane->text(), QString());
        QCOMPARE(browser.list->listFolder(), working);
    }

    // Each click, then the count pane and the button; a Ctrl+Click that deselects the focused
    // row is silent in the list but the release brings the panes up to date.
    void theCountAndTheButtonFollowTheSelection()
    {
        Home home;
        for (const char* name : {"1.jpg", "2.jpg", "3.jpg"})
            home.emptyFile(home.onDesktop(name));
        MainWindow window;
        showWindow(window);
        Browser browser(window);
        struct Step {
            Qt::KeyboardModifiers modifiers;
            int row;
            const char* count;
            bool enabled;
        };
        const Step steps[] = {
            {Qt::NoModifier, 0, "Per te konvertuar 1/3", true},
            {Qt::ControlModifier, 2, "Per te konvertuar 2/3", true},
            {Qt::ControlModifier, 2, "Per te konvertuar 1/3", true},
            {Qt::ControlModifier, 0, "Per te konvertuar 0/3", false},
            {Qt::ControlModifier, 0, "Per te konvertuar 1/3", true},
            {Qt::ControlModifier, 0, "Per te konvertuar 0/3", false},
        };
        for (const Step& step : steps) {
            browser.clickRow(step.row, step.modifiers);
            QCOMPARE(browser.countPane->text(), QString(step.count));
            QCOMPARE(browser.button->isEnabled(), step.enabled);
        }

        // Keys that change the selection without moving the focused row, or without the list
        // announcing it.
        struct Key {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            const char* count;
            bool enabled;
        };
        const Key keys[] = {
            {Qt::Key_A, Qt::ControlModifier, "Per te konvertuar 3/3", true},
            {Qt::Key_Space, Qt::ControlModifier, "Per te konvertuar 2/3", true},
            {Qt::Key_Down, Qt::NoModifier, "Per te konvertuar 1/3", true},
            {Qt::Key_Space, Qt::ControlModifier, "Per te konvertuar 0/3", false},
            {Qt::Key_End, Qt::ShiftModifier, "Per te konvertuar 2/3", true},
        };
        browser.list->setFocus();
        for (const Key& key : keys) {
            QTest::keyClick(browser.list, key.key, key.modifiers);
            QCOMPARE(browser.countPane->text(), QString(key.count));
            QCOMPARE(browser.button->isEnabled(), key.enabled);
        }
    }

    // An old disk's "caf\xe9" (Latin-1, no valid UTF-8): the node shows it as file managers
    // do, and keeps its bytes, so the folder opens and converts like any other.
    void aFolderWhoseNameIsNoValidTextOpensAndConverts()
    {
        Home home;
        const QByteArray cafe = QFile::encodeName(home.desktop()) + "/caf\xe9";
        QCOMPARE(::mkdir(cafe.constData(), 0777), 0);
        druvenke::test::writeTestJpeg((cafe + "/a.jpg").toStdString(), 40, 30);
        MainWindow window;
        showWindow(window);
        Browser browser(window);
        QTreeWidgetItem* node =
            browser.node(QString::fromUtf8("caf\xef\xbf\xbd (invalid encoding)"));
        QVERIFY(node);
        browser.clickNode(node);
        QCOMPARE(browser.tree->selectedFolder(), cafe);
        QCOMPARE(browser.list->listFolderBytes(), cafe);
        QCOMPARE(browser.rows(), QStringList({"a.jpg"}));
        QCOMPARE(browser.folderPane->text(), QFile::decodeName(cafe));

        browser.clickRow(0);
        desktop_.opened.clear();
        druvenke::test::MessageBoxWatcher boxes;
        QTest::mouseClick(browser.button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window.runInProgress(), 30000);
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].text, QString("Tarvoleni : \nKonverimi mbaroi per 1 fotografi."));
        QCOMPARE(druvenke::test::jpegSize((cafe + "/Foto per Tarvoleni/1.jpg").toStdString()),
                 std::make_pair(640, 480));
        QCOMPARE(browser.list->listFolderBytes(), cafe + "/Foto per Tarvoleni");
        QCOMPARE(browser.rows(), QStringList({"1.jpg"}));
        QCOMPARE(desktop_.opened.size(), 1);
        QVERIFY(desktop_.opened[0].toEncoded().endsWith("/caf%E9/Foto%20per%20Tarvoleni/"));
    }

    // A long path is shown with its middle left out; the whole path is its tooltip.
    void theFolderPaneElidesALongPathInTheMiddle()
    {
        Home home;
        const QString deep =
            home.onDesktop("Fotot/Pushime ne bregdet/Vera e gjate 2026/Dita e pare");
        QVERIFY(QDir().mkpath(deep));
        MainWindow window;
        showWindow(window);
        Browser browser(window);
        QVERIFY(browser.tree->selectPath(deep));
        auto* pane = window.findChild<druvenke::StatusPane*>("lDir");
        QCOMPARE(pane->text(), deep);
        QCOMPARE(shownToolTip(pane->toolTip()), deep);
        window.resize(window.minimumSize());
        QTRY_VERIFY(pane->shownText() != deep);
        const QString shown = pane->shownText();
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY2(shown.startsWith(deep.left(4)) && shown.endsWith("e pare"), qPrintable(shown));
        // The panes on its right stay whole.
        QVERIFY(browser.countPane->geometry().right() <= window.width());
    }

    // A folder named as markup is shown as it is named, in the pane and in its tooltip.
    void aFolderNamedLikeMarkupShowsAsNamed()
    {
        Home home;
        const QString marked = home.onDesktop("<b>Vera<i>  &amp; dimri");
        QVERIFY(QDir().mkpath(marked));
        MainWindow window;
        showWindow(window);
        Browser browser(window);
        QVERIFY(browser.tree->selectPath(marked));
        auto* pane = window.findChild<druvenke::StatusPane*>("lDir");
        QCOMPARE(pane->text(), marked);
        QCOMPARE(shownToolTip(pane->toolTip()), marked);
    }

    void anEmptyFolderCountsNothing()
    {
        Home home;
        QDir(home.desktop()).mkdir("Empty");
        home.emptyFile(home.onDesktop("a.jpg"));
        MainWindow window;
        showWindow(window);
        Browser browser(window);
        browser.clickNode(browser.node("Empty"));
        QCOMPARE(browser.list->count(), 0);
        QCOMPARE(browser.countPane->text(), QString("Per te konvertuar 0/0"));
        QVERIFY(!browser.button->isEnabled());
    }

    // A node without a path empties the folder pane and leaves the list, its selection and
    // the button as they were; a volume's root keeps its separator.
    void foldersWithoutAndWithAPath()
    {
        Home home;
        home.emptyFile(home.onDesktop("a.jpg"));
        home.emptyFile(home.onDesktop("b.jpg"));
        MainWindow window;
        showWindow(window);
        Browser browser(window);
        browser.clickRow(1);
        browser.clickNode(browser.node("Trash"));
        QCOMPARE(browser.folderPane->text(), QString());
        QTRY_COMPARE(browser.folderPane->width(), 40);
        QCOMPARE(browser.list->listFolder(), home.desktop());
        QCOMPARE(browser.selected(), QList<int>({1}));
        QVERIFY(browser.button->isEnabled());

        QVERIFY(browser.tree->selectPath("/"));
        QCOMPARE(browser.folderPane->text(), QString("/"));
        QCOMPARE(browser.list->listFolder(), QString("/"));
        QTRY_COMPARE(browser.folderPane->width(),
                     qCeil(QFontMetricsF(browser.folderPane->font()).horizontalAdvance("/")) + 10);
    }

    void anotherFolderAndBackReadsTheFirstAnew()
    {
        Home home;
        QDir(home.desktop()).mkdir("A");
        QDir(home.desktop()).mkdir("B");
        home.emptyFile(home.onDesktop("A/a1.jpg"));
        home.emptyFile(home.onDesktop("A/a2.jpg"));
        MainWindow window;
        showWindow(window);
        Browser browser(window);
        browser.clickNode(browser.node("A"));
        browser.clickRow(1);
        QCOMPARE(browser.countPane->text(), QString("Per te konvertuar 1/2"));
        browser.clickNode(browser.node("B"));
        QCOMPARE(browser.folderPane->text(), home.onDesktop("B"));
        browser.clickNode(browser.node("A"));
        QCOMPARE(browser.folderPane->text(), home.onDesktop("A"));
        QVERIFY(browser.selected().isEmpty());
        QCOMPARE(browser.countPane->text(), QString("Per te konvertuar 0/2"));
        QVERIFY(!browser.button->isEnabled());
    }

    // The list follows the folder it shows: F5 in the tree or the list reads it at once, a
    // change in it after the delay. A photo removed goes, one added comes; the photos that
    // remain keep their selection, and the count and the button follow.
    void theListFollowsTheShownFolder_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("F5 in the tree") << "tree";
        QTest::newRow("F5 in the list") << "list";
        QTest::newRow("the folder's own change") << "watch";
    }
    void theListFollowsTheShownFolder()
    {
        QFETCH(QString, how);
        Home home;
        QDir(home.desktop()).mkdir("A");
        home.emptyFile(home.onDesktop("A/a1.jpg"));
        home.emptyFile(home.onDesktop("A/a2.jpg"));
        home.emptyFile(home.onDesktop("A/a3.jpg"));
        MainWindow window;
        showWindow(window);
        Browser browser(window);
        browser.tree->setRefreshDelays(60 * 1000, 60 * 1000);
        browser.list->setRefreshDelays(how == "watch" ? 50 : 60 * 1000, 60 * 1000);
        browser.clickNode(browser.node("A"));
        browser.clickRow(0);
        browser.clickRow(1, Qt::ControlModifier);
        QCOMPARE(browser.countPane->text(), QString("Per te konvertuar 2/3"));

        QVERIFY(QFile::remove(home.onDesktop("A/a1.jpg")));
        home.emptyFile(home.onDesktop("A/a0.jpg"));
        if (how == "tree")
            QTest::keyClick(browser.tree, Qt::Key_F5);
        else if (how == "list")
            QTest::keyClick(browser.list, Qt::Key_F5);
        QTRY_COMPARE(browser.rows(), QStringList({"a0.jpg", "a2.jpg", "a3.jpg"}));
        QCOMPARE(browser.selected(), QList<int>({1}));
        QCOMPARE(browser.countPane->text(), QString("Per te konvertuar 1/3"));
        QVERIFY(browser.button->isEnabled());
        QCOMPARE(browser.folderPane->text(), home.onDesktop("A"));

        QVERIFY(QFile::remove(home.onDesktop("A/a2.jpg")));
        if (how == "tree")
            QTest::keyClick(browser.tree, Qt::Key_F5);
        else if (how == "list")
            QTest::keyClick(browser.list, Qt::Key_F5);
        QTRY_COMPARE(browser.rows(), QStringList({"a0.jpg", "a3.jpg"}));
        QCOMPARE(browser.countPane->text(), QString("Per te konvertuar 0/2"));
        QVERIFY(!browser.button->isEnabled());
    }

    // Ways in from outside: druvenke FOLDER and "Open with" pick the folder's node, nested
    // or with a name that is no valid text; dropped photos pick their folder and are selected.
    void aFolderOrPhotosFromOutsideArePickedInTheTreeAndTheList()
    {
        Home home;
        const QByteArray nested = QFile::encodeName(home.desktop()) + "/Fotot/caf\xe9";
        QVERIFY(QDir(home.desktop()).mkdir("Fotot"));
        QCOMPARE(::mkdir(nested.constData(), 0777), 0);
        for (const char* name : {"/a.jpg", "/b.jpg", "/c.jpg"})
            druvenke::test::writeFileBytes((nested + name).toStdString(), {});
        home.emptyFile(home.onDesktop("d.jpg"));
        MainWindow window;
        window.pickFolder(nested);
        showWindow(window);
        Browser browser(window);
        QCOMPARE(browser.tree->selectedFolder(), nested);
        QCOMPARE(browser.tree->currentItem()->parent()->text(0), QString("Fotot"));
        QCOMPARE(browser.list->listFolderBytes(), nested);
        QCOMPARE(browser.rows(), QStringList({"a.jpg", "b.jpg", "c.jpg"}));
        QCOMPARE(browser.folderPane->text(), QFile::decodeName(nested));

        const auto drop = [&window](const QList<QByteArray>& paths) {
            QMimeData data;
            QList<QUrl> urls;
            for (const QByteArray& path : paths)
                urls.append(QUrl(QString::fromLatin1("file://" + path.toPercentEncoding("/"))));
            data.setUrls(urls);
            const QPoint at(10, 10);
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&window, &enter);
            if (!enter.isAccepted())
                return false;
            QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&window, &dropped);
            return dropped.isAccepted();
        };
        QVERIFY(drop({QFile::encodeName(home.desktop())}));
        QCOMPARE(browser.tree->selectedFolder(), QFile::encodeName(home.desktop()));
        QCOMPARE(browser.rows(), QStringList({"d.jpg"}));

        QVERIFY(drop(
            {nested + "/c.jpg", nested + "/a.jpg", QFile::encodeName(home.onDesktop("d.jpg"))}));
        QCOMPARE(browser.list->listFolderBytes(), nested);
        QCOMPARE(browser.selected(), QList<int>({0, 2}));
        QCOMPARE(browser.list->currentRow(), 0);
        QCOMPARE(browser.countPane->text(), QString("Per te konvertuar 2/3"));
        QVERIFY(browser.button->isEnabled());

        // Nothing local, nothing taken.
        QMimeData text;
        text.setUrls({QUrl("https://www.tarvoleni.al")});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        QVERIFY(!enter.isAccepted());
    }

    // druvenke PHOTO...: the first photo's folder, picked before the window is first shown,
    // with exactly the photos of that folder selected; relative paths as a shell gives them.
    void photosFromTheCommandLineOpenTheirFolderWithThemSelected_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("leftOut");
        QTest::newRow("one folder") << QStringList{"Desktop/A/a3.jpg", "Desktop/./A/a1.jpg"} << "A"
                                    << QList<int>{1, 3} << "Per te konvertuar 2/4" << false;
        QTest::newRow("two folders")
            << QStringList{"Desktop/A/a2.jpg", "Desktop/B/b.jpg", "Desktop/A/a0.jpg"} << "A"
            << QList<int>{0, 2} << "Per te konvertuar 2/4" << true;
        QTest::newRow("the other folder first")
            << QStringList{"Desktop/B/b.jpg", "Desktop/A/a0.jpg"} << "B" << QList<int>{0}
            << "Per te konvertuar 1/1" << true;
    }
    void photosFromTheCommandLineOpenTheirFolderWithThemSelected()
    {
        QFETCH(QStringList, paths);
        QFETCH(QString, folder);
        QFETCH(QList<int>, selected);
        QFETCH(QString, count);
        QFETCH(bool, leftOut);
        Home home;
        QVERIFY(QDir(home.desktop()).mkdir("A"));
        QVERIFY(QDir(home.desktop()).mkdir("B"));
        for (const char* name : {"A/a0.jpg", "A/a1.jpg", "A/a2.jpg", "A/a3.jpg", "B/b.jpg"})
            home.emptyFile(home.onDesktop(name));
        std::vector<std::string> given;
        for (const QString& path : paths)
            given.push_back(path.toStdString());

        const druvenke::Opening opening = druvenke::openingFor(given, home.path().toStdString());
        QCOMPARE(QString::fromStdString(opening.refusal), QString());
        QCOMPARE(!opening.note.empty(), leftOut);
        MainWindow window;
        window.pickFolder(opening.folder, opening.photos);
        showWindow(window);

        Browser browser(window);
        QCOMPARE(browser.tree->selectedFolder(), QFile::encodeName(home.onDesktop(folder)));
        QCOMPARE(browser.list->listFolder(), home.onDesktop(folder));
        QCOMPARE(browser.folderPane->text(), home.onDesktop(folder));
        QCOMPARE(browser.selected(), selected);
        QCOMPARE(browser.countPane->text(), count);
        QVERIFY(browser.button->isEnabled());
    }

    // The tree did not notice the folder go: the error box says so, and the folder pane and
    // the list stay on the folder they showed.
    void aVanishedFolderShowsTheErrorAndKeepsThePreviousFolder()
    {
        Home home;
        QDir(home.desktop()).mkdir("Gone");
        home.emptyFile(home.onDesktop("a.jpg"));
        MainWindow window;
        showWindow(window);
        Browser browser(window);
        browser.tree->setRefreshDelays(60 * 1000, 60 * 1000);
        QTreeWidgetItem* gone = browser.node("Gone");
        QVERIFY(QDir(home.onDesktop("Gone")).removeRecursively());
        druvenke::test::MessageBoxWatcher boxes;
        browser.clickNode(gone);
        QTRY_COMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].text, QString("File not found."));
        QCOMPARE(boxes.seen[0].icon, QMessageBox::Critical);
        QCOMPARE(browser.tree->currentItem(), gone);
        QCOMPARE(browser.folderPane->text(), home.desktop());
        QCOMPARE(browser.list->listFolder(), home.desktop());
        QCOMPARE(browser.rows(), QStringList({"a.jpg"}));
    }

    // The whole road: the window opens on the desktop's photos, photos are selected and
    // converted, the desktop is asked to open the output folder and the list shows it. A
    // second run from there converts the photo selected there.
    void browseSelectConvertAndSeeTheResult()
    {
        Home home;
        druvenke::test::writeTestJpeg(home.onDesktop("a.jpg").toStdString(), 1600, 1200);
        druvenke::test::writeTestBmp(home.onDesktop("b.bmp").toStdString(), 480, 640);
        druvenke::test::writeTestJpeg(home.onDesktop("c.jpg").toStdString(), 100, 100);
        druvenke::test::writeTestJpeg(home.onDesktop("d.JPG").toStdString(), 500, 1000);
        MainWindow window;
        showWindow(window);
        Browser browser(window);
        // Longer than the run: a refresh the run's new folder asks for would still be pending.
        browser.tree->setRefreshDelays(60 * 1000, 60 * 1000);
        QCOMPARE(browser.rows(), QStringList({"a.jpg", "b.bmp", "c.jpg", "d.JPG"}));
        browser.clickRow(0);
        browser.clickRow(1, Qt::ControlModifier);
        browser.clickRow(3, Qt::ControlModifier);
        QCOMPARE(browser.countPane->text(), QString("Per te konvertuar 3/4"));

        druvenke::test::MessageBoxWatcher boxes;
        desktop_.opened.clear();
        QTest::mouseClick(browser.button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window.runInProgress(), 30000);
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].text, QString("Tarvoleni : \nKonverimi mbaroi per 3 fotografi."));
        QCOMPARE(boxes.seen[0].title, QString("Informacion..."));
        const QString output = home.onDesktop("Foto per Tarvoleni");
        QCOMPARE(browser.list->listFolder(), output);
        QCOMPARE(desktop_.opened, QList<QUrl>({QUrl::fromLocalFile(output + '/')}));
        using Size = std::pair<int, int>;
        QCOMPARE(druvenke::test::jpegSize((output + "/1.jpg").toStdString()), Size(640, 480));
        QCOMPARE(druvenke::test::jpegSize((output + "/2.jpg").toStdString()), Size(360, 480));
        QCOMPARE(druvenke::test::jpegSize((output + "/3.jpg").toStdString()), Size(240, 480));
        QCOMPARE(browser.rows(), QStringList({"1.jpg", "2.jpg", "3.jpg"}));
        QCOMPARE(browser.countPane->text(), QString("Per te konvertuar 0/3"));
        QVERIFY(!browser.button->isEnabled());
        QCOMPARE(browser.folderPane->text(), home.desktop());

        // The tree caught up with the run's new folder while detached: no refresh is left to
        // take the list back.
        QVERIFY(browser.node("Foto per Tarvoleni"));

        // Converting the results there would write each over another: refused, with the
        // error box naming the folder, and nothing touched.
        trash.empty();
        browser.clickRow(1);
        QTest::mouseClick(browser.button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window.runInProgress(), 30000);
        QCOMPARE(boxes.seen.size(), 2);
        QVERIFY2(boxes.seen[1].text.startsWith(QString::fromStdString(
                     druvenke::resultsAsSourcesText((output + '/').toStdString()))),
                 qPrintable(boxes.seen[1].text));
        QCOMPARE(trash.entries().size(), std::size_t{0});
        QCOMPARE(druvenke::test::jpegSize((output + "/1.jpg").toStdString()), Size(640, 480));
        QCOMPARE(druvenke::test::jpegSize((output + "/3.jpg").toStdString()), Size(240, 480));
        QCOMPARE(browser.list->listFolder(), output);
        QCOMPARE(browser.rows(), QStringList({"1.jpg", "2.jpg", "3.jpg"}));

        // The tree's next announcement takes the list back to the photo folder.
        QTest::keyClick(browser.tree, Qt::Key_F5);
        QCOMPARE(browser.list->listFolder(), home.desktop());
        QCOMPARE(browser.countPane->text(), QString("Per te konvertuar 0/4"));
    }

    // The tree refreshes on its own for a folder created on the desktop, its delay running
    // out while the completion box is open or after it closed: either way the list stays on
    // the output folder until F5.
    void theListStaysOnTheOutputFolderWhateverTheRefreshTiming_data()
    {
        QTest::addColumn<bool>("whileTheBoxIsOpen");
        QTest::newRow("refresh while the box is open") << true;
        QTest::newRow("refresh after the box closed") << false;
    }
    void theListStaysOnTheOutputFolderWhateverTheRefreshTiming()
    {
        QFETCH(bool, whileTheBoxIsOpen);
        Home home;
        druvenke::test::writeTestJpeg(home.onDesktop("a.jpg").toStdString(), 40, 30);
        MainWindow window;
        showWindow(window);
        Browser browser(window);
        browser.tree->setRefreshDelays(20, 20);
        QSignalSpy treeChanged(browser.tree, &FolderTree::changed);
        const auto folderAppearsAndTheTreeRefreshes = [&](const QString& name) {
            const int before = treeChanged.count();
            QVERIFY(QDir(home.desktop()).mkdir(name));
            QTRY_VERIFY(treeChanged.count() > before);
            QVERIFY(browser.node(name));
        };
        browser.clickRow(0);
        druvenke::test::MessageBoxWatcher boxes;
        if (whileTheBoxIsOpen)
            boxes.onOpen = [&](QMessageBox*) { folderAppearsAndTheTreeRefreshes("Early"); };

        QTest::mouseClick(browser.button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window.runInProgress(), 30000);
        QCOMPARE(boxes.seen.size(), 1);
        folderAppearsAndTheTreeRefreshes("Late");

        const QString output = home.onDesktop("Foto per Tarvoleni");
        QCOMPARE(browser.list->listFolder(), output);
        QCOMPARE(browser.rows(), QStringList({"1.jpg"}));
        QCOMPARE(browser.folderPane->text(), home.desktop());
        QTest::keyClick(browser.tree, Qt::Key_F5);
        QCOMPARE(browser.list->listFolder(), home.desktop());
    }

    // A change in the list's folder while the run's end holds the list is announced, again and
    // again, but not read: the rows stay until the run shows its output folder.
    void aChangeInTheListsFolderWaitsForTheRun()
    {
        Home home;
        druvenke::test::writeTestJpeg(home.onDesktop("a.jpg").toStdString(), 40, 30);
        MainWindow window;
        showWindow(window);
        Browser browser(window);
        browser.tree->setRefreshDelays(60 * 1000, 60 * 1000);
        browser.list->setRefreshDelays(20, 20);
        browser.clickRow(0);
        QSignalSpy announced(browser.list, &FileList::folderChanged);
        QStringList rowsWhileHeld;
        druvenke::test::MessageBoxWatcher boxes;
        boxes.onOpen = [&](QMessageBox*) {
            const int before = announced.count();
            home.emptyFile(home.onDesktop("b.jpg"));
            QTRY_VERIFY(announced.count() >= before + 2);
            rowsWhileHeld = browser.rows();
        };
        QTest::mouseClick(browser.button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window.runInProgress(), 30000);
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(rowsWhileHeld, QStringList({"a.jpg"}));
        QCOMPARE(browser.list->listFolder(), home.onDesktop("Foto per Tarvoleni"));
        QCOMPARE(browser.rows(), QStringList({"1.jpg"}));
    }

    // The output folder shown after a run gives way to the photo folder when the user asks for
    // the photos again, with the tree's node unmoved.
    void theUserTakesTheListBackFromTheOutputFolder_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("F5 in the list") << "F5 in the list";
        QTest::newRow("a click on the node selected already") << "click";
    }
    void theUserTakesTheListBackFromTheOutputFolder()
    {
        QFETCH(QString, how);
        Home home;
        druvenke::test::writeTestJpeg(home.onDesktop("a.jpg").toStdString(), 40, 30);
        home.emptyFile(home.onDesktop("b.jpg"));
        MainWindow window;
        showWindow(window);
        Browser browser(window);
        // No refresh of the tree's own comes between.
        browser.tree->setRefreshDelays(60 * 1000, 60 * 1000);
        browser.clickRow(0);
        druvenke::test::MessageBoxWatcher boxes;
        QTest::mouseClick(browser.button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window.runInProgress(), 30000);
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(browser.list->listFolder(), home.onDesktop("Foto per Tarvoleni"));
        QTreeWidgetItem* photoNode = browser.tree->currentItem();
        QCOMPARE(photoNode, browser.tree->topLevelItem(0));

        if (how == "F5 in the list")
            QTest::keyClick(browser.list, Qt::Key_F5);
        else
            browser.clickNode(photoNode);
        QCOMPARE(browser.list->listFolder(), home.desktop());
        QCOMPARE(browser.rows(), QStringList({"a.jpg", "b.jpg"}));
        QCOMPARE(browser.countPane->text(), QString("Per te konvertuar 0/2"));
        QCOMPARE(browser.folderPane->text(), home.desktop());
        QCOMPARE(browser.tree->currentItem(), photoNode);
        QCOMPARE(boxes.seen.size(), 1);
    }
};

QTEST_MAIN(BrowsingTest)
#include "browsing_test.moc"
