#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include "tests/support/jpeg_test_support.h"
#include "window/accessibility/window_accessibility.h"
#include "window/browsing/folder_tree.h"

using druvenke::FolderTree;
using druvenke::test::TempFolder;

namespace {

// A desktop folder holding A (empty), B (with B1) and the hidden .secret.
struct Desktop {
    Desktop()
    {
        QDir dir(path());
        QVERIFY(dir.mkdir("A") && dir.mkpath("B/B1") && dir.mkdir(".secret"));
    }
    QString path() const { return QString::fromStdString(temp.path()); }
    QString folder(const QString& name) const { return path() + QLatin1Char('/') + name; }
    TempFolder temp;
};

QTreeWidgetItem* childNamed(QTreeWidgetItem* parent, const QString& text)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    }
    return nullptr;
}

void showAndWait(QWidget& widget)
{
    widget.resize(300, 400);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
}

}  // namespace

class FolderTreeTest : public QObject {
    Q_OBJECT
private slots:
    void fillsTheDesktopAndSelectsIt()
    {
        Desktop desktop;
        FolderTree tree(nullptr, desktop.path());
        QTreeWidgetItem* root = tree.topLevelItem(0);
        QCOMPARE(tree.topLevelItemCount(), 1);
        QCOMPARE(root->text(0), QString("Desktop"));
        QVERIFY(root->isExpanded());
        QCOMPARE(tree.currentItem(), root);
        QCOMPARE(tree.selectedPath(), desktop.path());

        QCOMPARE(root->child(0)->text(0), QString("Home"));
        QCOMPARE(root->child(1)->text(0), QString("Computer"));
        QCOMPARE(root->child(2)->text(0), QString("Trash"));
        QCOMPARE(root->childCount(), 6);

        QTreeWidgetItem* a = childNamed(root, "A");
        QTreeWidgetItem* b = childNamed(root, "B");
        QTreeWidgetItem* secret = childNamed(root, ".secret");
        QVERIFY(a && b && secret);
        // Expand buttons only where there are subfolders; children read on first expansion.
        QCOMPARE(a->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
        QCOMPARE(b->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
        QCOMPARE(b->childCount(), 0);
        b->setExpanded(true);
        QCOMPARE(b->childCount(), 1);
        QCOMPARE(b->child(0)->text(0), QString("B1"));
        // Hidden folders are dimmed.
        QCOMPARE(secret->foreground(0).color(),
                 tree.palette().color(QPalette::Disabled, QPalette::Text));
        QVERIFY(a->foreground(0).color() != secret->foreground(0).color());
    }

    // A screen reader follows the tree: nodes are tree items nested as the folders are, so
    // their parents and their depth tell the level; they say whether they can be expanded
    // and are; and the tree is a table of the rows shown with their selection.
    void assistiveTechnologyFollowsTheNodesNesting()
    {
        druvenke::installWindowAccessibility();
        Desktop desktop;
        FolderTree tree(nullptr, desktop.path());
        showAndWait(tree);
        QTreeWidgetItem* root = tree.topLevelItem(0);
        QTreeWidgetItem* b = childNamed(root, "B");
        b->setExpanded(true);
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&tree);
        QCOMPARE(view->role(), QAccessible::Tree);
        QCOMPARE(view->childCount(), 1);  // the desktop alone, no header
        QAccessibleInterface* top = view->child(0);
        QCOMPARE(top->text(QAccessible::Name), QString("Desktop"));
        QCOMPARE(top->parent(), view);
        QStringList nodes;
        for (int i = 0; i < top->childCount(); ++i) {
            QCOMPARE(top->child(i)->role(), QAccessible::TreeItem);
            QCOMPARE(top->child(i)->parent(), top);
            QCOMPARE(top->indexOfChild(top->child(i)), i);
            nodes.append(top->child(i)->text(QAccessible::Name));
        }
        QCOMPARE(nodes, QStringList({"Home", "Computer", "Trash", ".secret", "A", "B"}));

        const auto level = [view](QAccessibleInterface* node) {
            int depth = 0;
            for (; node && node != view; node = node->parent())
                ++depth;
            return node == view ? depth : -1;
        };
        QAccessibleInterface* bNode = top->child(5);
        QAccessibleInterface* b1 = bNode->child(0);
        QCOMPARE(b1->text(QAccessible::Name), QString("B1"));
        QCOMPARE(b1->parent(), bNode);
        QCOMPARE(level(top), 1);
        QCOMPARE(level(bNode), 2);
        QCOMPARE(level(b1), 3);

        struct States {
            QAccessibleInterface* node;
            bool expandable, expanded;
        };
        for (const States& c : {States{top, true, true}, States{bNode, true, true},
                                States{top->child(1), true, false},
                                States{top->child(4), false, false}, States{b1, false, false}}) {
            const QAccessible::State state = c.node->state();
            QCOMPARE(bool(state.expandable), c.expandable);
            QCOMPARE(bool(state.expanded), c.expanded);
            QCOMPARE(bool(state.collapsed), c.expandable && !c.expanded);
        }
        // A collapsed node holds no children for a screen reader; its toggle expands it.
        bNode->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(!b->isExpanded());
        QCOMPARE(bNode->childCount(), 0);
        QVERIFY(bNode->state().collapsed);
        b->setExpanded(true);
        QCOMPARE(bNode->childCount(), 1);

        // The table: rows in display order, B1 the eighth; the selection by row.
        QAccessibleTableInterface* table = view->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 8);
        QCOMPARE(table->columnCount(), 1);
        QCOMPARE(table->cellAt(7, 0), b1);
        QCOMPARE(b1->tableCellInterface()->rowIndex(), 7);
        QCOMPARE(b1->tableCellInterface()->table(), view);
        QCOMPARE(table->selectedRows(), QList<int>({0}));
        QVERIFY(table->selectRow(7));
        QCOMPARE(tree.currentItem(), b->child(0));
        QCOMPARE(table->selectedRows(), QList<int>({7}));
        QCOMPARE(table->selectedRowCount(), 1);
        QVERIFY(table->isRowSelected(7));
        QVERIFY(b1->state().selected);

        // A screen reader keeps the nodes it met while they live: a folder coming beside them
        // leaves them the same objects; a folder gone takes its node and the nodes below.
        QVERIFY(QDir(desktop.path()).mkdir("AA"));
        tree.refresh();
        QCOMPARE(top->child(6), bNode);
        QCOMPARE(bNode->text(QAccessible::Name), QString("B"));
        QCOMPARE(bNode->child(0), b1);
        QVERIFY(QDir(desktop.folder("B")).removeRecursively());
        tree.refresh();
        QCOMPARE(top->childCount(), 6);
        QVERIFY(top->isValid());
    }

