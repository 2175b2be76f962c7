/*
 * Exercises FileList against real temporary folders: each test fills a PhotoFolder with empty
 * files, calls showFolder, and checks the rows, selection, current row and the changed signal.
 * Helpers read back each row's text and the selected indices, and click a row at its visual
 * centre. Tests that watch the disk shorten the refresh delays and answer folderChanged themselves
 * with refresh or deferFolderChange. A folder that cannot be read surfaces as a ConversionError,
 * whose message text some tests compare.
 */
#include <sys/stat.h>

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include "conversion/messages/error_texts.h"
#include "tests/support/jpeg_test_support.h"
#include "window/browsing/file_list.h"

using druvenke::ConversionError;
using druvenke::FileList;
using druvenke::test::TempFolder;

namespace {

// Opening WriteOnly creates an empty file or truncates an existing one, and the file closes when
// it goes out of scope; a failed open records a failure of the current test, with the path as its
// message.
void touch(const QString& path)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

// A temporary folder holding empty files of the given names.
struct PhotoFolder {
    // Each name is created directly in the folder, so a name holding a separator would fail in
    // touch; an empty list gives a folder with no files.
    explicit PhotoFolder(const QStringList& names)
    {
        for (const QString& name : names)
            touch(file(name));
    }
    // Converts the temporary folder's std::string path each call; file() joins a name to it with a
    // single slash.
    QString path() const { return QString::fromStdString(temp.path()); }
    QString file(const QString& name) const { return path() + QLatin1Char('/') + name; }
    TempFolder temp;
};

// Row texts in row order, which is the order the list shows them in.
QStringList rowNames(const FileList& list)
{
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        names.push_back(list.item(i)->text());
    return names;
}

// Indices come out ascending, so expected selections are written sorted, for example {1, 2}.
QList<int> selectedRows(const FileList& list)
{
    QList<int> rows;
    for (int i = 0; i < list.count(); ++i) {
        if (list.item(i)->isSelected())
            rows.push_back(i);
    }
    return rows;
}

// Clicks the centre of the row's visual rectangle on the viewport, which takes the mouse events;
// the list must be shown and laid out for that rectangle to be meaningful.
void clickRow(FileList& list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers,
                      list.visualItemRect(list.item(row)).center());
}

}  // namespace

// Each private slot is a test run by QTEST_MAIN; a slot ending in _data supplies the rows for the
// slot of the same name.
class FileListTest : public QObject {
    Q_OBJECT
private slots:
    void listsThePhotosOfTheFolder()
    {
        // Extensions match in any letter case; d.psd and the dot file .e.jpg are left out, as is
        // the folder g.jpg made below.
        PhotoFolder folder({"a.JPG", "b.jpeg", "c.Bmp", "d.psd", ".e.jpg", "h.jpg"});
        QVERIFY(QDir(folder.path()).mkdir("g.jpg"));
        // Mode 0444 drops write permission; the read-only h.jpg must still be listed.
        QVERIFY(::chmod(QFile::encodeName(folder.file("h.jpg")).constData(), 0444) == 0);
        FileList list;
        QSignalSpy changed(&list, &FileList::changed);
        list.showFolder(folder.path());
        QCOMPARE(rowNames(list), QStringList({"a.JPG", "b.jpeg", "c.Bmp", "h.jpg"}));
        QCOMPARE(list.fileName(2), std::string("c.Bmp"));
        QCOMPARE(list.listFolder(), folder.path());
        // One read of the folder emits changed exactly once.
        QCOMPARE(changed.count(), 1);
    }

