/*
 * Drives the preview tooltip from the list's events. eventFilter routes the viewport's tooltip,
 * move, leave, click and wheel events and the list's keys. Pointer moves and key-driven focus
 * changes go to prepareRow, which only asks the worker; the ToolTip event and the preview keys go
 * to showRow, which shows a cached result or marks it awaited. The worker's made signal fills
 * cache_ and shows the result when it is still awaited. cache_ is cleared through
 * dropCacheOnFolderChange whenever the list folder differs from cachedFolder_, and busy_ is asked
 * before every showing.
 */
#include "window/browsing/file_preview.h"

#include <sys/stat.h>

#include <QEvent>
#include <QFile>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QtMath>

#include "window/browsing/file_list.h"
#include "window/browsing/file_row_delegate.h"
#include "window/browsing/preview_tooltip.h"

namespace druvenke {
namespace {

// The pointer's own area, which the tooltip must leave uncovered: about a cursor's size.
constexpr QSize kPointerSize(1, 16);

bool isPreviewKey(const QKeyEvent& key)
{
    // Only Shift, Ctrl and Alt are compared; other modifier bits such as Meta or keypad are masked
    // away.
    const Qt::KeyboardModifiers modifiers =
        key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    return (key.key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
           (key.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

qsizetype costOf(const PreviewResult& result)
{
    // A cost in bytes against the 32 MB limit: the picture's bytes plus two per error character,
    // at least 1. A 256 x 192 picture at 4 bytes a pixel costs 196608, so about 170 of them fit.
    return qMax<qsizetype>(1, result.picture.sizeInBytes() + result.error.size() * 2);
}

}  // namespace

QString previewCaption(const QString& name, QSize photoSize, qint64 bytes)
{
    // The C locale and SI units with one decimal: 3200000 bytes gives "3.2 MB", always with a
    // point.
    const QString size = QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
    const QString dash = QStringLiteral(" \u2014 ");
    if (photoSize.isEmpty())
        return name + dash + size;
    return name + dash +
           QStringLiteral("%1 x %2, ").arg(photoSize.width()).arg(photoSize.height()) + size;
}

// The tooltip is a child of the list, so Qt deletes it with the list.
FilePreview::FilePreview(FileList& list, std::function<bool()> busy)
    : QObject(&list), list_(list), viewport_(list.viewport()), busy_(std::move(busy)),
      tooltip_(new PreviewTooltip(&list))
{
    list_.installEventFilter(this);
    viewport_->installEventFilter(this);
    // So that the pointer's moves without a button reach the filter, which keeps them from
    // the list as before: it would mark the hovered row otherwise.
    viewport_->setMouseTracking(true);
    connect(&worker_, &PreviewWorker::made, this, &FilePreview::made);
    // changed() comes on every re-read; the cache is cleared only when the folder itself differs.
    connect(&list_, &FileList::changed, this, &FilePreview::dropCacheOnFolderChange);
}

FilePreview::~FilePreview() = default;

void FilePreview::hide()
{
    // Drops the neighbours' idle work and the awaited preview. requested_ stays, so asking again
    // for a preview still being made sends nothing twice.
    worker_.dropIdleWork();
    awaited_.reset();
    // With -1, the next move onto any row prepares that row again.
    pointedRow_ = -1;
    tooltip_->hide();
}

bool FilePreview::eventFilter(QObject* watched, QEvent* event)
{
    // Compared, not asked for: events still come while the list is being destroyed.
    if (watched == viewport_)
        return viewportEvent(event);
    if (watched != &list_)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        // true only for a preview key that shows something; such a key never reaches the list.
        return listKeyPress(static_cast<QKeyEvent*>(event));
    case QEvent::FocusOut:
    case QEvent::Hide:
        hide();
        break;
    default:
        break;
    }
    return false;
}

bool FilePreview::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int row = list_.indexAt(help->pos()).row();
        // row is -1 when the pointer is off the rows.
        if (row < 0 || busy_())
            hide();
        else
            showRow(row, QRect(help->globalPos(), kPointerSize));
        // Consumed in every case, so Qt shows no tooltip of its own.
        return true;
    }
    case QEvent::MouseMove: {
        const auto* move = static_cast<QMouseEvent*>(event);
        // Moves with a button held, as in a drag selection, go on to the list.
        if (move->buttons() != Qt::NoButton)
            break;
        // Qt gives tooltips to the active window only, so none is due in another.
        if (!list_.isActiveWindow())
            return true;
        const int row = list_.indexAt(move->position().toPoint()).row();
        // Asks only when the pointer enters another row; moves within one row ask nothing.
        if (row != pointedRow_) {
            pointedRow_ = row;
            prepareRow(row);
        }
        return true;
    }
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        // Hidden but not consumed: the click, wheel or leave still reaches the list.
        hide();
        break;
    default:
        break;
    }
    return false;
}

