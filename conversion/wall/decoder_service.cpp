#include "conversion/wall/decoder_service.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <variant>

#include "conversion/base/picture_sink.h"
#include "conversion/messages/error_texts.h"
#include "conversion/scaling/fit_to_box.h"
#include "conversion/wall/exchange_memory.h"

namespace druvenke::wall {
namespace {

// Rows straight into the answer's memory.
class AnswerRows final : public DecodedRowSink {
public:
    AnswerRows(std::uint8_t* answer, std::size_t stride) : answer_(answer), stride_(stride) {}
    void takeRow(int y, const std::uint8_t* pixels) override
    {
        std::memcpy(answer_ + stride_ * static_cast<std::size_t>(y), pixels, stride_);
    }

private:
    std::uint8_t* answer_;
    std::size_t stride_;
};

void copyAnswer(const RgbPicture& picture, std::uint8_t* answer, std::size_t room, Reply& reply)
{
    if (picture.pixels.size() > room)
        throw std::length_error("answer larger than its room");
    std::memcpy(answer, picture.pixels.data(), picture.pixels.size());
    reply.pictureWidth = picture.width;
    reply.pictureHeight = picture.height;
}

}  // namespace

OpenedPhoto& DecoderService::opened()
{
    if (!photo_)
        throw std::logic_error("no photo open");
    return *photo_;
}

Reply DecoderService::open(const PhotoFormat& format, std::uint8_t* data, std::size_t size)
{
    photo_.reset();
    file_ = PhotoFileView();
    return openOn(format, data, size);
}

Reply DecoderService::openFile(const PhotoFormat& format, int fd, std::size_t size)
{
    photo_.reset();
    // The earlier photo's mapping goes first: both would count against the memory limit.
    file_ = PhotoFileView();
    file_ = PhotoFileView(fd, size);
    return openOn(format, file_.data(), size);
}

Reply DecoderService::openOn(const PhotoFormat& format, std::uint8_t* data, std::size_t size)
{
    photo_ = format.open(data, size);
    const PhotoGeometry stored = photo_->geometry();
    Reply reply;
    reply.width = stored.width;
    reply.height = stored.height;
    reply.orientation = stored.orientation;
    for (int i = 0; i < 4; ++i)
        reply.decodingBytes[i] = photo_->decodingBytes(kScales[i]);
    return reply;
}

// Once a photo is answered it is closed, and buffers of another photo's size are given back:
// what the helper keeps between photos counts against the next one's memory limit.
void DecoderService::close()
{
    intermediate_.reset();
    photo_.reset();
    file_ = PhotoFileView();
    if (memory_.samples.capacity() > kKeptBetweenPhotos)
        memory_.samples.release();
    if (memory_.intermediate.bytes.capacity() > kKeptBetweenPhotos)
        memory_.intermediate.bytes.release();
    if (memory_.coefficients.held() > kKeptBetweenPhotos)
        memory_.coefficients.release();
    for (RgbPicture* picture : {&memory_.decoded, &decoded_}) {
        if (picture->pixels.capacity() > kKeptBetweenPhotos)
            *picture = RgbPicture();
    }
}

// The rows of photo, or of its pre-conversion: that JPEG's own warnings are not the photo's,
// as in a run in a process.
RowDecodedPhoto& DecoderService::rowsOf(OpenedPhoto& photo, int intermediateQuality,
                                        std::vector<std::string>& warnings)
{
    const PhotoReading reading = photo.reading();
    if (RowDecodedPhoto* const* rows = std::get_if<RowDecodedPhoto*>(&reading))
        return **rows;
    intermediate_ =
        std::get<PreConvertedPhoto*>(reading)->preConvert(intermediateQuality, memory_, &warnings);
    return *std::get<RowDecodedPhoto*>(intermediate_->reading());
}

Reply DecoderService::decode(int scaleDenom, int intermediateQuality, std::uint8_t* answer,
                             std::size_t room, std::vector<std::string>& warnings)
{
    const Closing closing{*this};
    if (scaleIndex(scaleDenom) < 0)
        throw std::invalid_argument("no such scale");
    OpenedPhoto& photo = opened();
    RowDecodedPhoto& rows = rowsOf(photo, intermediateQuality, warnings);
    std::vector<std::string>* const rowWarnings = intermediate_ ? nullptr : &warnings;
    const PhotoGeometry stored = photo.geometry();
    Reply reply;
    reply.pictureWidth = scaledSide(stored.width, scaleDenom);
    reply.pictureHeight = scaledSide(stored.height, scaleDenom);
    const std::size_t stride = static_cast<std::size_t>(reply.pictureWidth) * 3;
    if (stride * static_cast<std::size_t>(reply.pictureHeight) > room)
        throw std::length_error("answer larger than its room");
    if (!rows.changesColours()) {
        AnswerRows sink(answer, stride);
        rows.decodeRows(scaleDenom, sink, &memory_, limits_, rowWarnings);
        return reply;
    }
    // Every row is written, so nothing is cleared first.
    decoded_.width = reply.pictureWidth;
    decoded_.height = reply.pictureHeight;
    decoded_.pixels.resize(stride * static_cast<std::size_t>(decoded_.height));
    PictureSink sink(decoded_);
    rows.decodeRows(scaleDenom, sink, &memory_, limits_, rowWarnings);
    // The stretch only picks pixels, so converting them before it gives the same result.
    rows.convertToSrgb(decoded_);
    copyAnswer(decoded_, answer, room, reply);
    return reply;
}

Reply DecoderService::preview(int box, std::uint8_t* answer, std::size_t room)
{
    const Closing closing{*this};
    const PhotoPreview preview = opened().preview(box);
    Reply reply;
    copyAnswer(preview.picture, answer, room, reply);
    reply.photoWidth = preview.width;
    reply.photoHeight = preview.height;
    return reply;
}

}  // namespace druvenke::wall
