#include "conversion/jpeg_writer.h"

#include "conversion/conversion_error.h"
#include "conversion/libjpeg_errors.h"
#include "conversion/pending_file.h"

namespace druvenke {
namespace {

// Returns 0, or libjpeg's message code on failure. *out is malloc'ed by libjpeg in both
// cases and belongs to the caller. Nothing with a destructor lives across the setjmp.
int encodeToMemory(const PixelRows* pixels, int quality, unsigned char** out,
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
    codec.image_width = static_cast<JDIMENSION>(pixels->width);
    codec.image_height = static_cast<JDIMENSION>(pixels->height);
    codec.input_components = 3;
    // libjpeg-turbo reads blue-first rows (a bitmap's) as fast as red-first ones.
    codec.in_color_space = pixels->order == ChannelOrder::Bgr ? JCS_EXT_BGR : JCS_RGB;
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, quality, TRUE);
    codec.dct_method = JDCT_FLOAT;
    jpeg_start_compress(&codec, TRUE);
    // libjpeg wants non-const rows but only reads them.
    JSAMPARRAY rows = const_cast<JSAMPARRAY>(pixels->rows.data());
    while (codec.next_scanline < codec.image_height)
        jpeg_write_scanlines(&codec, rows + codec.next_scanline,
                             codec.image_height - codec.next_scanline);
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    return 0;
}

}  // namespace

void encodeJpeg(const PixelRows& rows, int quality, EncodedJpeg& out)
{
    // libjpeg writes into the buffer it is given and, should that fill up, into a larger one
    // of its own; either way the stream ends up in `buffer`.
    unsigned char* buffer = out.bytes.get();
    unsigned long size = buffer != nullptr ? static_cast<unsigned long>(out.capacity) : 0;
    const int code = encodeToMemory(&rows, quality, &buffer, &size);
    if (buffer != out.bytes.get()) {
        out.bytes.reset(buffer);
        out.capacity = size;
    }
    out.size = code == 0 ? size : 0;
    if (code != 0)
        throw ConversionError(jpegErrorText(code));
}

EncodedJpeg encodeJpeg(const PixelRows& rows, int quality)
{
    EncodedJpeg encoded;
    encodeJpeg(rows, quality, encoded);
    return encoded;
}

void writeJpegFile(const std::string& path, const EncodedJpeg& encoded)
{
    PendingFile file(path);
    file.write(encoded.bytes.get(), encoded.size);
    file.replaceDestination();
}

void writeJpegFile(const std::string& path, const PixelRows& rows, int quality)
{
    EncodedJpeg encoded;
    if (!rows.empty())
        encodeJpeg(rows, quality, encoded);
    writeJpegFile(path, encoded);
}

void writeJpegFile(const std::string& path, const RgbPicture& picture, int quality)
{
    writeJpegFile(path, rowsOf(picture), quality);
}

}  // namespace druvenke
