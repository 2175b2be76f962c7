// The folder tree "Dir": the desktop's namespace as a tree of folders. The root is the desktop
// folder; under it Home, "Computer" (no path) holding "/" and the mounted volumes, "Trash" (no
// path) and the desktop's own folders. A node's children are read the first time it expands.
//
// changed(cause) is the tree's selection announcement, with what caused it: NodePicked at once
// when the user or selectFolder moves to another node, or a collapsed node held the selection
// (the collapsed node becomes selected); once after every refresh, even when the same node is
// selected again: TreeRefreshAsked for refresh() (F5), else FoldersChanged when the same node
// is selected again and NodeGone when its nearest remaining ancestor is. Never for the fill's
// first selection or for re-selecting the selected node.
//
// A refresh re-reads the nodes whose children are known and reselects the remembered node or
// its nearest remaining ancestor. It follows F5, folders created, removed or renamed in a known
// folder (after a delay restarted by each change: 400 ms with focus, 2000 ms without) and,
// at once, mounts and unmounts.
#pragma once

#include <optional>

#include <QFileIconProvider>
#include <QFileSystemWatcher>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>

#include "window/browsing/list_follow.h"

namespace druvenke {

class FolderTree : public QTreeWidget {
    Q_OBJECT
public:
    // desktopFolder is the root's folder; an empty one means the user's desktop folder.
    explicit FolderTree(QWidget* parent = nullptr, const QString& desktopFolder = QString());

    // The XDG desktop folder when it exists, else the home folder.
    static QString defaultDesktopFolder();

    // The selected node's folder path as text: "" for nodes without one; "/" and other mount
    // points keep their trailing separator only when it is the whole path. A folder whose
    // name is no valid text shows replacement characters here.
    QString selectedPath() const;
    // The same path as the file system's bytes, which open the folder in every case.
    QByteArray selectedFolder() const;

    // Selects the node of folder, the file system's bytes, expanding the nodes above it, as a
    // user would (announced when it is another node). Returns false when no node leads there.
    bool selectFolder(const QByteArray& folder);
    // The same for a folder given as text.
    bool selectPath(const QString& folder);

    // Refresh delays in milliseconds while the tree has the focus and while it does not.
    void setRefreshDelays(int focusedMs, int unfocusedMs);

    // True while changed() is emitted with FoldersChanged, for code that asks while it is told
    // rather than taking the signal's cause.
    bool announcingUnaskedRefresh() const { return announcing_ == FollowCause::FoldersChanged; }

public slots:
    // The refresh F5 asks for.
    void refresh();

signals:
    void changed(druvenke::FollowCause cause);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    enum class Kind { Desktop, Home, Computer, Trash, Volume, Folder };
    struct Entry;

    QTreeWidgetItem* makeItem(const Entry& entry);
    void decorate(QTreeWidgetItem* item, const Entry& entry);
    QList<Entry> childEntries(const QTreeWidgetItem* item) const;
    QList<Entry> folderEntries(const QByteArray& folder) const;
    void readChildren(QTreeWidgetItem* item);
    void rereadChildren(QTreeWidgetItem* item);
    void rereadKnown(QTreeWidgetItem* item);
    void watchKnownFolders();
    void folderChanged(const QString& folder);
    void refreshFor(bool asked);
    void announce(FollowCause cause);
    bool subfoldersDiffer(const QString& folder) const;
    void onCurrentChanged(QTreeWidgetItem* current);
    void onCollapsed(QTreeWidgetItem* item);
    QStringList keyChain(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* nearestNode(const QStringList& chain);
    QTreeWidgetItem* childWithKey(QTreeWidgetItem* parent, const QString& key);
    QTreeWidgetItem* closestChildAbove(QTreeWidgetItem* parent, const QByteArray& target);

    QString desktopFolder_;
    QFileIconProvider icons_;
    QFileSystemWatcher watcher_;
    QTimer delay_;
    QSet<QString> changedFolders_;
    int focusedDelayMs_ = 400;
    int unfocusedDelayMs_ = 2000;
    // The cause being announced, while changed() is emitted.
    std::optional<FollowCause> announcing_;
};

}  // namespace druvenke
