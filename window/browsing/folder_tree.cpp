/*
 * Shows a folder tree under a Desktop root that holds Home, Computer (with "/" and the user's
 * volumes), Trash and the desktop folder's subfolders. Each node keeps its kind, key, path text,
 * path bytes and a read flag in item roles. Children are listed on a node's first expansion, and
 * every read node whose path survives the text round trip is watched. A watched change that alters
 * shown subfolders starts delay_; a mount change calls refreshFor at once. refreshFor re-reads
 * read nodes in place, selects the nearest surviving node by key chain and emits changed once,
 * with its cause.
 */
#include "window/browsing/folder_tree.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStandardPaths>

#include "window/accessibility/item_view_accessible.h"
#include "window/browsing/folder_row_delegate.h"
#include "window/browsing/mount_watcher.h"
#include "window/browsing/subfolders.h"
#include "window/browsing/user_volumes.h"

namespace druvenke {
namespace {

// kReadRole marks a node whose children have been listed; kKeyRole identifies a node among its
// siblings; kBytesRole holds its path bytes.
enum Role { kPathRole = Qt::UserRole, kKindRole, kReadRole, kKeyRole, kBytesRole };

bool isUnder(const QByteArray& path, const QByteArray& folder)
{
    if (path == folder)
        return true;
    // Example: "/a/bc" is not under "/a/b", since the prefix tested is "/a/b/"; every absolute
    // path is under "/".
    return path.startsWith(folder.endsWith('/') ? folder : folder + '/');
}

QString pathOf(const QTreeWidgetItem* item)
{
    return item->data(0, kPathRole).toString();
}

QByteArray bytesOf(const QTreeWidgetItem* item)
{
    return item->data(0, kBytesRole).toByteArray();
}

bool isRead(const QTreeWidgetItem* item)
{
    return item->data(0, kReadRole).toBool();
}

QIcon themed(const char* name, const QIcon& fallback)
{
    return QIcon::fromTheme(QLatin1String(name), fallback);
}

}  // namespace

struct FolderTree::Entry {
    Kind kind;
    QString key;  // what identifies the node among its siblings across refreshes
    QString text;
    QString path;  // empty for nodes that stand for no folder
    bool hidden = false;
    bool expandable = false;
    QByteArray bytes = {};  // the path as the file system spells it, when text cannot say it
};

FolderTree::FolderTree(QWidget* parent, const QString& desktopFolder)
    : QTreeWidget(parent),
      desktopFolder_(desktopFolder.isEmpty() ? defaultDesktopFolder() : desktopFolder)
{
    setObjectName(QStringLiteral("Dir"));
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    setItemDelegate(new FolderRowDelegate(this));
    // Long names scroll sideways, as in a file manager, rather than being cut short.
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);

    // A child named "refreshDelay", so that its interval can be seen.
    delay_.setParent(this);
    delay_.setObjectName(QStringLiteral("refreshDelay"));
    delay_.setSingleShot(true);
    // A timed refresh announces FoldersChanged or NodeGone, never TreeRefreshAsked.
    connect(&delay_, &QTimer::timeout, this, [this] { refreshFor(false); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FolderTree::folderChanged);
    // Mount changes refresh at once, without the delay.
    connect(new MountWatcher(this), &MountWatcher::changed, this, [this] { refreshFor(false); });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        // Only the first expansion reads children; the refresh keeps them current after that.
        if (!isRead(item))
            readChildren(item);
    });
    connect(this, &QTreeWidget::itemCollapsed, this, &FolderTree::onCollapsed);

    Entry desktop{
        Kind::Desktop, QStringLiteral("#desktop"), QStringLiteral("Desktop"), desktopFolder_, false,
        true};
    QTreeWidgetItem* root = makeItem(desktop);
    addTopLevelItem(root);
    root->setExpanded(true);  // reads its children
    setCurrentItem(root);
    // The fill's own selection is nobody's pick: announcements start after it.
    connect(this, &QTreeWidget::currentItemChanged, this, &FolderTree::onCurrentChanged);
}

QString FolderTree::defaultDesktopFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Falls back to the home folder when there is no desktop location or it is not a folder.
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return QDir::cleanPath(desktop);
    return QDir::cleanPath(QDir::homePath());
}

QString FolderTree::selectedPath() const
{
    const QTreeWidgetItem* item = currentItem();
    return item ? pathOf(item) : QString();
}

QByteArray FolderTree::selectedFolder() const
{
    const QTreeWidgetItem* item = currentItem();
    // Empty with no current node, and for Computer and Trash, whose path is empty.
    return item ? bytesOf(item) : QByteArray();
}

void FolderTree::setRefreshDelays(int focusedMs, int unfocusedMs)
{
    focusedDelayMs_ = focusedMs;
    unfocusedDelayMs_ = unfocusedMs;
}

