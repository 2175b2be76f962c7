// Arbitrary bytes to the in-memory path of the resize, ICC profiles and their conversion by
// lcms2 included: libjpeg may reject them and the limits may refuse them, which shows as a
// ConversionError, and nothing else may happen. Declared
// sizes are not skipped: the budget must keep a few bytes claiming 65500 x 65500 cheap.
// The same bytes are then decoded at 1/8 with and without skipping the AC scans the picture
// never reads: where both decode, the pictures must be the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "conversion/jpeg/jpeg_decoder.h"
#include "conversion/messages/error_texts.h"
#include "conversion/photos/photo_conversion.h"
#include "conversion/photos/photo_readers.h"
#include "conversion/run/run_request.h"
#include "fuzz/fuzz_limits.h"

namespace {

std::optional<druvenke::RgbPicture> decodeAtEighth(const std::uint8_t* data, std::size_t size,
                                                   druvenke::DecodingLimits limits, bool skip)
{
    limits.skipUnreadScans = skip;
    try {
        const druvenke::JpegHeader header = druvenke::readJpegHeader(data, size);
        return druvenke::decodeJpegScaled(data, size, header, 8, limits);
    } catch (const druvenke::ConversionError&) {
        return std::nullopt;
    }
}

bool samePicture(const druvenke::RgbPicture& a, const druvenke::RgbPicture& b)
{
    if (a.width != b.width || a.height != b.height)
        return false;
    for (int y = 0; y < a.height; ++y)
        for (std::size_t i = 0; i < a.stride(); ++i)
            if (a.row(y)[i] != b.row(y)[i])
                return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    druvenke::DecodingLimits limits;
    limits.memoryBudget = druvenke::fuzz::kBudget;
    limits.scanLimit = druvenke::fuzz::kScanLimit;
    try {
        // The fuzzer's bytes are its own: the reader may be given them to read.
        std::uint8_t* bytes = const_cast<std::uint8_t*>(data);
        druvenke::RgbPicture canvas;
        druvenke::resizeOnto(
            druvenke::rowDecoded(*druvenke::inProcessFormatFor("photo.jpg").open(bytes, size)),
            druvenke::kResultBox, canvas, nullptr, limits);
    } catch (const druvenke::ConversionError&) {
    }
    if (size == 0)
        return 0;
    const auto skipped = decodeAtEighth(data, size, limits, true);
    const auto whole = decodeAtEighth(data, size, limits, false);
    if (skipped && whole && !samePicture(*skipped, *whole))
        std::abort();
    return 0;
}
