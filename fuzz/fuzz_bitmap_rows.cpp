// Arbitrary bytes through the pre-conversion's own path: the bitmap's rows, 24-bit ones used
// where they lie in the input, encoded as the intermediate JPEG. The encoder reads every row it
// is handed, so a row pointer past the input shows as an overflow.
#include <cstddef>
#include <cstdint>

#include "conversion/bmp/bitmap_reader.h"
#include "conversion/jpeg/jpeg_writer.h"
#include "conversion/messages/error_texts.h"
#include "fuzz/fuzz_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        druvenke::RgbPicture storage;
        const druvenke::PixelRows rows =
            druvenke::readBitmapRows(data, size, storage, druvenke::fuzz::kBudget);
        if (!rows.empty())
            druvenke::encodeJpeg(rows, 100);
    } catch (const druvenke::ConversionError&) {
    }
    return 0;
}
