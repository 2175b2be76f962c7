/*
 * Lists one folder's photos as rows and keeps them in step with the file system. showFolder and
 * refresh both read names through listPhotos and pass them to reread. reread rebuilds the rows,
 * keeps raw bytes beside a row only where its text would not give them back, then restores or
 * resets selection and scroll, and ends in announce. The watcher's directoryChanged restarts the
 * single-shot delay_, whose timeout emits folderChanged; the owner then calls refresh or
 * deferFolderChange. While reread rebuilds, restoring_ keeps onSelectionChanged quiet, so
 * changed() comes once, from announce.
 */
#include "window/browsing/file_list.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include "conversion/files/path_forms.h"
#include "conversion/photos/photo_listing.h"
#include "window/browsing/enterable_folder.h"
#include "window/browsing/file_row_delegate.h"

namespace druvenke {
namespace {

// Holds a row's raw name bytes. It is set only on rows whose text does not encode back to those
// bytes, so fileName falls back to encoding the text when the role is absent.
constexpr int kFileNameRole = Qt::UserRole;

// Shows the busy cursor while it lives: from before a folder is read, since how long the
// reading takes is known only once it is done.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

FileList::FileList(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("ListF"));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setIconSize(QSize(16, 16));
    setItemDelegate(new FileRowDelegate(&icons_, this));
    fitColumnWidth();
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FileList::onSelectionChanged);
    delay_.setSingleShot(true);
    connect(&delay_, &QTimer::timeout, this, &FileList::folderChanged);
    // Each change restarts the single-shot delay, so a burst of changes gives one folderChanged,
    // after the last of them. The focus at the time of the change picks the delay.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this,
            [this] { delay_.start(hasFocus() ? focusedDelayMs_ : unfocusedDelayMs_); });
}

void FileList::showFolder(const QByteArray& path)
{
    if (path.isEmpty())
        return;
    // Latin-1 keeps every byte as it is; cleaning looks at "/" and "." alone.
    const QByteArray folder = QDir::cleanPath(QString::fromLatin1(path)).toLatin1();
    requireEnterableFolder(folder);
    if (folder == listFolder_)
        return;
    const BusyCursor busy;
    const std::vector<std::string> names = listPhotos(folder.toStdString());
    // listFolder_ is set only once listPhotos has returned, so a throw from it or from
    // requireEnterableFolder leaves the previous folder shown and watched.
    listFolder_ = folder;
    watchListFolder();
    reread(names);
}

void FileList::refresh()
{
    // Stopping the delay drops a folderChanged still pending, since this reading covers it.
    delay_.stop();
    if (listFolder_.isEmpty())
        return;
    const BusyCursor busy;
    const std::vector<std::string> names = listPhotos(listFolder_.toStdString());
    // An unchanged listing returns before anything is touched, so selection and scroll stay as
    // they are and no changed() comes.
    if (names == rowNames())
        return;
    // Kept by name, not row: a photo added above the current one shifts its row, but restore finds
    // it again by its name.
    Kept kept;
    for (const QModelIndex& row : selectionModel()->selectedRows())
        kept.selected.insert(QByteArray::fromStdString(fileName(row.row())));
    // With no current row, fileName(-1) gives an empty name.
    kept.current = QByteArray::fromStdString(fileName(currentRow()));
    kept.scrolled = horizontalScrollBar()->value();
    reread(names, &kept);
}

void FileList::setRefreshDelays(int focusedMs, int unfocusedMs)
{
    focusedDelayMs_ = focusedMs;
    unfocusedDelayMs_ = unfocusedMs;
}

// The watcher takes text: a folder whose name text cannot say is left to F5, as in the tree.
void FileList::watchListFolder()
{
    // Drops a folderChanged due for the previous folder; then every watched path is removed, so
    // only the new list folder is watched.
    delay_.stop();
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    const QString folder = QFile::decodeName(listFolder_);
    // The folder is watched only when decoding its bytes to text and encoding them again gives the
    // same bytes.
    if (QFile::encodeName(folder) == listFolder_)
        watcher_.addPath(folder);
}

void FileList::deferFolderChange()
{
    // Always the unfocused delay, whatever the focus. A new directoryChanged restarts it, and
    // refresh or showFolder stop it.
    delay_.start(unfocusedDelayMs_);
}

// Names in row order, which refresh compares with a fresh listing: they are equal only when both
// the names and their order match.
std::vector<std::string> FileList::rowNames() const
{
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count()));
    for (int row = 0; row < count(); ++row)
        names.push_back(fileName(row));
    return names;
}

// Stops at the first row whose path stat cannot find, and rereads without Kept, so the selection
// and scroll start over. When every row's file is there, nothing is emitted.
void FileList::rereadIfRowsWent()
{
    const std::string folder = listFolder_.toStdString();
    for (int row = 0; row < count(); ++row) {
        struct stat st {};
        if (::stat(joinPath(folder, fileName(row)).c_str(), &st) != 0) {
            const BusyCursor busy;
            reread(listPhotos(folder));
            return;
        }
    }
}

void FileList::selectFiles(const QList<QByteArray>& names)
{
    QItemSelection selection;
    int first = -1;
    for (int row = 0; row < count(); ++row) {
        if (names.contains(QByteArray::fromStdString(fileName(row)))) {
            selection.select(model()->index(row, 0), model()->index(row, 0));
            // first keeps the lowest matching row, since rows are walked from 0 up.
            first = first < 0 ? row : first;
        }
    }
    if (first < 0)
        return;
    // NoUpdate moves the focus without touching the selection; ClearAndSelect then replaces the
    // whole selection with the matched rows.
    selectionModel()->setCurrentIndex(model()->index(first, 0), QItemSelectionModel::NoUpdate);
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    scrollToItem(item(first));
}

