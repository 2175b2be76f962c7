// The file list's preview: resting the pointer on a photo's row, or pressing Shift+F10 or the
// Menu key with the focus in the list, shows the photo fitted into 256 x 256 logical pixels
// (decoded for the screen's pixel density), upright and with a caption of its name, pixel
// size and file size ("DSC_4032.JPG — 4000 x 3000, 3.2 MB"); a photo that cannot be decoded
// shows the error text instead. Resting on another row shows that one; leaving the list, a
// click, a key, the wheel or the focus leaving hides it. Nothing of the list changes.
//
// Previews are made on a worker thread and kept per file (path, size, modification time) up
// to about 32 MB, dropped when the list shows another folder. A photo's preview is started
// as soon as the pointer comes onto its row (in the active window, the only one that gets
// tooltips), or the keyboard onto it, so that it is mostly ready by the time the tooltip is
// due; nothing shows before then. While a preview shows, the worker makes those of the rows
// beside it when it has nothing else to do.
#pragma once

#include <functional>
#include <optional>

#include <QCache>
#include <QObject>
#include <QRect>

#include "window/browsing/preview_worker.h"

class QKeyEvent;

namespace druvenke {

class FileList;
class PreviewTooltip;

class FilePreview : public QObject {
    Q_OBJECT
public:
    static constexpr int kBox = 256;  // logical pixels
    static constexpr qsizetype kCacheBytes = 32 << 20;

    // Watches list, whose child the tooltip becomes. While busy() is true (a run is going),
    // no preview shows.
    FilePreview(FileList& list, std::function<bool()> busy);
    ~FilePreview() override;

    // Hides the preview and forgets one still being made, as when a run starts.
    void hide();

    const PreviewTooltip& tooltip() const { return *tooltip_; }
    const PreviewWorker& worker() const { return worker_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool viewportEvent(QEvent* event);
    bool listKeyPress(QKeyEvent* event);
    // Starts making row's preview without showing it; row -1 is no row.
    void prepareRow(int row);
    PreviewKey keyOf(int row) const;
    // Asks the worker for key's preview unless it was asked for and has not come yet.
    void request(const PreviewKey& key);
    // around: the pointer's area or the row's, in global coordinates, left uncovered.
    void showRow(int row, const QRect& around);
    // While row's preview shows, those of the rows beside it are made, so that moving on to
    // one of them shows it at once.
    void prepareNeighbours(int row);
    void show(const PreviewKey& key, const PreviewResult& result, const QRect& around);
    void made(const PreviewKey& key, const PreviewResult& result);
    void dropCacheOnFolderChange();
    // The list folder's path with a trailing "/", as bytes.
    QByteArray folderPrefix() const;

    FileList& list_;
    QWidget* viewport_;
    std::function<bool()> busy_;
    PreviewTooltip* tooltip_;
    PreviewWorker worker_;
    QCache<PreviewKey, PreviewResult> cache_{kCacheBytes};
    QString cachedFolder_;
    // The preview to show when it comes, and where.
    std::optional<PreviewKey> awaited_;
    QRect awaitedAround_;
    // The latest preview asked of the worker, until it comes.
    std::optional<PreviewKey> requested_;
    // The row under the pointer when it last moved, -1 for none.
    int pointedRow_ = -1;
};

// "DSC_4032.JPG — 4000 x 3000, 3.2 MB"; without a photo size (it could not be decoded),
// "DSC_4032.JPG — 3.2 MB".
QString previewCaption(const QString& name, QSize photoSize, qint64 bytes);

}  // namespace druvenke