    void assistiveTechnologyReadsRowsByFileName()
    {
        PhotoFolder folder({"b.jpg", "a.jpg"});
        FileList list;
        list.showFolder(folder.path());
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&list);
        QVERIFY(view);
        QCOMPARE(view->role(), QAccessible::List);
        QCOMPARE(view->childCount(), 2);
        QCOMPARE(view->child(0)->role(), QAccessible::ListItem);
        // Child 0 is a.jpg although b.jpg was created first, because rows are sorted.
        QCOMPARE(view->child(0)->text(QAccessible::Name), QString("a.jpg"));
    }

    // A name from another encoding shows as best it can, but its path keeps its own bytes.
    void aRowKeepsTheBytesOfItsFileName()
    {
        TempFolder folder;
        // The byte \xe9 on its own is not valid UTF-8, so the name cannot round-trip through
        // QString, yet fileName must return these exact bytes.
        const std::string latin1 = "caf\xe9.jpg";
        druvenke::test::writeFileBytes(folder.file(latin1), {});
        druvenke::test::writeFileBytes(folder.file("plain.jpg"), {});
        FileList list;
        list.showFolder(QString::fromStdString(folder.path()));
        QCOMPARE(list.count(), 2);
        // The comparison is between std::string values, so it checks byte for byte.
        QCOMPARE(list.fileName(0), latin1);
        QCOMPARE(list.fileName(1), std::string("plain.jpg"));
    }

    // The rows' order is the results' numbering: numbers by value, as file managers show.
    void rowsComeInNameOrderWithNumbersByValue()
    {
        PhotoFolder folder(
            {"c.jpg", "B.jpg", "a.jpg", "IMG_9.jpg", "IMG_10.jpg", "10.jpg", "2.jpg"});
        FileList list;
        list.showFolder(folder.path());
        // Numbers compare by value (2 before 10, IMG_9 before IMG_10), letters ignore case (a, B,
        // c), and digits sort before letters.
        QCOMPARE(rowNames(list), QStringList({"2.jpg", "10.jpg", "a.jpg", "B.jpg", "c.jpg",
                                              "IMG_9.jpg", "IMG_10.jpg"}));
    }

    void anEmptyFolderIsReadAndAnnounced()
    {
        PhotoFolder photos({"a.jpg"});
        PhotoFolder empty({"notes.txt"});
        FileList list;
        list.showFolder(photos.path());
        // The spy is created after the first read, so only the switch to the folder without photos
        // is counted; that switch clears the rows and still emits changed.
        QSignalSpy changed(&list, &FileList::changed);
        list.showFolder(empty.path());
        QCOMPARE(list.count(), 0);
        QCOMPARE(changed.count(), 1);
    }

    // What showFolder leaves alone: rows, selection, focus and the list folder stay, and
    // nothing is announced; a folder that cannot be entered says why.
    // An empty list has no row to outline; it outlines itself while it has the focus.
    void anEmptyListShowsItsFocus()
    {
        PhotoFolder folder({});
        FileList list;
        list.showFolder(folder.path());
        list.resize(200, 100);
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        // The active palette's Highlight is the colour an outline is expected to have while the
        // list is focused.
        const QColor highlight = list.palette().color(QPalette::Active, QPalette::Highlight);
        // Samples the viewport's leftmost pixel column at y 50, inside the 200 by 100 list, where
        // an outline along the edge would be drawn.
        const auto edge = [&list] {
            return QColor(list.viewport()->grab().toImage().pixel(0, 50));
        };
        list.setFocus();
        // Focus changes pass through the event loop, so QTRY_ waits for them before the pixel is
        // read.
        QTRY_VERIFY(list.hasFocus());
        QCOMPARE(edge(), highlight);
        list.clearFocus();
        QTRY_VERIFY(!list.hasFocus());
        QVERIFY(edge() != highlight);
    }

    // Photos added, removed and renamed in the shown folder are announced after the delay and
    // then read: they appear and go, the photos that remain keeping their selection and the
    // focus. Other files change nothing.
    void theListFollowsItsFolderKeepingTheSelection()
    {
        PhotoFolder folder({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
        FileList list;
        // Short delays keep the waits below brief.
        list.setRefreshDelays(20, 20);
        // Answering each folderChanged with refresh makes the rows follow the disk.
        QObject::connect(&list, &FileList::folderChanged, &list, &FileList::refresh);
        list.showFolder(folder.path());
        list.item(1)->setSelected(true);
        // Select adds row 3 to the selection without clearing row 1, so the list starts with rows
        // 1 and 3 selected and row 3 current.
        list.setCurrentRow(3, QItemSelectionModel::Select);
        QSignalSpy changed(&list, &FileList::changed);

        touch(folder.file("notes.txt"));
        // A non-photo file must not cause changed within 300 ms, far beyond the 20 ms delays.
        QVERIFY(!changed.wait(300));
        QVERIFY(QFile::remove(folder.file("b.jpg")));
        touch(folder.file("e.jpg"));
        QVERIFY(QFile::rename(folder.file("c.jpg"), folder.file("f.JPG")));
        QTRY_COMPARE(rowNames(list), QStringList({"a.jpg", "d.jpg", "e.jpg", "f.JPG"}));
        // b.jpg's selection left with it, while d.jpg kept its selection and the focus as it moved
        // from row 3 to row 1.
        QCOMPARE(selectedRows(list), QList<int>({1}));
        QCOMPARE(list.currentRow(), 1);
        // Three disk changes, yet changed is emitted only once by the time the rows match.
        QCOMPARE(changed.count(), 1);
    }

    // A change that cannot be read yet (a run goes on) is announced again, until it is read.
    void aDeferredChangeIsAnnouncedAgain()
    {
        PhotoFolder folder({"a.jpg"});
        FileList list;
        list.setRefreshDelays(10, 10);
        // While held is true, the handler postpones each change instead of reading it.
        bool held = true;
        int announced = 0;
        QObject::connect(&list, &FileList::folderChanged, &list, [&] {
            ++announced;
            if (held)
                list.deferFolderChange();
            else
                list.refresh();
        });
        list.showFolder(folder.path());
        touch(folder.file("b.jpg"));
        // Two or more announcements while held show that deferring leads to the change being
        // announced again.
        QTRY_VERIFY(announced >= 2);
        // However often it is announced, b.jpg stays unread while held.
        QCOMPARE(rowNames(list), QStringList({"a.jpg"}));
        // Once released, the next announcement calls refresh and reads the folder.
        held = false;
        QTRY_COMPARE(rowNames(list), QStringList({"a.jpg", "b.jpg"}));
    }

    // F5 asks for the folder to be read at once; refresh() reads it, keeping what remains.
    void f5AsksForTheFolderToBeReadAnew()
    {
        PhotoFolder folder({"a.jpg", "b.jpg"});
        FileList list;
        // A one-minute delay puts any timed read outside the test, leaving only the explicit
        // refresh calls.
        list.setRefreshDelays(60 * 1000, 60 * 1000);
        list.showFolder(folder.path());
        list.setCurrentRow(1);
        QSignalSpy asked(&list, &FileList::refreshAsked);
        QTest::keyClick(&list, Qt::Key_F5);
        // The count is taken right after the key press, so refreshAsked is emitted synchronously.
        QCOMPARE(asked.count(), 1);
        touch(folder.file("0.jpg"));
        list.refresh();
        QCOMPARE(rowNames(list), QStringList({"0.jpg", "a.jpg", "b.jpg"}));
        // b.jpg stays selected, though it moved from row 1 to row 2 when 0.jpg sorted in front of
        // it.
        QCOMPARE(selectedRows(list), QList<int>({2}));
        QVERIFY(QDir(folder.path()).removeRecursively());
        // Once the folder is deleted, refresh throws and the previous rows remain.
        QVERIFY_THROWS_EXCEPTION(ConversionError, list.refresh());
        QCOMPARE(rowNames(list), QStringList({"0.jpg", "a.jpg", "b.jpg"}));
    }

    // suffix is appended to the shown folder's path, except the marker <empty>, which stands for
    // an empty path; error is the expected exception text, empty when showFolder should not throw.
    void showFolderLeavesTheListAlone_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty path") << QString("<empty>") << QString();
        QTest::newRow("same folder") << QString() << QString();
        QTest::newRow("same folder, trailing separator") << QString("/") << QString();
        QTest::newRow("same folder, doubled separators") << QString("//") << QString();
        QTest::newRow("missing folder") << QString("/missing") << QString("File not found");
        QTest::newRow("a file, not a folder") << QString("/a.jpg") << QString("Invalid filename");
    }
    // Whatever the path, the list must keep its folder, three rows, selection {1, 2} with row 1
    // current, and emit nothing.
    void showFolderLeavesTheListAlone()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, error);
        PhotoFolder folder({"a.jpg", "b.jpg", "c.jpg"});
        FileList list;
        list.showFolder(folder.path());
        list.item(2)->setSelected(true);
        list.setCurrentRow(1, QItemSelectionModel::Select);
        QSignalSpy changed(&list, &FileList::changed);

        const QString path = suffix == "<empty>" ? QString() : folder.path() + suffix;
        // thrown stays empty when nothing is thrown, matching the empty error of the no-op rows.
        QString thrown;
        try {
            list.showFolder(path);
        } catch (const ConversionError& e) {
            thrown = QString::fromStdString(e.what());
        }
        QCOMPARE(thrown, error);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(list.listFolder(), folder.path());
        QCOMPARE(list.count(), 3);
        QCOMPARE(selectedRows(list), QList<int>({1, 2}));
        QCOMPARE(list.currentRow(), 1);
    }

    void anotherFolderAndBackReadsTheFirstAnew()
    {
        PhotoFolder a({"a1.jpg", "a2.jpg"});
        PhotoFolder b({"b1.jpg"});
        FileList list;
        list.showFolder(a.path());
        list.item(1)->setSelected(true);
        // a0.jpg is added after the first read and no folderChanged is answered, so it appears
        // only if returning to a reads the folder afresh.
        touch(a.file("a0.jpg"));
        QSignalSpy changed(&list, &FileList::changed);
        list.showFolder(b.path());
        // The trailing slash still names a, and listFolder reports it without the slash; coming
        // from b this is a real switch, so changed is counted a second time.
        list.showFolder(a.path() + "/");
        QCOMPARE(changed.count(), 2);
        QCOMPARE(list.listFolder(), a.path());
        QCOMPARE(rowNames(list), QStringList({"a0.jpg", "a1.jpg", "a2.jpg"}));
        // The earlier selection of a2.jpg is not restored after the round trip.
        QVERIFY(selectedRows(list).isEmpty());
    }

    // Folder names differ by letter case on this file system: Photos is not photos.
    void aFolderSpelledInAnotherCaseIsAnotherFolder()
    {
        TempFolder temp;
        const QString root = QString::fromStdString(temp.path());
        // Both mkdir calls succeed only on a file system whose names are case-sensitive, which
        // this test needs.
        QVERIFY(QDir(root).mkdir("photos") && QDir(root).mkdir("Photos"));
        touch(root + "/Photos/x.jpg");
        FileList list;
        list.showFolder(root + "/photos");
        QSignalSpy changed(&list, &FileList::changed);
        // Starting from the empty photos folder, the switch to Photos counts as a new folder,
        // emitting changed and listing x.jpg.
        list.showFolder(root + "/Photos");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(rowNames(list), QStringList({"x.jpg"}));
    }

    // Each step: the modifier, the row clicked, the rows selected afterwards and whether the
    // list announced it (only when the focused row moved); a release always follows.
    void clicksSelectAndAnnounceWhenTheFocusMoves()
    {
        PhotoFolder folder({"1.jpg", "2.jpg", "3.jpg"});
        FileList list;
        list.showFolder(folder.path());
        list.show();
        // Rows have no visual rectangles to click until the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        struct Step {
            Qt::KeyboardModifiers modifiers;
            int row;
            QList<int> selected;
            bool announced;
        };
        // A plain click on row 0 selects only it; Ctrl toggles row 2 in and then out; Ctrl on row
        // 0 empties the selection but moves the focus, so it announces; Shift then extends from
        // row 1 to row 2.
        const Step steps[] = {
            {Qt::NoModifier, 0, {0}, true},
            {Qt::ControlModifier, 2, {0, 2}, true},
            {Qt::ControlModifier, 2, {0}, false},  // deselects the focused row: silent
            {Qt::ControlModifier, 0, {}, true},
            {Qt::ControlModifier, 1, {1}, true},
            {Qt::ShiftModifier, 2, {1, 2}, true},
            {Qt::NoModifier, 2, {2}, false},  // the focused row alone: silent
        };
        QSignalSpy changed(&list, &FileList::changed);
        QSignalSpy released(&list, &FileList::mouseReleased);
        int step = 0;
        for (const Step& s : steps) {
            // Both spies are cleared at each step, so the counts belong to a single click.
            changed.clear();
            released.clear();
            clickRow(list, s.row, s.modifiers);
            QVERIFY2(selectedRows(list) == s.selected, qPrintable(QString::number(step)));
            // Every click makes the clicked row current, even one that deselects it.
            QCOMPARE(list.currentRow(), s.row);
            QCOMPARE(changed.count(), s.announced ? 1 : 0);
            QCOMPARE(released.count(), 1);
            ++step;
        }
    }

    void typingSelectsTheFirstRowWithThatPrefix()
    {
        PhotoFolder folder({"apple.jpg", "banana.jpg", "bread.jpg", "Brick.jpg", "cherry.jpg"});
        FileList list;
        list.showFolder(folder.path());
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.item(0)->setSelected(true);
        list.item(4)->setSelected(true);
        QSignalSpy changed(&list, &FileList::changed);

        list.setTypeAheadPause(60 * 1000);  // every key within the pause
        // Matching ignores case: b picks banana, then the prefix br picks bread over Brick, the
        // first match in row order; the match replaces the earlier selection of rows 0 and 4.
        QTest::keyClicks(&list, "bR");
        QCOMPARE(list.currentItem()->text(), QString("bread.jpg"));
        QCOMPARE(selectedRows(list), QList<int>({2}));
        QCOMPARE(changed.count(), 2);  // banana, then bread took the focus
        QTest::keyClicks(&list, "x");  // "brx" matches nothing: nothing changes
        QCOMPARE(selectedRows(list), QList<int>({2}));
        QCOMPARE(changed.count(), 2);

        list.setTypeAheadPause(0);  // every key after the pause starts anew
        // With the prefix restarting at each key, c picks cherry and then B picks banana, the
        // first row starting with b; that is two more announcements, four in all.
        QTest::keyClicks(&list, "cB");
        QCOMPARE(list.currentItem()->text(), QString("banana.jpg"));
        QCOMPARE(selectedRows(list), QList<int>({1}));
        QCOMPARE(changed.count(), 4);
    }

    // Rows are 18 high in one column as wide as the list; rows that do not fit continue in a
    // column to the right, reached by horizontal scrolling only. The column follows resizes.
    void rowsFillColumnsAsWideAsTheList()
    {
        QStringList names;
        // Pads to two digits, p00 to p29, so name order matches number order.
        for (int i = 0; i < 30; ++i)
            names.push_back(QString("p%1.jpg").arg(i, 2, 10, QChar('0')));
        PhotoFolder folder(names);
        FileList list;
        list.resize(200, 120);
        list.showFolder(folder.path());
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const int width = list.viewport()->width();
        QTRY_COMPARE(list.visualItemRect(list.item(0)).width(), width);
        QCOMPARE(list.visualItemRect(list.item(0)).height(), 18);
        QCOMPARE(list.visualItemRect(list.item(1)).top(),
                 list.visualItemRect(list.item(0)).bottom() + 1);
        // perColumn is the number of whole 18-pixel rows that fit in the viewport's height; the
        // item at that index is the first of the second column, exactly one viewport width to the
        // right.
        const int perColumn = list.viewport()->height() / 18;
        QCOMPARE(list.visualItemRect(list.item(perColumn)).left(),
                 list.visualItemRect(list.item(0)).left() + width);
        QVERIFY(list.horizontalScrollBar()->maximum() > 0);
        QVERIFY(!list.verticalScrollBar()->isVisible());

        list.resize(300, 120);
        // Widening the list relays the rows to the new viewport width, and QTRY_ waits for that
        // layout.
        QTRY_COMPARE(list.visualItemRect(list.item(0)).width(), list.viewport()->width());
    }

    // How long a folder takes to read is known only once it is read: the cursor is busy from
    // the start, for small folders too, and never left behind.
    void theBusyCursorShowsWhileAFolderIsRead_data()
    {
        QTest::addColumn<int>("rows");
        // A small and a large folder: the busy cursor must show for both.
        QTest::newRow("3 rows") << 3;
        QTest::newRow("101 rows") << 101;
    }
    void theBusyCursorShowsWhileAFolderIsRead()
    {
        QFETCH(int, rows);
        QStringList names;
        for (int i = 0; i < rows; ++i)
            names.push_back(QString("%1.jpg").arg(i));
        PhotoFolder folder(names);
        FileList list;
        bool busyWhileAdding = false;
        // Each insertion overwrites the flag, so it holds whether the busy override cursor was set
        // at the last insertion of the read.
        connect(list.model(), &QAbstractItemModel::rowsInserted, &list, [&busyWhileAdding] {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            busyWhileAdding = cursor && cursor->shape() == Qt::BusyCursor;
        });
        list.showFolder(folder.path());
        QCOMPARE(list.count(), rows);
        QVERIFY(busyWhileAdding);
        // A successful read leaves no override cursor behind.
        QVERIFY(!QGuiApplication::overrideCursor());
        // A missing folder throws, and the cursor must be removed on that path as well.
        QVERIFY_THROWS_EXCEPTION(druvenke::ConversionError,
                                 list.showFolder(folder.path() + "/gone"));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void aNewFolderStartsAtItsFirstRow()
    {
        QStringList names;
        for (int i = 0; i < 60; ++i)
            names.push_back(QString("%1.jpg").arg(100 + i));
        PhotoFolder first(names);
        PhotoFolder second(names);
        FileList list;
        list.resize(200, 100);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.showFolder(first.path());
        // Scrolling to the last of 60 rows moves the horizontal scroll bar, since the later rows
        // sit in columns to the right.
        list.scrollToItem(list.item(59));
        QTRY_VERIFY(list.horizontalScrollBar()->value() > 0);
        list.showFolder(second.path());
        // The second folder, with the same names, starts scrolled back to its first column.
        QCOMPARE(list.horizontalScrollBar()->value(), 0);
    }
};

// QTEST_MAIN provides main, with the application object the widgets need, and runs every test
// slot.
QTEST_MAIN(FileListTest)
#include "file_list_test.moc"
