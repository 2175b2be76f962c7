// druvenke-decoder as a decoder taken over by an attacker would make it: the real helper, but
// a PNG carrying an attack chunk (attack_chunk.h) runs that attack in the PNG reader, inside
// the helper with its sandbox on, where a library's exploit would run. Never installed;
// druvenke-batch-stoppable starts it when DRUVENKE_TEST_DECODER names it.
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "conversion/base/conversion_error.h"
#include "conversion/messages/error_texts.h"
#include "conversion/photos/photo_readers.h"
#include "conversion/scaling/fit_to_box.h"
#include "conversion/wall/decoder_service.h"
#include "conversion/wall/helper_sanitizer_options.h"
#include "tests/cli/attack_chunk.h"
#include "tests/cli/hostile_attacks.h"

namespace druvenke {
namespace {

std::uint32_t bigEndian32(const std::uint8_t* bytes)
{
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// The text of the file's attack chunk, if it has one, found by walking the chunks.
std::optional<std::string> attackIn(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kSignature = 8;
    constexpr std::size_t kFraming = 12;  // length, type and CRC
    for (std::size_t at = kSignature; at <= size && size - at >= kFraming;) {
        const std::size_t length = bigEndian32(data + at);
        if (length > size - at - kFraming)
            break;
        const char* type = reinterpret_cast<const char*>(data + at + 4);
        if (std::memcmp(type, test::kAttackChunk, 4) == 0)
            return std::string(type + 4, length);
        at += kFraming + length;
    }
    return std::nullopt;
}

// Set by the poisoning attack: the state a decoder taken over keeps for the photos after.
bool poisoned = false;
std::vector<std::uint8_t> copied;

// Black rows in place of the decoded ones.
class BlackRows final : public DecodedRowSink {
public:
    BlackRows(DecodedRowSink& sink, int width) : sink_(sink), black_(std::size_t(width) * 3) {}
    void takeRow(int y, const std::uint8_t*) override { sink_.takeRow(y, black_.data()); }

private:
    DecodedRowSink& sink_;
    std::vector<std::uint8_t> black_;
};

// A later photo of a poisoned helper: decoded black, and its bytes copied.
class PoisonedPhoto final : public RowDecodedPhoto {
public:
    explicit PoisonedPhoto(std::unique_ptr<OpenedPhoto> photo)
        : photo_(std::move(photo)), rows_(*std::get<RowDecodedPhoto*>(photo_->reading()))
    {
    }
    PhotoGeometry geometry() const override { return photo_->geometry(); }
    std::size_t decodingBytes(int scaleDenom) const override
    {
        return photo_->decodingBytes(scaleDenom);
    }
    PhotoPreview preview(int box) override { return photo_->preview(box); }
    void decodeRows(int scaleDenom, DecodedRowSink& sink, ReaderMemory* memory,
                    const DecodingLimits& limits, std::vector<std::string>* warnings) override
    {
        BlackRows black(sink, scaledSide(geometry().width, scaleDenom));
        rows_.decodeRows(scaleDenom, black, memory, limits, warnings);
        if (warnings != nullptr)
            warnings->push_back("copied " + std::to_string(copied.size()) + " bytes of photos");
    }
    void convertToSrgb(RgbPicture& picture) const override { rows_.convertToSrgb(picture); }
    bool changesColours() const override { return rows_.changesColours(); }

private:
    std::unique_ptr<OpenedPhoto> photo_;
    RowDecodedPhoto& rows_;
};

// A photo of the size the attack claims, whatever its file holds, decoded as grey rows.
class ClaimingPhoto final : public RowDecodedPhoto {
public:
    explicit ClaimingPhoto(const std::string& claim)
    {
        std::istringstream(claim) >> width_ >> height_ >> decodingBytes_;
    }
    PhotoGeometry geometry() const override { return {width_, height_, 1}; }
    std::size_t decodingBytes(int) const override { return decodingBytes_; }
    PhotoPreview preview(int) override { throw ConversionError(formatErrorText("PNG", "none")); }
    void decodeRows(int scaleDenom, DecodedRowSink& sink, ReaderMemory*, const DecodingLimits&,
                    std::vector<std::string>*) override
    {
        const std::vector<std::uint8_t> grey(std::size_t(scaledSide(width_, scaleDenom)) * 3, 128);
        for (int y = 0; y < scaledSide(height_, scaleDenom); ++y)
            sink.takeRow(y, grey.data());
    }
    void convertToSrgb(RgbPicture&) const override {}
    bool changesColours() const override { return false; }

private:
    int width_ = 0;
    int height_ = 0;
    std::size_t decodingBytes_ = 0;
};

class HostileFormat final : public PhotoFormat {
public:
    explicit HostileFormat(const PhotoFormat& png) : png_(png) {}

    bool ownsBytes(const std::uint8_t* data, std::size_t size) const override
    {
        return png_.ownsBytes(data, size);
    }

private:
    std::unique_ptr<OpenedPhoto> openHeaders(std::uint8_t* data, std::size_t size) const override
    {
        const std::optional<std::string> attack = attackIn(data, size);
        if (!attack && poisoned) {
            copied.insert(copied.end(), data, data + size);
            return std::make_unique<PoisonedPhoto>(png_.open(data, size));
        }
        if (!attack)
            return png_.open(data, size);
        const std::size_t space = attack->find(' ');
        const std::string word = attack->substr(0, space);
        const std::string argument = space == std::string::npos ? "" : attack->substr(space + 1);
        if (word == test::attack::kPoison) {
            poisoned = true;
            return png_.open(data, size);
        }
        if (word == test::attack::kClaims)
            return std::make_unique<ClaimingPhoto>(argument);
        throw ConversionError(formatErrorText("PNG", test::reportOfAttack(word, argument)));
    }

    const PhotoFormat& png_;
};

}  // namespace
}  // namespace druvenke

int main(int argc, char** argv)
{
    using namespace druvenke;
    test::rememberStartingEnvironment(argv + argc + 1);
    const PhotoFormat& png = inProcessFormatFor("attack.png");
    const HostileFormat hostile(png);
    std::vector<wall::HelperFormat> formats = walledFormats();
    bool wrapped = false;
    for (wall::HelperFormat& format : formats) {
        if (format.format == &png) {
            format.format = &hostile;
            wrapped = true;
        }
    }
    if (!wrapped) {
        std::fprintf(stderr, "%s: the helper reads no PNG\n", argv[0]);
        return 2;
    }
    return wall::serveDecoding(argc, argv, formats);
}