QTreeWidgetItem* FolderTree::makeItem(const Entry& entry)
{
    auto* item = new QTreeWidgetItem;
    item->setData(0, kKindRole, static_cast<int>(entry.kind));
    item->setData(0, kKeyRole, entry.key);
    item->setData(0, kPathRole, entry.path);
    // The entry's bytes when it has them, else the encoded path text; a node with no path gets
    // empty bytes.
    item->setData(0, kBytesRole,
                  entry.bytes.isEmpty() ? QFile::encodeName(entry.path) : entry.bytes);
    item->setData(0, kReadRole, false);
    decorate(item, entry);
    return item;
}

void FolderTree::decorate(QTreeWidgetItem* item, const Entry& entry)
{
    item->setText(0, entry.text);
    QIcon icon;
    switch (entry.kind) {
    case Kind::Desktop:
        icon = themed("user-desktop", icons_.icon(QFileIconProvider::Desktop));
        break;
    case Kind::Home:
        icon = themed("user-home", icons_.icon(QFileIconProvider::Folder));
        break;
    case Kind::Computer:
        icon = themed("computer", icons_.icon(QFileIconProvider::Computer));
        break;
    case Kind::Trash:
        icon = themed("user-trash", icons_.icon(QFileIconProvider::Trashcan));
        break;
    case Kind::Volume:
        icon = themed("drive-harddisk", icons_.icon(QFileIconProvider::Drive));
        break;
    case Kind::Folder:
        icon = themed("folder", icons_.icon(QFileIconProvider::Folder));
        break;
    }
    if (entry.hidden) {
        // Hidden folders, those whose name starts with '.', get the disabled pixmap and text
        // colour.
        item->setIcon(0, QIcon(icon.pixmap(iconSize(), QIcon::Disabled)));
        item->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
    } else {
        item->setIcon(0, icon);
    }
    // expandable decides the indicator only until the node is read; after that the policy
    // readChildren sets is left alone.
    if (!isRead(item))
        item->setChildIndicatorPolicy(entry.expandable ? QTreeWidgetItem::ShowIndicator
                                                       : QTreeWidgetItem::DontShowIndicator);
}

QList<FolderTree::Entry> FolderTree::folderEntries(const QByteArray& folder) const
{
    QList<Entry> entries;
    // Each subfolder's children are checked through hasSubfolders as the list is made, to decide
    // its indicator.
    for (const QByteArray& name : subfolderNames(folder)) {
        const QByteArray path = childPath(folder, name);
        // Keyed by the bytes: two names that differ only in bytes no text can say are two
        // nodes.
        entries.push_back({Kind::Folder, QString::fromLatin1(path), displayName(name),
                           QFile::decodeName(path), name.startsWith('.'), hasSubfolders(path),
                           path});
    }
    return entries;
}

QList<FolderTree::Entry> FolderTree::childEntries(const QTreeWidgetItem* item) const
{
    switch (static_cast<Kind>(item->data(0, kKindRole).toInt())) {
    case Kind::Desktop: {
        const QString home = QDir::cleanPath(QDir::homePath());
        QList<Entry> entries{
            {Kind::Home, QStringLiteral("#home"), QStringLiteral("Home"), home, false,
             hasSubfolders(QFile::encodeName(home))},
            {Kind::Computer, QStringLiteral("#computer"), QStringLiteral("Computer"), QString(),
             false, true},
            {Kind::Trash, QStringLiteral("#trash"), QStringLiteral("Trash"), QString(), false,
             false},
        };
        // The fixed nodes always come first, then the desktop's subfolders, so the order stays
        // stable across readings, as rereadChildren needs.
        return entries + folderEntries(QFile::encodeName(desktopFolder_));
    }
    case Kind::Computer: {
        // "/" always comes first, keyed by itself; each volume is keyed by its root path.
        QList<Entry> entries{{Kind::Volume, QStringLiteral("/"), QStringLiteral("/"),
                              QStringLiteral("/"), false, true}};
        for (const UserVolume& volume : userVolumes())
            entries.push_back({Kind::Volume, volume.rootPath, volume.name, volume.rootPath, false,
                               hasSubfolders(QFile::encodeName(volume.rootPath))});
        return entries;
    }
    case Kind::Trash:
        return {};
    case Kind::Home:
    case Kind::Volume:
    case Kind::Folder:
        break;
    }
    // Home, volumes and folders list their own path's subfolders.
    return folderEntries(bytesOf(item));
}

void FolderTree::readChildren(QTreeWidgetItem* item)
{
    item->setData(0, kReadRole, true);
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    QList<QTreeWidgetItem*> children;
    for (const Entry& entry : childEntries(item))
        children.push_back(makeItem(entry));
    item->addChildren(children);
    // Called after the flag is set, so this node is now watched too.
    watchKnownFolders();
}

