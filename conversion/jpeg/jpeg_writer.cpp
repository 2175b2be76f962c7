#include "conversion/jpeg/jpeg_writer.h"

#include <algorithm>
#include <new>

#include <jerror.h>

#include "conversion/jpeg/libjpeg_errors.h"
#include "conversion/messages/error_texts.h"

namespace druvenke {
namespace {

// libjpeg's output grown in a ByteBuffer: kept from photo to photo in a workspace and, for a
// big stream, in large pages, where libjpeg's own memory destination would take fresh small
// pages for every doubling.
struct BufferDestination {
    jpeg_destination_mgr pub;
    ByteBuffer* buffer;
};

// Room for the first bytes of a stream: about what a photo-like picture takes at the highest
// quality, so that it seldom grows, but never much: a picture may declare far more than its
// file holds, and its stream grows only as it is written.
std::size_t firstRoom(j_compress_ptr codec)
{
    const std::size_t area = std::size_t{codec->image_width} * codec->image_height;
    return std::clamp(area, std::size_t{1} << 16, std::size_t{4} << 20);
}

BufferDestination& destinationOf(j_compress_ptr codec)
{
    return *reinterpret_cast<BufferDestination*>(codec->dest);
}

// Gives the bytes past size() to libjpeg. Called with nothing alive that a longjmp would skip.
void offerRoom(j_compress_ptr codec, std::size_t capacity)
{
    ByteBuffer& buffer = *destinationOf(codec).buffer;
    bool grown = true;
    try {
        buffer.reserve(capacity);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    if (!grown)
        failLibjpeg(reinterpret_cast<j_common_ptr>(codec), JERR_OUT_OF_MEMORY);
    codec->dest->next_output_byte = buffer.data() + buffer.size();
    codec->dest->free_in_buffer = buffer.capacity() - buffer.size();
}

void startStream(j_compress_ptr codec)
{
    ByteBuffer& buffer = *destinationOf(codec).buffer;
    buffer.resize(0);
    offerRoom(codec, std::max(buffer.capacity(), firstRoom(codec)));
}

boolean growStream(j_compress_ptr codec)
{
    // libjpeg has filled all it was given.
    ByteBuffer& buffer = *destinationOf(codec).buffer;
    buffer.resize(buffer.capacity());
    offerRoom(codec, buffer.capacity() * 2);
    return TRUE;
}

void endStream(j_compress_ptr codec)
{
    ByteBuffer& buffer = *destinationOf(codec).buffer;
    buffer.resize(buffer.capacity() - codec->dest->free_in_buffer);
}

// Returns 0, or libjpeg's message code on failure. Nothing with a destructor lives across the
// setjmp.
int encodeToMemory(const PixelRows* pixels, int quality, ByteBuffer* out)
{
    jpeg_compress_struct codec;
    LibjpegErrorManager errors;
    BufferDestination destination{{nullptr, 0, startStream, growStream, endStream}, out};
    codec.err = installLibjpegErrors(errors);
    if (setjmp(errors.jump)) {
        const int code = errors.pub.msg_code;
        jpeg_destroy_compress(&codec);
        return code;
    }
    jpeg_create_compress(&codec);
    codec.dest = &destination.pub;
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
    const int code = encodeToMemory(&rows, quality, &out.bytes);
    if (code != 0) {
        out.bytes.resize(0);
        throw ConversionError(jpegErrorText(code));
    }
}

EncodedJpeg encodeJpeg(const PixelRows& rows, int quality)
{
    EncodedJpeg encoded;
    encodeJpeg(rows, quality, encoded);
    return encoded;
}

}  // namespace druvenke
