#include "conversion/wall/walled_format.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <utility>

#include "conversion/base/picture_bomb.h"
#include "conversion/files/owned_fd.h"
#include "conversion/messages/error_texts.h"
#include "conversion/scaling/fit_to_box.h"
#include "conversion/wall/decoder_helper.h"

namespace druvenke {
namespace {

using wall::Ask;
using wall::DecoderHelper;
using wall::HelperAnswer;
using wall::HelperLimits;
using wall::Reply;
using wall::Request;

// The largest side any reader takes.
constexpr int kMaxSide = 65535;

// The photo's failure for how the helper ended.
[[noreturn]] void fail(const WalledFormat& format, const HelperAnswer& answer,
                       const HelperLimits& limits)
{
    using End = HelperAnswer::End;
    switch (answer.end) {
    case End::ReaderFailed:
        throw ConversionError(helperText(format.name(), answer.texts.front(), HelperSaid::Failure));
    case End::OutOfMemory:
        throw ConversionError(formatErrorText(format.name(), decoderMemoryText(limits.memory)));
    case End::TooLong:
        throw ConversionError(formatErrorText(format.name(), decoderTimeText(answer.seconds)));
    case End::Stopped:
        throw ConversionError(formatErrorText(format.name(), decoderStoppedText(answer.signal)));
    case End::SystemRefused:
        throw ConversionError(formatErrorText(format.name(), decoderNotStartedText(answer.error)));
    case End::Answered:
    case End::BadAnswer:
        break;
    }
    throw ConversionError(formatErrorText(format.name(), text::kDecoderBadAnswer));
}

std::size_t pictureBytes(int width, int height)
{
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
}

bool isSide(int side)
{
    return side > 0 && side <= kMaxSide;
}

// Where the helper finds a photo: its bytes, copied into the exchange memory, or its open
// file (file >= 0, owned by whoever gave it), sent along and read there without a copy.
struct PhotoSource {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    int file = -1;
    std::uint64_t number = 0;  // the photo's, for the exchange memory's account

    // What the photo's bytes take in this process and in the exchange memory.
    std::size_t heldBytes() const { return file >= 0 ? 0 : size + wall::wholePages(size); }
    // Where an answer's pixels go in the exchange memory: after the bytes.
    std::size_t answerOffset() const { return file >= 0 ? 0 : wall::wholePages(size); }
};

// The child maps the photo's bytes, which it may write to, in its own copy: they count as its
// memory.
HelperLimits withPhotoMapping(HelperLimits limits, const PhotoSource& source)
{
    limits.memory += wall::wholePages(source.size);
    return limits;
}

// A request naming the photo whole, as each goes to a fresh child.
Request requestFor(Ask ask, const WalledFormat& format, const PhotoSource& source)
{
    Request request;
    request.ask = ask;
    request.photoSize = source.size;
    request.photoInFile = source.file >= 0 ? 1 : 0;
    format.name().copy(request.key, sizeof request.key - 1);
    return request;
}

// Makes sure the exchange memory holds the photo's bytes (when it came as bytes) with room
// for room bytes of answer after them. Throws the photo's failure.
void prepareExchange(DecoderHelper& helper, const WalledFormat& format, const PhotoSource& source,
                     std::size_t room, const HelperLimits& limits)
{
    HelperAnswer answer;
    wall::ExchangeMemory* exchange = helper.readyExchange(source.answerOffset() + room, &answer);
    if (exchange == nullptr)
        fail(format, answer, limits);
    if (source.file >= 0 || helper.bytesHeld() == source.number)
        return;
    if (!exchange->fill(source.data, source.size))
        fail(format, HelperAnswer{HelperAnswer::End::SystemRefused, {}, {}, 0, errno, 0}, limits);
    helper.setBytesHeld(source.number);
}

// The photo opened in a child of the helper. Throws the photo's failure.
Reply openIn(DecoderHelper& helper, const WalledFormat& format, const PhotoSource& source)
{
    HelperLimits limits = withPhotoMapping(wall::openingLimits(), source);
    prepareExchange(helper, format, source, 0, limits);
    const HelperAnswer answer =
        helper.ask(requestFor(Ask::Open, format, source), limits, source.file);
    if (answer.end != HelperAnswer::End::Answered)
        fail(format, answer, limits);
    const Reply& reply = answer.reply;
    if (!isSide(reply.width) || !isSide(reply.height) || reply.orientation < 1 ||
        reply.orientation > 8)
        fail(format, HelperAnswer(), limits);
    return reply;
}

class WalledPhoto final : public RowDecodedPhoto {
public:
    // file: the photo's own descriptor of source.file, if it is in one.
    WalledPhoto(const WalledFormat& format, const PhotoSource& source, OwnedFd file,
                const Reply& opened)
        : format_(format), source_(source), file_(std::move(file)), opened_(opened)
    {
    }