// Keeps the nodes that still exist, with what is known below them; children stay in the
// same order from one reading to the next, so new ones go in where they belong.
void FolderTree::rereadChildren(QTreeWidgetItem* item)
{
    const QList<Entry> entries = childEntries(item);
    QSet<QString> keys;
    for (const Entry& entry : entries)
        keys.insert(entry.key);
    // Walked backwards so that taking a child does not shift the indexes still to visit; delete
    // frees the whole subtree.
    for (int i = item->childCount() - 1; i >= 0; --i) {
        if (!keys.contains(item->child(i)->data(0, kKeyRole).toString()))
            delete item->takeChild(i);
    }
    // The survivors already stand in the entries' order, so a mismatch at i means a new entry.
    // Example: children [a, c] and entries [a, b, c]: a matches, b goes in before c, then c
    // matches.
    for (int i = 0; i < entries.size(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        if (child && child->data(0, kKeyRole).toString() == entries[i].key)
            decorate(child, entries[i]);
        else
            item->insertChild(i, makeItem(entries[i]));
    }
}

void FolderTree::rereadKnown(QTreeWidgetItem* item)
{
    // Unread subtrees are skipped: they are read fresh when expanded.
    if (!isRead(item))
        return;
    rereadChildren(item);
    for (int i = 0; i < item->childCount(); ++i)
        rereadKnown(item->child(i));
}

void FolderTree::watchKnownFolders()
{
    QSet<QString> known;
    // An iterative walk from the root through read nodes only; unread nodes are neither watched
    // nor descended into.
    QList<QTreeWidgetItem*> pending{topLevelItem(0)};
    while (!pending.isEmpty()) {
        QTreeWidgetItem* item = pending.takeLast();
        if (!isRead(item))
            continue;
        // The watcher takes text: a folder whose name text cannot say is left to F5.
        if (!pathOf(item).isEmpty() && QFile::encodeName(pathOf(item)) == bytesOf(item))
            known.insert(pathOf(item));
        for (int i = 0; i < item->childCount(); ++i)
            pending.push_back(item->child(i));
    }
    QStringList gone;
    for (const QString& folder : watcher_.directories()) {
        // Folders already watched are taken out of known, leaving only the new ones to add;
        // watched folders no longer known are removed.
        if (!known.remove(folder))
            gone.push_back(folder);
    }
    if (!gone.isEmpty())
        watcher_.removePaths(gone);
    if (!known.isEmpty())
        watcher_.addPaths(QStringList(known.begin(), known.end()));
}

// Changes to files restart nothing: only subfolders created, removed or renamed count.
bool FolderTree::subfoldersDiffer(const QString& folder) const
{
    QSet<QByteArray> now;
    const QByteArray bytes = QFile::encodeName(folder);
    for (const QByteArray& name : subfolderNames(bytes))
        now.insert(childPath(bytes, name));
    QList<const QTreeWidgetItem*> pending{topLevelItem(0)};
    while (!pending.isEmpty()) {
        const QTreeWidgetItem* item = pending.takeLast();
        if (!isRead(item))
            continue;
        // One folder may show under several nodes, as Home and "/" both lead to it; a difference
        // under any of them counts.
        if (pathOf(item) == folder) {
            QSet<QByteArray> shown;
            for (int i = 0; i < item->childCount(); ++i) {
                const auto kind = static_cast<Kind>(item->child(i)->data(0, kKindRole).toInt());
                if (kind == Kind::Folder)
                    shown.insert(bytesOf(item->child(i)));
            }
            if (shown != now)
                return true;
        }
        for (int i = 0; i < item->childCount(); ++i)
            pending.push_back(item->child(i));
    }
    return false;
}

void FolderTree::folderChanged(const QString& folder)
{
    if (subfoldersDiffer(folder))
        delay_.start(hasFocus() ? focusedDelayMs_ : unfocusedDelayMs_);
}

void FolderTree::refresh()
{
    refreshFor(true);
}

void FolderTree::refreshFor(bool asked)
{
    delay_.stop();
    // The current node's key chain is taken before re-reading, since the node itself may be
    // deleted.
    const QStringList chain = keyChain(currentItem());
    QTreeWidgetItem* node = nullptr;
    {
        // Nodes going take the selection along on its way to the node kept: the refresh
        // announces only where it ends, once. The nodes above the selection have been read,
        // so nothing here waits for itemExpanded.
        const QSignalBlocker quiet(this);
        rereadKnown(topLevelItem(0));
        watchKnownFolders();
        node = nearestNode(chain);
        setCurrentItem(node);
        scrollToItem(node);
    }
    if (asked)
        announce(FollowCause::TreeRefreshAsked);
    else
        announce(keyChain(node) == chain ? FollowCause::FoldersChanged : FollowCause::NodeGone);
}

void FolderTree::announce(FollowCause cause)
{
    // announcing_ holds the cause during the emit and goes back to its previous value afterwards,
    // so connected slots can see why.
    const QScopedValueRollback<std::optional<FollowCause>> announcing(announcing_, cause);
    emit changed(cause);
}

QStringList FolderTree::keyChain(const QTreeWidgetItem* item) const
{
    QStringList chain;
    // Root first: the root's key, then each level down.
    for (; item; item = item->parent())
        chain.prepend(item->data(0, kKeyRole).toString());
    return chain;
}

QTreeWidgetItem* FolderTree::childWithKey(QTreeWidgetItem* parent, const QString& key)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->data(0, kKeyRole).toString() == key)
            return parent->child(i);
    }
    return nullptr;
}

