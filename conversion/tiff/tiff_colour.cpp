/*
 * Applies a TIFF's ICC profile and turns pixels read as stored into the decoded picture's RGB or
 * RGBA. readTiffColours decides where the profile goes. For CMYK read as stored it goes into inks;
 * otherwise it goes into the header's conversion, as grey, 16-bit RGB or 8-bit RGB.
 * storedRowToPicture copies a row byte for byte when it already matches the picture. Otherwise it
 * converts each pixel through convertPixels, at 8 or 16 bits, using those inks.
 */
#include "conversion/tiff/tiff_colour.h"

#include <algorithm>
#include <cstring>

#include "conversion/colour/ink_inversion.h"

namespace druvenke {
namespace {

// Turns count stored pixels into the picture's (channels, 8 or 16 bits).
template <typename Sample>
void convertPixels(const Sample* in, Sample* out, std::size_t count, const TiffLayout& layout,
                   int channels, const SrgbConversion& inks)
{
    // The full level of one sample: 255 at 8 bits, 65535 at 16. It is used to flip min-is-white
    // grey and to make premultiplied colours straight.
    constexpr unsigned kFull = sizeof(Sample) == 1 ? 0xFF : 0xFFFF;
    for (std::size_t i = 0; i < count; ++i, in += layout.samples, out += channels) {
        // CMYK is read as stored only at 8 bits, so its samples are read as bytes and three bytes
        // are written out.
        if (layout.colour == 4) {
            std::uint8_t rgb[3];
            const auto* ink = reinterpret_cast<const std::uint8_t*>(in);
            if (inks)
                inks.convertInks(ink, rgb, 1);
            else
                for (int c = 0; c < 3; ++c)
                    rgb[c] = inkToLight(ink[c], ink[3], false);
            std::copy(rgb, rgb + 3, reinterpret_cast<std::uint8_t*>(out));
        } else if (layout.colour == 1) {
            const unsigned level =
                layout.photometric == PHOTOMETRIC_MINISWHITE ? kFull - in[0] : in[0];
            // Grey fills all three channels. Min-is-white is flipped, so a stored 0 becomes 255 at
            // 8 bits.
            out[0] = out[1] = out[2] = static_cast<Sample>(level);
        } else {
            std::copy(in, in + 3, out);
        }
        if (channels == 4) {
            const unsigned alpha = in[layout.alphaAt];
            // alphaAt is the sample right after the colour ones. For example, at 8 bits a
            // premultiplied 64 with alpha 128 becomes (64*255+64)/128 = 128. Alpha 0 and full
            // alpha are left as stored, which also avoids dividing by 0.
            out[3] = static_cast<Sample>(alpha);
            // Premultiplied colours back to straight ones, which the averaging takes.
            if (layout.premultiplied && alpha > 0 && alpha < kFull)
                for (int c = 0; c < 3; ++c)
                    out[c] = static_cast<Sample>(
                        std::min<unsigned>(kFull, (out[c] * kFull + alpha / 2) / alpha));
        }
    }
}

}  // namespace

void readTiffColours(TIFF* tiff, const TiffLayout& layout, WholePicturePhoto::Header& header,
                     SrgbConversion& inks)
{
    std::uint32_t size = 0;
    void* profile = nullptr;
    // A missing or empty profile leaves header and inks untouched.
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &size, &profile) != 1 || size == 0)
        return;
    const auto* bytes = static_cast<const std::uint8_t*>(profile);
    // CMYK read as stored keeps its conversion in inks, which convertPixels applies pixel by
    // pixel, rather than in the header.
    if (layout.asStored && layout.colour == 4) {
        inks = srgbConversionOrWarning(bytes, size, PhotoColours::Cmyk, header.colourWarning);
        return;
    }
    // wide() is true only for RGB read as stored at 16 bits, so 16-bit samples never reach the
    // grey conversion.
    const PhotoColours colours = layout.colour == 1 ? PhotoColours::Grey
                                 : layout.wide()    ? PhotoColours::Rgb16
                                                    : PhotoColours::Rgb;
    // libtiff's RGBA reader has turned CMYK, Lab and the like into RGB already.
    if (layout.asStored || layout.colour != 4)
        header.toSrgb = srgbConversionOrWarning(bytes, size, colours, header.colourWarning);
}

// The copy needs three colour samples, stored straight, with as many bytes a pixel as the picture.
// RGB plus an extra sample that is not alpha has 4 stored bytes against 3 and goes through
// convertPixels, which drops that sample.
void storedRowToPicture(const std::uint8_t* in, std::uint8_t* out, const TiffLayout& layout,
                        const SamplePicture& picture, const SrgbConversion& inks)
{
    // Samples stored as the picture has them (RGB or RGBA, straight) are copied whole.
    if (layout.colour == 3 && !layout.premultiplied &&
        layout.storedPixelBytes() == picture.bytesPerPixel())
        std::memcpy(out, in, picture.rowBytes());
    else if (layout.bits == 16)
        convertPixels(reinterpret_cast<const std::uint16_t*>(in),
                      reinterpret_cast<std::uint16_t*>(out), picture.width, layout,
                      picture.channels, inks);
    else
        convertPixels(in, out, picture.width, layout, picture.channels, inks);
}

}  // namespace druvenke
