#include "conversion/jpeg_writer.h"

#include <cstdlib>

#include "conversion/conversion_error.h"
#include "conversion/file_io.h"
#include "conversion/libjpeg_errors.h"

namespace druvenke {
namespace {

constexpr int kRowsPerCall = 16;

// Returns 0, or libjpeg's message code on failure. *out is malloc'ed by libjpeg in both
// cases and belongs to the caller. Nothing with a destructor lives across the setjmp.
int encodeToMemory(const RgbPicture* picture, int quality, unsigned char** out,
                   unsigned long* outSize)
{
    jpeg_compress_struct codec;
    LibjpegErrorManager errors;
    codec.err = installLibjpegErrors(errors);
    if (setjmp(errors.jump)) {
        const int code = errors.pub.msg_code;
        jpeg_destroy_compress(&codec);
        return code;
    }
    jpeg_create_compress(&codec);
    jpeg_mem_dest(&codec, out, outSize);
    codec.image_width = static_cast<JDIMENSION>(picture->width);
    codec.image_height = static_cast<JDIMENSION>(picture->height);
    codec.input_components = 3;
    codec.in_color_space = JCS_RGB;
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, quality, TRUE);
    codec.dct_method = JDCT_FLOAT;
    jpeg_start_compress(&codec, TRUE);
    JSAMPROW rows[kRowsPerCall];
    while (codec.next_scanline < codec.image_height) {
        const JDIMENSION first = codec.next_scanline;
        int n = 0;
        for (; n < kRowsPerCall && first + n < codec.image_height; ++n)
            rows[n] = const_cast<JSAMPROW>(picture->row(static_cast<int>(first) + n));
        jpeg_write_scanlines(&codec, rows, static_cast<JDIMENSION>(n));
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    return 0;
}

}  // namespace

std::vector<std::uint8_t> encodeJpeg(const RgbPicture& picture, int quality)
{
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const int code = encodeToMemory(&picture, quality, &buffer, &size);
    std::vector<std::uint8_t> bytes;
    if (code == 0)
        bytes.assign(buffer, buffer + size);
    std::free(buffer);
    if (code != 0)
        throw ConversionError(jpegErrorText(code));
    return bytes;
}

void writeJpegFile(const std::string& path, const RgbPicture& picture, int quality)
{
    CreatedFile file(path);
    if (picture.empty()) {
        file.commit(nullptr, 0);
        return;
    }
    const std::vector<std::uint8_t> bytes = encodeJpeg(picture, quality);
    file.commit(bytes.data(), bytes.size());
}

}  // namespace druvenke