QTreeWidgetItem* FolderTree::nearestNode(const QStringList& chain)
{
    // chain[0] is the root's own key, so the walk starts at index 1. It stops at the first key no
    // child has, leaving the deepest node that survives.
    QTreeWidgetItem* node = topLevelItem(0);
    for (int i = 1; i < chain.size(); ++i) {
        QTreeWidgetItem* child = childWithKey(node, chain[i]);
        if (!child)
            break;
        node = child;
    }
    return node;
}

// The child whose folder is the deepest one above or at target: Home and the desktop's own
// folders may both lead there, and so may "/" and a volume.
QTreeWidgetItem* FolderTree::closestChildAbove(QTreeWidgetItem* parent, const QByteArray& target)
{
    QTreeWidgetItem* closest = nullptr;
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* child = parent->child(i);
        const QByteArray path = bytesOf(child);
        // Nodes with no path are skipped, and the longest path wins. For "/media/u/card/dcim", a
        // volume "/media/u/card" beats "/"; on a tie, the first child is kept.
        if (!path.isEmpty() && isUnder(target, path) &&
            (!closest || path.size() > bytesOf(closest).size()))
            closest = child;
    }
    return closest;
}

bool FolderTree::selectPath(const QString& folder)
{
    return selectFolder(QFile::encodeName(folder));
}

bool FolderTree::selectFolder(const QByteArray& folder)
{
    // Latin-1 keeps every byte as it is; cleaning looks at "/" and "." alone.
    const QByteArray target = QDir::cleanPath(QString::fromLatin1(folder)).toLatin1();
    QTreeWidgetItem* root = topLevelItem(0);
    QTreeWidgetItem* node = nullptr;
    // The desktop folder and everything below it are reached from the root, before Home or
    // Computer.
    if (isUnder(target, bytesOf(root))) {
        node = root;
    } else if (QTreeWidgetItem* home = childWithKey(root, QStringLiteral("#home"));
               home && isUnder(target, bytesOf(home))) {
        node = home;
    } else if (QTreeWidgetItem* computer = childWithKey(root, QStringLiteral("#computer"))) {
        // Expanded so that its volumes are read before they are searched.
        computer->setExpanded(true);
        node = closestChildAbove(computer, target);
    }
    // Each step expands the node, reading its children, then goes down to the closest one. The
    // walk fails when no child holds the target, leaving the nodes opened on the way expanded.
    while (node && bytesOf(node) != target) {
        node->setExpanded(true);
        node = closestChildAbove(node, target);
    }
    if (!node)
        return false;
    // When the node differs from the current one, onCurrentChanged announces NodePicked.
    setCurrentItem(node);
    scrollToItem(node);
    return true;
}

void FolderTree::onCurrentChanged(QTreeWidgetItem* current)
{
    // A null current node is not announced.
    if (current)
        announce(FollowCause::NodePicked);
}

void FolderTree::onCollapsed(QTreeWidgetItem* item)
{
    // Walks up from the current node; when the collapsed node is one of its ancestors, the
    // selection moves to it rather than staying on a hidden node.
    for (const QTreeWidgetItem* up = currentItem(); up; up = up->parent()) {
        if (up->parent() == item) {
            setCurrentItem(item);
            return;
        }
    }
}

// QTreeView's own versions only add accessibility events that count a header row, which
// assistive technology does not see here; the rows are announced by their place instead.
void FolderTree::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Calls QAbstractItemView's version directly, passing over QTreeView's.
    QAbstractItemView::currentChanged(current, previous);
    announceCurrentRow(this, current);
}

void FolderTree::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
    announceSelection(this, selected, deselected);
}

void FolderTree::keyPressEvent(QKeyEvent* event)
{
    // F5 alone refreshes the tree at once and announces TreeRefreshAsked; other keys go to
    // QTreeWidget.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        refresh();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

}  // namespace druvenke