std::string FileList::fileName(int row) const
{
    // A row out of range gives an empty string.
    const QListWidgetItem* entry = item(row);
    if (!entry)
        return {};
    const QVariant bytes = entry->data(kFileNameRole);
    return (bytes.isValid() ? bytes.toByteArray() : QFile::encodeName(entry->text())).toStdString();
}

void FileList::reread(const std::vector<std::string>& names, const Kept* kept)
{
    // Set before clear(), since both clearing and restoring change the selection, and
    // onSelectionChanged must not announce halfway through.
    restoring_ = kept != nullptr;
    clear();
    QStringList rows;
    rows.reserve(static_cast<qsizetype>(names.size()));
    for (const std::string& name : names)
        rows.push_back(QFile::decodeName(QByteArray::fromStdString(name)));
    addItems(rows);
    // Only names whose bytes the text cannot give back keep them beside the text.
    for (std::size_t row = 0; row < names.size(); ++row) {
        const QByteArray bytes = QByteArray::fromStdString(names[row]);
        // Example: a name whose bytes are no valid text in the locale's encoding decodes to text
        // that encodes to other bytes, so the original bytes are stored for fileName.
        if (QFile::encodeName(rows[static_cast<qsizetype>(row)]) != bytes)
            item(static_cast<int>(row))->setData(kFileNameRole, bytes);
    }
    if (kept) {
        restore(*kept);
    } else {
        // A new folder starts at its first row, not where the previous one was scrolled to.
        horizontalScrollBar()->setValue(0);
    }
    restoring_ = false;
    // The type-ahead prefix of the previous rows is dropped, so the next key starts a fresh
    // search.
    typed_.clear();
    // Always announced at the end, even when no row is current.
    announce();
}

void FileList::restore(const Kept& kept)
{
    QItemSelection selection;
    // Kept names that are no longer among the rows are passed over. Select adds to an empty
    // selection, since clear() emptied it.
    for (int row = 0; row < count(); ++row) {
        const QByteArray name = QByteArray::fromStdString(fileName(row));
        if (kept.selected.contains(name))
            selection.select(model()->index(row, 0), model()->index(row, 0));
        if (name == kept.current)
            selectionModel()->setCurrentIndex(model()->index(row, 0),
                                              QItemSelectionModel::NoUpdate);
    }
    selectionModel()->select(selection, QItemSelectionModel::Select);
    // With fewer columns than before, the scroll bar clamps the value to its range.
    horizontalScrollBar()->setValue(kept.scrolled);
}

void FileList::announce()
{
    // Records the focused row as of this changed(), for onSelectionChanged to compare against.
    announcedRow_ = currentRow();
    emit changed();
}

void FileList::onSelectionChanged()
{
    // Example: a Ctrl+Click on focused row 3 toggles its selection, but currentRow stays 3, equal
    // to announcedRow_, so nothing is emitted.
    if (!restoring_ && currentRow() != announcedRow_)
        announce();
}

void FileList::keyboardSearch(const QString& search)
{
    if (search.isEmpty())
        return;
    // The first key, or one after a pause of typeAheadPauseMs_ or more, starts a new prefix. With
    // 500 ms, "d" then "s" 200 ms later searches "ds"; "s" 600 ms later searches "s".
    if (!sinceTyped_.isValid() || sinceTyped_.elapsed() >= typeAheadPauseMs_)
        typed_.clear();
    sinceTyped_.start();
    typed_ += search;
    for (int row = 0; row < count(); ++row) {
        // Rows are matched on their shown text, ignoring case, first match from the top. With no
        // match, selection and focus stay put while typed_ keeps growing.
        if (item(row)->text().startsWith(typed_, Qt::CaseInsensitive)) {
            // The found row alone is selected, whatever modifier a capital letter needed.
            selectionModel()->setCurrentIndex(model()->index(row, 0),
                                              QItemSelectionModel::ClearAndSelect);
            scrollToItem(item(row));
            return;
        }
    }
}

void FileList::keyPressEvent(QKeyEvent* event)
{
    // F5 alone only asks, through refreshAsked, and the owner reads. Other keys, Shift+F5 among
    // them, go to QListWidget.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        emit refreshAsked();
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void FileList::mouseReleaseEvent(QMouseEvent* event)
{
    // The base handles the release first, so the selection has settled when mouseReleased is
    // emitted.
    QListWidget::mouseReleaseEvent(event);
    emit mouseReleased();
}

void FileList::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    fitColumnWidth();
}

void FileList::paintEvent(QPaintEvent* event)
{
    QListWidget::paintEvent(event);
    // The outline is drawn only with the focus and no current index, as in an empty folder.
    if (!hasFocus() || currentIndex().isValid())
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 0));
    // A pen of width 0 is one pixel wide; shrinking by one keeps the right and bottom edges inside
    // the viewport.
    painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
}

// One column as wide as the list; more rows than fit its height go on in columns to the right.
void FileList::fitColumnWidth()
{
    // Example: a viewport 300 pixels wide and 180 high gives cells of 300 x 18, so ten rows fill
    // the first column and row 11 starts the next.
    const QSize cell(viewport()->width(), FileRowDelegate::kRowHeight);
    // Set only on a change, since each setGridSize lays the rows out again.
    if (gridSize() != cell)
        setGridSize(cell);
}

}  // namespace druvenke
