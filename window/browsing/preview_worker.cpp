#include "window/browsing/preview_worker.h"

#include <cstring>
#include <exception>

#include "conversion/conversion_error.h"
#include "conversion/photo_preview.h"

namespace druvenke {
namespace {

QImage imageOf(const RgbPicture& picture)
{
    QImage image(picture.width, picture.height, QImage::Format_RGB888);
    // QImage pads its rows to 4 bytes; the picture's rows lie end to end.
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(image.scanLine(y), picture.row(y), picture.stride());
    return image;
}

}  // namespace

PreviewResult makePreview(const PreviewKey& key)
{
    PreviewResult result;
    try {
        const PhotoPreview preview =
            previewPhotoFile(key.path.toStdString(), key.box);
        result.picture = imageOf(preview.picture);
        result.photoSize = QSize(preview.width, preview.height);
    } catch (const std::exception& failure) {
        result.picture = QImage();
        result.error = QString::fromStdString(failureText(failure));
    }
    return result;
}

PreviewWorker::PreviewWorker(Maker make) : make_(std::move(make)), thread_([this] { work(); })
{
}

PreviewWorker::~PreviewWorker()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void PreviewWorker::request(const PreviewKey& key)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (making_ && *making_ == key)
            waiting_.reset();
        else
            waiting_ = key;
    }
    wake_.notify_one();
}

bool PreviewWorker::idle() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return !waiting_ && !making_;
}

void PreviewWorker::work()
{
    for (;;) {
        PreviewKey key;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Only now, after the last result was handed over: a request for its key until
            // then is answered by that result.
            making_.reset();
            wake_.wait(lock, [this] { return stopping_ || waiting_; });
            if (stopping_)
                return;
            key = std::move(*waiting_);
            waiting_.reset();
            making_ = key;
        }
        PreviewResult result = make_(key);
        // Handed to the worker's own thread; dropped unread if the worker is gone by then.
        QMetaObject::invokeMethod(
            this, [this, key, result = std::move(result)] { emit made(key, result); },
            Qt::QueuedConnection);
    }
}

}  // namespace druvenke
