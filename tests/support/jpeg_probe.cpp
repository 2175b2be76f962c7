/*
 * Reads a JPEG back with libjpeg in two sessions. The first reads only the header, for the size,
 * components and quantisation tables. The second, given a picture of that size, decodes the pixels
 * into it as RGB. Errors inside readJpeg jump back through setjmp and come out as libjpeg's
 * message code, which probeJpeg turns into a std::runtime_error.
 */
#include "support/jpeg_probe.h"

#include <stdexcept>
#include <string>

#include "conversion/libjpeg_errors.h"

namespace druvenke::test {
namespace {

// One libjpeg session; returns 0 or libjpeg's message code. When picture is null only the
// header is read into probe. Nothing with a destructor lives across the setjmp.
int readJpeg(const std::vector<std::uint8_t>* bytes, JpegProbe* probe, RgbPicture* picture)
{
    jpeg_decompress_struct codec;
    LibjpegErrorManager errors;
    codec.err = installLibjpegErrors(errors);
    // A libjpeg error longjmps here, and the message code is taken before the codec is destroyed.
    if (setjmp(errors.jump)) {
        const int code = errors.pub.msg_code;
        jpeg_destroy_decompress(&codec);
        return code;
    }
    jpeg_create_decompress(&codec);
    jpeg_mem_src(&codec, bytes->data(), static_cast<unsigned long>(bytes->size()));
    jpeg_read_header(&codec, TRUE);
    if (!picture) {
        probe->width = static_cast<int>(codec.image_width);
        probe->height = static_cast<int>(codec.image_height);
        probe->components = codec.num_components;
        // quant_tbl_ptrs holds libjpeg's table slots in number order; tables are taken from slot 0
        // until the first empty slot.
        for (JQUANT_TBL* table : codec.quant_tbl_ptrs) {
            if (!table)
                break;
            probe->quantTables.emplace_back();
            for (int i = 0; i < 64; ++i)
                probe->quantTables.back()[i] = table->quantval[i];
        }
        jpeg_destroy_decompress(&codec);
        return 0;
    }
    codec.out_color_space = JCS_RGB;
    codec.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&codec);
    while (codec.output_scanline < codec.output_height) {
        JSAMPROW row = picture->row(static_cast<int>(codec.output_scanline));
        jpeg_read_scanlines(&codec, &row, 1);
    }
    jpeg_finish_decompress(&codec);
    jpeg_destroy_decompress(&codec);
    return 0;
}

void check(int code)
{
    if (code != 0)
        throw std::runtime_error("libjpeg message " + std::to_string(code));
}

}  // namespace

JpegProbe probeJpeg(const std::vector<std::uint8_t>& bytes)
{
    JpegProbe probe;
    check(readJpeg(&bytes, &probe, nullptr));
    // The picture is sized from the header pass, so the decoding pass writes each output scanline
    // into a row of matching width.
    probe.picture = RgbPicture(probe.width, probe.height);
    check(readJpeg(&bytes, &probe, &probe.picture));
    return probe;
}

}  // namespace druvenke::test