    PhotoGeometry geometry() const override
    {
        return {opened_.width, opened_.height, opened_.orientation};
    }

    // The photo's bytes and their copy in the exchange memory (none for a photo sent as its
    // file), the answer there, and all the helper may take besides what it holds already.
    std::size_t decodingBytes(int scaleDenom) const override
    {
        return source_.heldBytes() + answerBytes(scaleDenom) + limits(scaleDenom).memory +
               DecoderHelper::ofThisThread().heldBytes();
    }

    void decodeRows(int scaleDenom, DecodedRowSink& sink, ReaderMemory*,
                    const DecodingLimits& limits, std::vector<std::string>* warnings) override
    {
        // Refused as a reader in the process refuses it, with the same text.
        if (inProcessBytes(scaleDenom) > limits.memoryBudget)
            throw ConversionError(memoryBudgetText(limits.memoryBudget));
        // An answer larger than any file of this size could hold is a claim, not a picture:
        // it grows nothing here, whatever the helper says.
        if (isPictureBomb(answerBytes(scaleDenom) / 3, source_.size))
            throw ConversionError(dataTooShortText(format_.name()));
        Request request = requestFor(Ask::Decode, format_, source_);
        request.scaleDenom = scaleDenom;
        request.intermediateQuality = limits.intermediateQuality;
        const int width = scaledSide(opened_.width, scaleDenom);
        const int height = scaledSide(opened_.height, scaleDenom);
        const Answer answer = ask(request, this->limits(scaleDenom), answerBytes(scaleDenom));
        if (answer.reply.pictureWidth != width || answer.reply.pictureHeight != height)
            badAnswer();
        const std::size_t stride = pictureBytes(width, 1);
        for (int y = 0; y < height; ++y)
            sink.takeRow(y, answer.pixels + stride * static_cast<std::size_t>(y));
        DecoderHelper::ofThisThread().releaseLargeExchange();
        if (warnings == nullptr)
            return;
        for (const std::string& text : answer.texts)
            warnings->push_back(helperText(format_.name(), text, HelperSaid::Warning));
    }

    // The helper gave sRGB.
    void convertToSrgb(RgbPicture&) const override {}

    PhotoPreview preview(int box) override
    {
        if (inProcessBytes(1) > kMemoryBudget)
            throw ConversionError(memoryBudgetText(kMemoryBudget));
        Request request = requestFor(Ask::Preview, format_, source_);
        request.box = box;
        const Answer answer = ask(request, limits(1), pictureBytes(box, box));
        const int width = answer.reply.pictureWidth;
        const int height = answer.reply.pictureHeight;
        if (width < 1 || height < 1 || width > box || height > box)
            badAnswer();
        PhotoPreview preview = previewOf(geometry());
        preview.picture = RgbPicture(width, height);
        std::memcpy(preview.picture.pixels.data(), answer.pixels, pictureBytes(width, height));
        DecoderHelper::ofThisThread().releaseLargeExchange();
        return preview;
    }

private:
    struct Answer {
        Reply reply;
        std::vector<std::string> texts;
        const std::uint8_t* pixels;
    };

