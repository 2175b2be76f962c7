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
    return kind == RowKind::GreyPalette ? 1 : kind == RowKind::Cmyk ? 4 : 3;
}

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
    if (!inverted) {
        ink = 255 - ink;
        black = 255 - black;
    }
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

// Reads the decoded rows into out, converting them where they are not RGB already. Holds
// nothing with a destructor: libjpeg's errors jump out of it.
void readRows(jpeg_decompress_struct* codec, RowKind kind, RgbPicture* out)
{
    // The picture is sized from the header; the rows land straight in it unless they need
    // converting first.
    const JDIMENSION width = std::min<JDIMENSION>(codec->output_width, out->width);
    const JDIMENSION height = std::min<JDIMENSION>(codec->output_height, out->height);
    const bool direct = kind == RowKind::Rgb && width == codec->output_width;
    JSAMPARRAY scratch = nullptr;
    if (!direct)
        scratch = (*codec->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(codec), JPOOL_IMAGE,
                                              codec->output_width * componentsOf(kind), 1);
    while (codec->output_scanline < height) {
        std::uint8_t* target = out->row(static_cast<int>(codec->output_scanline));
        if (direct) {
            jpeg_read_scanlines(codec, &target, 1);
        } else {
            jpeg_read_scanlines(codec, scratch, 1);
            convertRow(codec, kind, scratch[0], target, static_cast<int>(width));
        }
    }
}

// With out null, reads the header into *header; otherwise decodes at 1/scaleDenom into *out,
// which the caller sized from the header. Returns 0 or libjpeg's message code. Nothing with
// a destructor lives across the setjmp.
int runDecoder(const std::uint8_t* data, std::size_t size, JpegHeader* header, int scaleDenom,
               RgbPicture* out)
{
    jpeg_decompress_struct codec;
    LibjpegErrorManager errors;
    codec.err = installLibjpegErrors(errors);
    if (setjmp(errors.jump)) {
        const int code = errors.pub.msg_code;
        jpeg_destroy_decompress(&codec);
        return code;
    }
    jpeg_create_decompress(&codec);
    jpeg_mem_src(&codec, data, static_cast<unsigned long>(size));
    if (out == nullptr)
        jpeg_save_markers(&codec, kApp1, 0xFFFF);
    jpeg_read_header(&codec, TRUE);
    if (out == nullptr) {
        header->width = static_cast<int>(codec.image_width);
        header->height = static_cast<int>(codec.image_height);
        header->orientation = orientationOf(&codec);
    } else {
        RowKind kind = RowKind::Rgb;
        configure(&codec, scaleDenom, &kind);
        jpeg_start_decompress(&codec);
        readRows(&codec, kind, out);
    }
    jpeg_destroy_decompress(&codec);
    return 0;
}

}  // namespace

JpegHeader readJpegHeader(const std::uint8_t* data, std::size_t size)
{
    JpegHeader header;
    if (const int code = runDecoder(data, size, &header, 1, nullptr))
        throw ConversionError(jpegErrorText(code));
    return header;
}

RgbPicture decodeJpegScaled(const std::uint8_t* data, std::size_t size, const JpegHeader& header,
                            int scaleDenom)
{
    RgbPicture picture(scaledSide(header.width, scaleDenom), scaledSide(header.height, scaleDenom));
    JpegHeader ignored;
    if (const int code = runDecoder(data, size, &ignored, scaleDenom, &picture))
        throw ConversionError(jpegErrorText(code));
    return picture;
}

}  // namespace druvenke
