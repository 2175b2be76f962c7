#include "window/browsing/file_list.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScrollBar>

#include "conversion/conversion_error.h"
#include "conversion/photo_listing.h"
#include "window/browsing/file_row_delegate.h"

namespace druvenke {
namespace {

constexpr std::size_t kQuietRows = 100;
constexpr int kFileNameRole = Qt::UserRole;  // reading more rows than this shows the busy cursor

// Shows the busy cursor while it lives.
class BusyCursor {
public:
    explicit BusyCursor(bool busy) : busy_(busy)
    {
        if (busy_)
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    }
    ~BusyCursor()
    {
        if (busy_)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool busy_;
};

// Throws the I/O error of a folder that does not exist or cannot be entered.
void requireEnterable(const QByteArray& folder)
{
    struct stat st {};
    if (::stat(folder.constData(), &st) != 0)
        throw ConversionError(ioErrorText(errno));
    if (!S_ISDIR(st.st_mode))
        throw ConversionError(ioErrorText(ENOTDIR));
    if (::access(folder.constData(), X_OK) != 0)
        throw ConversionError(ioErrorText(errno));
}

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
}

void FileList::ShowFolder(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString folder = QDir::cleanPath(path);
    requireEnterable(QFile::encodeName(folder));
    if (folder == listFolder_)
        return;
    const std::vector<std::string> names = listPhotos(QFile::encodeName(folder).toStdString());
    listFolder_ = folder;
    reread(names);
}

std::string FileList::fileName(int row) const
{
    const QListWidgetItem* entry = item(row);
    if (!entry)
        return {};
    const QVariant bytes = entry->data(kFileNameRole);
    return (bytes.isValid() ? bytes.toByteArray() : QFile::encodeName(entry->text())).toStdString();
}

void FileList::reread(const std::vector<std::string>& names)
{
    const BusyCursor busy(names.size() > kQuietRows);
    clear();
    QStringList rows;
    rows.reserve(static_cast<qsizetype>(names.size()));
    for (const std::string& name : names)
        rows.push_back(QFile::decodeName(QByteArray::fromStdString(name)));
    addItems(rows);
    // Only names whose bytes the text cannot give back keep them beside the text.
    for (std::size_t row = 0; row < names.size(); ++row) {
        const QByteArray bytes = QByteArray::fromStdString(names[row]);
        if (QFile::encodeName(rows[static_cast<qsizetype>(row)]) != bytes)
            item(static_cast<int>(row))->setData(kFileNameRole, bytes);
    }
    typed_.clear();
    announce();
}

void FileList::announce()
{
    announcedRow_ = currentRow();
    emit changed();
}

void FileList::onSelectionChanged()
{
    if (currentRow() != announcedRow_)
        announce();
}

void FileList::keyboardSearch(const QString& search)
{
    if (search.isEmpty())
        return;
    if (!sinceTyped_.isValid() || sinceTyped_.elapsed() >= typeAheadPauseMs_)
        typed_.clear();
    sinceTyped_.start();
    typed_ += search;
    for (int row = 0; row < count(); ++row) {
        if (item(row)->text().startsWith(typed_, Qt::CaseInsensitive)) {
            // The found row alone is selected, whatever modifier a capital letter needed.
            selectionModel()->setCurrentIndex(model()->index(row, 0),
                                              QItemSelectionModel::ClearAndSelect);
            scrollToItem(item(row));
            return;
        }
    }
}

void FileList::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    emit mouseReleased();
}

void FileList::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    fitColumnWidth();
}

// One column as wide as the list; more rows than fit its height go on in columns to the right.
void FileList::fitColumnWidth()
{
    const QSize cell(viewport()->width(), FileRowDelegate::kRowHeight);
    if (gridSize() != cell)
        setGridSize(cell);
}

}  // namespace druvenke
