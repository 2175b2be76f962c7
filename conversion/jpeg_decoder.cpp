/*
 * Decodes a JPEG held in memory with libjpeg, in two separate runs over the same bytes. A header
 * run saves APP1 markers to report the stored size and EXIF orientation. A decode run at
 * 1/scaleDenom picks the output colour space, converts each row to RGB and hands it to a
 * DecodedRowSink. runDecoder owns the codec and its setjmp, and libjpeg errors come back from it
 * as a message code, which the public functions throw as ConversionError. The decode run is given
 * the earlier header, so the rows handed on have the sizes that header promised.
 */
#include "conversion/jpeg_decoder.h"

#include <algorithm>

#include "conversion/conversion_error.h"
#include "conversion/exif_orientation.h"
#include "conversion/fit_to_box.h"
#include "conversion/libjpeg_errors.h"

namespace druvenke {
namespace {

constexpr int kGreyLevels = 236;
constexpr int kApp1 = JPEG_APP0 + 1;

int orientationOf(const jpeg_decompress_struct* codec)
{
    // The first APP1 marker whose data starts with "Exif" and two zero bytes gives the
    // orientation. Without one, the picture counts as upright (1).
    for (jpeg_saved_marker_ptr m = codec->marker_list; m != nullptr; m = m->next) {
        if (m->marker == kApp1 && m->data_length >= 6 &&
            std::equal(m->data, m->data + 6, "Exif\0\0"))
            return exifOrientation(m->data, m->data_length);
    }
    return 1;
}

enum class RowKind { Rgb, GreyPalette, Cmyk };

std::size_t componentsOf(RowKind kind)
{
    // Samples per pixel of libjpeg's output: one palette index for grey, four inks for CMYK, three
    // for RGB.
    return kind == RowKind::GreyPalette ? 1 : kind == RowKind::Cmyk ? 4 : 3;
}

// libjpeg sets the output size from scale_num/scale_denom in jpeg_start_decompress. Grey is
// quantized in one pass to an indexed palette with Floyd-Steinberg dithering. CMYK and YCCK come
// out as CMYK for convertRow, and every other colour space is asked for as RGB.
void configure(jpeg_decompress_struct* codec, int scaleDenom, RowKind* kind)
{
    codec->scale_num = 1;
    codec->scale_denom = static_cast<unsigned int>(scaleDenom);
    codec->dct_method = JDCT_FLOAT;
    codec->do_fancy_upsampling = TRUE;
    codec->do_block_smoothing = TRUE;
    switch (codec->jpeg_color_space) {
    case JCS_GRAYSCALE:
        *kind = RowKind::GreyPalette;
        codec->out_color_space = JCS_GRAYSCALE;
        codec->quantize_colors = TRUE;
        codec->desired_number_of_colors = kGreyLevels;
        codec->dither_mode = JDITHER_FS;
        codec->two_pass_quantize = FALSE;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        *kind = RowKind::Cmyk;
        codec->out_color_space = JCS_CMYK;
        break;
    default:
        *kind = RowKind::Rgb;
        codec->out_color_space = JCS_RGB;
        break;
    }
}

// One ink channel over black to a light level. Adobe's files store inks inverted.
inline std::uint8_t inkToLight(unsigned ink, unsigned black, bool inverted)
{
    // Non-inverted inks are flipped so that, in both cases, 255 means no ink.
    if (!inverted) {
        ink = 255 - ink;
        black = 255 - black;
    }
    // Example: ink 128 over black 255 gives (32640 + 127) / 255 = 128. The added 127 rounds to the
    // nearest level.
    return static_cast<std::uint8_t>((ink * black + 127) / 255);
}

void convertRow(const jpeg_decompress_struct* codec, RowKind kind, const JSAMPLE* in,
                std::uint8_t* out, int width)
{
    if (kind == RowKind::Rgb) {
        std::copy(in, in + 3 * width, out);
        return;
    }
    if (kind == RowKind::GreyPalette) {
        // A grey picture's colormap has one row, mapping each palette index to its grey level,
        // which fills all three channels.
        const JSAMPLE* levels = codec->colormap[0];
        for (int x = 0; x < width; ++x)
            out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = levels[in[x]];
        return;
    }
    const bool inverted = codec->saw_Adobe_marker;
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
        out[0] = inkToLight(in[0], in[3], inverted);
        out[1] = inkToLight(in[1], in[3], inverted);
        out[2] = inkToLight(in[2], in[3], inverted);
    }
}

// Hands the decoded rows to sink as RGB, converting them where they are not RGB already.
// Rows past height and pixels past width (the size the header promised) are not handed on.
// Holds nothing with a destructor: libjpeg's errors jump out of it.
void readRows(jpeg_decompress_struct* codec, RowKind kind, JDIMENSION width, JDIMENSION height,
              DecodedRowSink* sink)
{
    // libjpeg's decoded row goes to the sink untouched only for RGB whose decoded width equals the
    // promised width.
    const bool direct = kind == RowKind::Rgb && width == codec->output_width;
    j_common_ptr common = reinterpret_cast<j_common_ptr>(codec);
    // Both buffers come from libjpeg's image pool, which jpeg_destroy_decompress frees on the
    // normal and the error path alike.
    JSAMPARRAY decoded = (*codec->mem->alloc_sarray)(
        common, JPOOL_IMAGE, codec->output_width * componentsOf(kind), 1);
    JSAMPROW rgb = decoded[0];
    if (!direct) {
        rgb = (*codec->mem->alloc_sarray)(common, JPOOL_IMAGE, width * 3, 1)[0];
        // Zeroed once: when the promised width exceeds the decoded one, the pixels past it stay
        // black in every row.
        std::fill(rgb, rgb + width * 3, 0);
    }
    const int converted = static_cast<int>(std::min(width, codec->output_width));
    while (codec->output_scanline < codec->output_height) {
        const JDIMENSION y = codec->output_scanline;
        jpeg_read_scanlines(codec, decoded, 1);
        // Rows past the promised height are still read, so that libjpeg reaches the end of its
        // output, but they are not handed on.
        if (y >= height)
            continue;
        if (!direct)
            convertRow(codec, kind, decoded[0], rgb, converted);
        sink->takeRow(static_cast<int>(y), rgb);
    }
}

// With sink null, reads the header into *header; otherwise decodes at 1/scaleDenom into
// sink, width x height rows as the header promised. Returns 0 or libjpeg's message code.
// Nothing with a destructor lives across the setjmp.
int runDecoder(const std::uint8_t* data, std::size_t size, JpegHeader* header, int scaleDenom,
               DecodedRowSink* sink)
{
    jpeg_decompress_struct codec;
    LibjpegErrorManager errors;
    codec.err = installLibjpegErrors(errors);
    // libjpeg's error_exit lands here with the code in msg_code. Destroying the codec frees its
    // pools, including the row buffers.
    if (setjmp(errors.jump)) {
        const int code = errors.pub.msg_code;
        jpeg_destroy_decompress(&codec);
        return code;
    }
    jpeg_create_decompress(&codec);
    jpeg_mem_src(&codec, data, static_cast<unsigned long>(size));
    // Only the header run saves APP1 markers, each up to the largest marker length, for
    // orientationOf.
    if (sink == nullptr)
        jpeg_save_markers(&codec, kApp1, 0xFFFF);
    jpeg_read_header(&codec, TRUE);
    if (sink == nullptr) {
        header->width = static_cast<int>(codec.image_width);
        header->height = static_cast<int>(codec.image_height);
        header->orientation = orientationOf(&codec);
    } else {
        RowKind kind = RowKind::Rgb;
        configure(&codec, scaleDenom, &kind);
        jpeg_start_decompress(&codec);
        // The sizes come from the header run through scaledSide, not from libjpeg's output
        // dimensions.
        readRows(&codec, kind, static_cast<JDIMENSION>(scaledSide(header->width, scaleDenom)),
                 static_cast<JDIMENSION>(scaledSide(header->height, scaleDenom)), sink);
    }
    jpeg_destroy_decompress(&codec);
    return 0;
}

// Copies the rows into a picture.
class PictureSink : public DecodedRowSink {
public:
    explicit PictureSink(RgbPicture& picture) : picture_(picture) {}
    void takeRow(int y, const std::uint8_t* pixels) override
    {
        std::copy(pixels, pixels + picture_.stride(), picture_.row(y));
    }

private:
    RgbPicture& picture_;
};

}  // namespace

JpegHeader readJpegHeader(const std::uint8_t* data, std::size_t size)
{
    JpegHeader header;
    // The scale is unused when only the header is read.
    if (const int code = runDecoder(data, size, &header, 1, nullptr))
        throw ConversionError(jpegErrorText(code));
    return header;
}

void decodeJpegRows(const std::uint8_t* data, std::size_t size, const JpegHeader& header,
                    int scaleDenom, DecodedRowSink& sink)
{
    // A copy, since runDecoder takes a non-const pointer; the decode run only reads it.
    JpegHeader promised = header;
    if (const int code = runDecoder(data, size, &promised, scaleDenom, &sink))
        throw ConversionError(jpegErrorText(code));
}

RgbPicture decodeJpegScaled(const std::uint8_t* data, std::size_t size, const JpegHeader& header,
                            int scaleDenom)
{
    // Sized with the same scaledSide values that readRows hands on, so each row lands inside the
    // picture.
    RgbPicture picture(scaledSide(header.width, scaleDenom), scaledSide(header.height, scaleDenom));
    PictureSink sink(picture);
    decodeJpegRows(data, size, header, scaleDenom, sink);
    return picture;
}

}  // namespace druvenke