bool FilePreview::listKeyPress(QKeyEvent* event)
{
    if (!isPreviewKey(*event)) {
        hide();
        // Once the list has moved the focus with this key, the new row's preview is started,
        // so that Shift+F10 shows it at once.
        QMetaObject::invokeMethod(
            this,
            [this, before = list_.currentRow()] {
                if (list_.currentRow() != before)
                    prepareRow(list_.currentRow());
            },
            Qt::QueuedConnection);
        return false;
    }
    const int row = list_.currentRow();
    // Not consumed: the list handles the key itself.
    if (row < 0 || busy_())
        return false;
    // Below the row's name, as the pointer resting on it would show it.
    QRect rowArea = list_.visualItemRect(list_.item(row));
    // The area starts right of the icon column, so the tooltip lines up with the name.
    rowArea.setLeft(rowArea.left() + FileRowDelegate::kIconColumn);
    showRow(row, QRect(viewport_->mapToGlobal(rowArea.topLeft()), rowArea.size()));
    return true;
}

void FilePreview::prepareRow(int row)
{
    if (row < 0 || busy_())
        return;
    // Clears the previous folder's results before the cache is asked.
    dropCacheOnFolderChange();
    const PreviewKey key = keyOf(row);
    if (!cache_.contains(key))
        request(key);
}

PreviewKey FilePreview::keyOf(int row) const
{
    PreviewKey key;
    key.path = folderPrefix() + QByteArray::fromStdString(list_.fileName(row));
    // The box in device pixels, rounded up: 384 at a ratio of 1.5, 320 at 1.25.
    key.box = qCeil(kBox * list_.devicePixelRatioF());
    struct stat st {};
    // When stat fails, bytes and modified keep PreviewKey's own values. modified is in
    // nanoseconds, so a file rewritten within the same second still gets a new key.
    if (::stat(key.path.constData(), &st) == 0) {
        key.bytes = st.st_size;
        key.modified = qint64{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    }
    return key;
}

void FilePreview::request(const PreviewKey& key)
{
    // Only the latest request is remembered: A then A sends once, but A, B, A sends three times.
    if (requested_ && *requested_ == key)
        return;
    requested_ = key;
    worker_.request(key);
}

void FilePreview::showRow(int row, const QRect& around)
{
    dropCacheOnFolderChange();
    const PreviewKey key = keyOf(row);
    if (const PreviewResult* known = cache_.object(key)) {
        // A result coming late for an earlier row then finds nothing awaited and shows nothing.
        awaited_.reset();
        show(key, *known, around);
    } else {
        // Another photo's preview would stand for this one while it is made.
        if (!awaited_ || !(*awaited_ == key))
            tooltip_->hide();
        awaited_ = key;
        awaitedAround_ = around;
        request(key);
    }
    // Neighbours are prepared whether this row came from the cache or not.
    prepareNeighbours(row);
}

void FilePreview::prepareNeighbours(int row)
{
    QList<PreviewKey> keys;
    // The row below first, then the one above. Rows out of range and rows already cached are left
    // out.
    for (const int neighbour : {row + 1, row - 1}) {
        if (neighbour < 0 || neighbour >= list_.count())
            continue;
        const PreviewKey key = keyOf(neighbour);
        if (!cache_.contains(key))
            keys << key;
    }
    worker_.requestWhenIdle(keys);
}

void FilePreview::show(const PreviewKey& key, const PreviewResult& result, const QRect& around)
{
    // The name is the bytes after the last '/', decoded only for the caption.
    const QString name = QFile::decodeName(key.path.mid(key.path.lastIndexOf('/') + 1));
    const QString caption = previewCaption(name, result.photoSize, key.bytes);
    if (!result.error.isEmpty()) {
        tooltip_->showError(result.error, caption, around);
        return;
    }
    QImage picture = result.picture;
    // A 384-pixel box gives a ratio of 1.5, so the picture takes at most 256 logical pixels.
    picture.setDevicePixelRatio(static_cast<qreal>(key.box) / kBox);
    tooltip_->showPicture(picture, caption, around);
}

void FilePreview::made(const PreviewKey& key, const PreviewResult& result)
{
    // Cleared only for the latest request, so an older result does not end the wait for a newer
    // one.
    if (requested_ && *requested_ == key)
        requested_.reset();
    // A preview of the folder shown before is no longer wanted.
    if (key.path.startsWith(folderPrefix()))
        cache_.insert(key, new PreviewResult(result), costOf(result));
    if (!awaited_ || !(*awaited_ == key))
        return;
    awaited_.reset();
    // When busy, the result is cached and the wait ends, but nothing shows.
    if (!busy_())
        show(key, result, awaitedAround_);
}

QByteArray FilePreview::folderPrefix() const
{
    QByteArray folder = QFile::encodeName(list_.listFolder());
    // "/" already ends with '/', so it stays "/" and does not become "//".
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

void FilePreview::dropCacheOnFolderChange()
{
    // Compared as text; before any folder both are empty, so nothing is cleared.
    if (list_.listFolder() == cachedFolder_)
        return;
    cachedFolder_ = list_.listFolder();
    cache_.clear();
    // A preview still showing belongs to the old folder, so it is hidden.
    hide();
}

}  // namespace druvenke