    std::size_t inProcessBytes(int scaleDenom) const
    {
        return static_cast<std::size_t>(opened_.decodingBytes[wall::scaleIndex(scaleDenom)]);
    }

    std::size_t answerBytes(int scaleDenom) const
    {
        return pictureBytes(scaledSide(opened_.width, scaleDenom),
                            scaledSide(opened_.height, scaleDenom));
    }

    HelperLimits limits(int scaleDenom) const
    {
        const auto pixels =
            static_cast<std::uint64_t>(opened_.width) * static_cast<std::uint64_t>(opened_.height);
        return withPhotoMapping(
            wall::decodingLimits(pixels, inProcessBytes(scaleDenom), source_.size), source_);
    }

    [[noreturn]] void badAnswer() const { fail(format_, HelperAnswer(), {}); }

    // Asks a fresh child of this thread's helper, which opens the photo again on its own.
    Answer ask(Request request, const HelperLimits& limits, std::size_t room)
    {
        DecoderHelper& helper = DecoderHelper::ofThisThread();
        prepareExchange(helper, format_, source_, room, limits);
        request.width = opened_.width;
        request.height = opened_.height;
        request.answerOffset = source_.answerOffset();
        request.answerRoom = room;
        HelperAnswer answer = helper.ask(request, limits, source_.file);
        if (answer.end != HelperAnswer::End::Answered)
            fail(format_, answer, limits);
        return {answer.reply, std::move(answer.texts),
                helper.exchangeData() + request.answerOffset};
    }

    const WalledFormat& format_;
    PhotoSource source_;
    OwnedFd file_;
    Reply opened_;
};

}  // namespace

WalledFormat::WalledFormat(std::string name, Signature signature, std::size_t bytesPerWork)
    : name_(std::move(name)), signature_(signature), bytesPerWork_(bytesPerWork)
{
}

std::size_t WalledFormat::openingBytes(std::size_t bytes) const
{
    return bytes + wall::wholePages(bytes) + wall::openingLimits().memory;
}

std::unique_ptr<OpenedPhoto> WalledFormat::openHeaders(std::uint8_t* data, std::size_t size) const
{
    const PhotoSource source{data, size, -1, DecoderHelper::newPhotoNumber()};
    const Reply opened = openIn(DecoderHelper::ofThisThread(), *this, source);
    return std::make_unique<WalledPhoto>(*this, source, OwnedFd(), opened);
}

std::unique_ptr<OpenedPhoto> WalledFormat::openFile(const SourceFile& file, ByteBuffer& bytes) const
{
    // An empty file opens as every format's does, and one the helper could not map is read
    // here and handed over as bytes. The helper's time limits are for decoding: it gets the
    // file once the system holds it, so a slow disk or a read error is met here, as a file
    // read in this process meets it.
    if (file.size() == 0 || !file.cacheForMapping(bytes))
        return PhotoFormat::openFile(file, bytes);
    // The photo's own descriptor: the run's closes before the photo is decoded.
    OwnedFd own(::fcntl(file.fd(), F_DUPFD_CLOEXEC, 0));
    if (!own.valid())
        throw ConversionError(formatErrorText(name_, decoderNotStartedText(errno)));
    const PhotoSource source{nullptr, file.size(), own.get(), DecoderHelper::newPhotoNumber()};
    const Reply opened = openIn(DecoderHelper::ofThisThread(), *this, source);
    return std::make_unique<WalledPhoto>(*this, source, std::move(own), opened);
}

namespace wall {
pid_t helperProcess()
{
    return DecoderHelper::ofThisThread().process();
}

pid_t helperLastChild()
{
    return DecoderHelper::ofThisThread().lastChild();
}

ProcessUsage helperUsage()
{
    ProcessUsage used = DecoderHelper::ofThisThread().usage();
    used += DecoderHelper::endedUsage();
    return used;
}
}  // namespace wall

}  // namespace druvenke