    // Nodes without a path give ""; "/" keeps its separator.
    void selectedPathOfEveryKindOfNode()
    {
        Desktop desktop;
        FolderTree tree(nullptr, desktop.path());
        QTreeWidgetItem* root = tree.topLevelItem(0);
        tree.setCurrentItem(childNamed(root, "Trash"));
        QCOMPARE(tree.selectedPath(), QString());
        QTreeWidgetItem* computer = childNamed(root, "Computer");
        tree.setCurrentItem(computer);
        QCOMPARE(tree.selectedPath(), QString());
        QVERIFY(tree.selectPath("/"));
        QCOMPARE(tree.currentItem()->parent(), computer);
        QCOMPARE(tree.selectedPath(), QString("/"));
        QVERIFY(tree.selectPath(desktop.folder("B/B1")));
        QCOMPARE(tree.selectedPath(), desktop.folder("B/B1"));
        QVERIFY(tree.selectPath(QDir::homePath()));
        QCOMPARE(tree.currentItem(), childNamed(root, "Home"));
        QVERIFY(!tree.selectPath(desktop.folder("missing")));
    }

    // The desktop folder lies in the home folder: its folders are reached from the root, not
    // through Home.
    void selectsAFolderByItsShortestRoad()
    {
        TempFolder home;
        const QString homePath = QString::fromStdString(home.path());
        QVERIFY(QDir(homePath).mkpath("Desktop/A"));
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(homePath));
        FolderTree tree(nullptr, homePath + "/Desktop");
        const bool selected = tree.selectPath(homePath + "/Desktop/A");
        qputenv("HOME", savedHome);
        QVERIFY(selected);
        QCOMPARE(tree.currentItem()->parent(), tree.topLevelItem(0));
    }

    // When the tree announces: at once for every mouse or arrow-key step, for a collapse that
    // hides the selection, never for re-selecting the selected node.
    void announcesEverySelectionTheUserMakes()
    {
        Desktop desktop;
        FolderTree tree(nullptr, desktop.path());
        showAndWait(tree);
        QTreeWidgetItem* root = tree.topLevelItem(0);
        QSignalSpy changed(&tree, &FolderTree::changed);
        auto click = [&tree](QTreeWidgetItem* item) {
            QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier,
                              tree.visualItemRect(item).center());
        };

        click(root);
        QCOMPARE(changed.count(), 0);
        click(childNamed(root, "A"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(tree.selectedPath(), desktop.folder("A"));
        QTest::keyClick(&tree, Qt::Key_Down);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(tree.selectedPath(), desktop.folder("B"));
        QTest::keyClick(&tree, Qt::Key_Up);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(tree.selectedPath(), desktop.folder("A"));

        QVERIFY(tree.selectPath(desktop.folder("B/B1")));
        changed.clear();
        QTreeWidgetItem* b = childNamed(root, "B");
        tree.collapseItem(b);
        QCOMPARE(tree.currentItem(), b);
        QCOMPARE(changed.count(), 1);
    }

    void f5RefreshesAndAnnouncesTheSameNode()
    {
        Desktop desktop;
        FolderTree tree(nullptr, desktop.path());
        showAndWait(tree);
        QVERIFY(tree.selectPath(desktop.folder("A")));
        QVERIFY(QDir(desktop.path()).mkdir("C"));
        QSignalSpy changed(&tree, &FolderTree::changed);
        QTest::keyClick(&tree, Qt::Key_F5);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(tree.selectedPath(), desktop.folder("A"));
        QVERIFY(childNamed(tree.topLevelItem(0), "C"));
    }

    void aCreatedFolderRefreshesAfterTheDelay()
    {
        Desktop desktop;
        FolderTree tree(nullptr, desktop.path());
        tree.setRefreshDelays(60 * 1000, 100);  // the tree has no focus
        QVERIFY(tree.selectPath(desktop.folder("B/B1")));
        QSignalSpy changed(&tree, &FolderTree::changed);
        QVERIFY(QDir(desktop.path()).mkpath("B/B2"));
        QVERIFY(changed.wait(5000));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(tree.selectedPath(), desktop.folder("B/B1"));
        QTreeWidgetItem* b = childNamed(tree.topLevelItem(0), "B");
        QCOMPARE(b->childCount(), 2);
        QCOMPARE(b->child(1)->text(0), QString("B2"));
    }

    // The delays as they come: 400 ms while the tree has the focus, 2000 ms without. What
    // they wait for is the timer's interval, not the time the refresh takes to come, which a
    // busy machine stretches.
    void aCreatedFolderRefreshesAfterTheDefaultDelays_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("focused") << true << 400;
        QTest::newRow("unfocused") << false << 2000;
    }
    void aCreatedFolderRefreshesAfterTheDefaultDelays()
    {
        QFETCH(bool, focused);
        QFETCH(int, delayMs);
        Desktop desktop;
        FolderTree tree(nullptr, desktop.path());
        QWidget other;
        showAndWait(tree);
        if (focused) {
            tree.activateWindow();
            tree.setFocus();
            QTRY_VERIFY(tree.hasFocus());
        } else {
            showAndWait(other);
            other.activateWindow();
            QTRY_VERIFY(!tree.hasFocus());
        }
        const auto* delay = tree.findChild<QTimer*>(QStringLiteral("refreshDelay"));
        QVERIFY(delay != nullptr);
        QSignalSpy changed(&tree, &FolderTree::changed);
        QVERIFY(QDir(desktop.path()).mkdir("C"));
        // Only a hang fails here.
        QVERIFY(changed.wait(60 * 1000));
        QCOMPARE(delay->interval(), delayMs);
        QVERIFY(childNamed(tree.topLevelItem(0), "C") != nullptr);
    }

    // Only a refresh nobody asked for that keeps the node is announced as unasked.
    void tellsAnUnaskedRefreshOfTheSameNode()
    {
        Desktop desktop;
        FolderTree tree(nullptr, desktop.path());
        tree.setRefreshDelays(20, 20);
        showAndWait(tree);
        QVERIFY(tree.selectPath(desktop.folder("B/B1")));
        QList<bool> unasked;
        connect(&tree, &FolderTree::changed, &tree,
                [&] { unasked.append(tree.announcingUnaskedRefresh()); });
        QVERIFY(QDir(desktop.path()).mkdir("C"));  // a delayed refresh, same node
        QTRY_COMPARE(unasked, QList<bool>({true}));
        QTest::keyClick(&tree, Qt::Key_F5);  // asked for
        QCOMPARE(unasked, QList<bool>({true, false}));
        QVERIFY(tree.selectPath(desktop.folder("A")));  // the user's choice
        QCOMPARE(unasked, QList<bool>({true, false, false}));
        QVERIFY(QDir(desktop.folder("A")).removeRecursively());  // the node went
        QTRY_COMPARE(unasked.size(), 4);
        QCOMPARE(unasked.last(), false);
        QCOMPARE(tree.selectedPath(), desktop.path());
        QVERIFY(!tree.announcingUnaskedRefresh());
    }

    void aChangedFileDoesNotRefresh()
    {
        Desktop desktop;
        FolderTree tree(nullptr, desktop.path());
        tree.setRefreshDelays(10, 10);
        QSignalSpy changed(&tree, &FolderTree::changed);
        QFile file(desktop.folder("photo.jpg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        QVERIFY(!changed.wait(500));
    }

    void aVanishedFolderGivesWayToItsNearestAncestor()
    {
        Desktop desktop;
        FolderTree tree(nullptr, desktop.path());
        tree.setRefreshDelays(100, 100);
        QVERIFY(tree.selectPath(desktop.folder("B/B1")));
        QSignalSpy changed(&tree, &FolderTree::changed);
        QVERIFY(QDir(desktop.folder("B")).removeRecursively());
        QVERIFY(changed.wait(5000));
        QCOMPARE(tree.selectedPath(), desktop.path());
        QVERIFY(!childNamed(tree.topLevelItem(0), "B"));
        QVERIFY(childNamed(tree.topLevelItem(0), "A"));
    }
};

QTEST_MAIN(FolderTreeTest)
#include "folder_tree_test.moc"
