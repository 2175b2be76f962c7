/*
 * Writes a TIFF into memory through libtiff. libtiff's client callbacks read, write and seek
 * within a Sink. encodeTestTiff sets the tags a TiffOptions asks for, turns pixels into stored
 * samples with samplesOf, packs each row with pack, and hands the rows to libtiff as tiles or
 * strips, one directory per page. Only the first page carries the picture, alpha, orientation and
 * profile.
 */
#include "tests/support/tiff_fixture.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>

namespace druvenke::test {
namespace {

// An in-memory file: at is the current offset, and a seek may put it past the end.
struct Sink {
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
};

tmsize_t readSink(thandle_t handle, void* buffer, tmsize_t size)
{
    Sink& sink = *static_cast<Sink*>(handle);
    // Clamped to what is left after at, so a read at or past the end copies nothing and returns 0.
    const std::size_t n = std::min<std::size_t>(
        static_cast<std::size_t>(size), sink.bytes.size() - std::min(sink.at, sink.bytes.size()));
    std::memcpy(buffer, sink.bytes.data() + sink.at, n);
    sink.at += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t writeSink(thandle_t handle, void* buffer, tmsize_t size)
{
    Sink& sink = *static_cast<Sink*>(handle);
    const std::size_t n = static_cast<std::size_t>(size);
    // Writing past the end grows the vector, filling any gap left by a seek with zeros.
    if (sink.bytes.size() < sink.at + n)
        sink.bytes.resize(sink.at + n);
    std::memcpy(sink.bytes.data() + sink.at, buffer, n);
    sink.at += n;
    return size;
}

toff_t seekSink(thandle_t handle, toff_t offset, int whence)
{
    Sink& sink = *static_cast<Sink*>(handle);
    // Any whence other than SEEK_CUR or SEEK_END counts from the start.
    const toff_t base = whence == SEEK_CUR ? sink.at : whence == SEEK_END ? sink.bytes.size() : 0;
    sink.at = static_cast<std::size_t>(base + offset);
    return sink.at;
}

int closeSink(thandle_t)
{
    return 0;
}

toff_t sizeSink(thandle_t handle)
{
    return static_cast<Sink*>(handle)->bytes.size();
}

int mapNothing(thandle_t, void**, toff_t*)
{
    // Returning 0 means the file is not mapped, so libtiff goes through readSink instead.
    return 0;
}

void unmapNothing(thandle_t, void*, toff_t)
{
}

void check(int ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("TIFF fixture: ") + what);
}

// The sample values of a pixel, as the options store them (one plane's worth when planes
// are apart: plane selects it).
std::vector<unsigned> samplesOf(const std::uint8_t* rgb, unsigned alpha, bool withAlpha,
                                const TiffOptions& o, const std::map<unsigned, unsigned>& palette)
{
    // top is the largest value bits can hold, and scaled rounds an 8-bit value onto 0..top: at 4
    // bits, top is 15 and 128 becomes (1920 + 127) / 255 = 8.
    const unsigned top = (1u << o.bits) - 1;
    const auto scaled = [&](unsigned v) { return (v * top + 127) / 255; };
    std::vector<unsigned> s;
    switch (o.photometric) {
    case PHOTOMETRIC_MINISBLACK:
        s = {scaled(rgb[0])};
        break;
    case PHOTOMETRIC_MINISWHITE:
        s = {top - scaled(rgb[0])};
        break;
    case PHOTOMETRIC_PALETTE:
        // The index encodeTestTiff gave this colour; at throws for a colour it never saw.
        s = {palette.at(static_cast<unsigned>(rgb[0]) << 16 | rgb[1] << 8 | rgb[2])};
        break;
    case PHOTOMETRIC_SEPARATED:
        // Cyan, magenta and yellow are the inverted red, green and blue, and black is always 0.
        s = {scaled(255 - rgb[0]), scaled(255 - rgb[1]), scaled(255 - rgb[2]), 0};
        break;
    // RGB, and YCbCr too, whose rows are handed over as RGB (see JPEGCOLORMODE_RGB below).
    default:
        s = {scaled(rgb[0]), scaled(rgb[1]), scaled(rgb[2])};
    }
    if (withAlpha) {
        if (o.associatedAlpha)
            for (unsigned& v : s)
                v = (v * alpha + 127) / 255;
        s.push_back(scaled(alpha));
    }
    return s;
}

// Packs the samples of a run of pixels, MSB first, as TIFF stores bits below 8.
void pack(const std::vector<unsigned>& values, int bits, std::vector<std::uint8_t>& out)
{
    // Sixteen-bit samples are copied in the machine's byte order, two bytes each.
    if (bits == 16) {
        for (unsigned v : values) {
            const std::uint16_t sample = static_cast<std::uint16_t>(v);
            const auto* p = reinterpret_cast<const std::uint8_t*>(&sample);
            out.insert(out.end(), p, p + 2);
        }
        return;
    }
    unsigned acc = 0;
    int used = 0;
    for (unsigned v : values) {
        // Values shift in from the right: at 2 bits, the values 3, 0, 1, 2 make 11 00 01 10, the
        // single byte 0xC6.
        acc = acc << bits | v;
        used += bits;
        if (used == 8) {
            out.push_back(static_cast<std::uint8_t>(acc));
            acc = 0;
            used = 0;
        }
    }
    // A partial byte at the end of a row is left-aligned and padded with zero bits, so 1-bit
    // values 1, 0, 1 give 0xA0. Each row is packed alone, so every row starts on a byte.
    if (used > 0)
        out.push_back(static_cast<std::uint8_t>(acc << (8 - used)));
}

}  // namespace

std::vector<std::uint8_t> encodeTestTiff(const RgbPicture& picture, const TiffOptions& o)
{
    Sink sink;
    // Mode "w8" makes a BigTIFF. The Sink must outlive tiff up to TIFFClose.
    TIFF* tiff = TIFFClientOpen("fixture", o.bigTiff ? "w8" : "w", &sink, readSink, writeSink,
                                seekSink, closeSink, sizeSink, mapNothing, unmapNothing);
    check(tiff != nullptr, "open");
    const bool withAlpha = !o.alpha.empty();
    std::map<unsigned, unsigned> palette;
    std::vector<std::uint16_t> map[3];
    // The colour map has 2^bits entries per channel. Indexes follow the order in which colours
    // first appear, row by row, and more distinct colours than entries throws.
    if (o.photometric == PHOTOMETRIC_PALETTE) {
        for (int i = 0; i < 3; ++i)
            map[i].assign(std::size_t{1} << o.bits, 0);
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const std::uint8_t* p = picture.row(y) + 3 * x;
                const unsigned key = static_cast<unsigned>(p[0]) << 16 | p[1] << 8 | p[2];
                if (palette.count(key) == 0) {
                    const unsigned index = static_cast<unsigned>(palette.size());
                    check(index < map[0].size(), "palette size");
                    palette[key] = index;
                    for (int c = 0; c < 3; ++c)
                        map[c][index] = static_cast<std::uint16_t>(p[c] * 257);
                }
            }
        }
    }
    for (int page = 0; page <= o.laterPages; ++page) {
        const bool first = page == 0;
        // Colour samples are 4 for CMYK, 3 for RGB and YCbCr, and 1 for any other, such as grey
        // and palette; alpha is added on the first page only.
        const int colour = o.photometric == PHOTOMETRIC_SEPARATED ? 4
                           : o.photometric == PHOTOMETRIC_RGB || o.photometric == PHOTOMETRIC_YCBCR
                               ? 3
                               : 1;
        const int samples = colour + (withAlpha && first ? 1 : 0);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, picture.width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, picture.height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, o.bits);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, o.photometric);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, o.compression);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG,
                     o.separatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
        if (o.photometric == PHOTOMETRIC_YCBCR) {
            // With JPEGCOLORMODE_RGB, libtiff's JPEG codec takes RGB rows and converts them to
            // YCbCr itself.
            TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
        }
        if (o.compression == COMPRESSION_JPEG)
            TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 95);
        if (o.photometric == PHOTOMETRIC_PALETTE)
            TIFFSetField(tiff, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
        if (withAlpha && first) {
            const std::uint16_t kind =
                o.associatedAlpha ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &kind);
        }
        if (o.orientation > 0 && first)
            TIFFSetField(tiff, TIFFTAG_ORIENTATION, o.orientation);
        if (!o.iccProfile.empty() && first)
            TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(o.iccProfile.size()),
                         o.iccProfile.data());
        if (o.tileSide > 0) {
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, o.tileSide);
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, o.tileSide);
        } else {
            // YCbCr strips are 16 rows, the block height of 2x2-subsampled JPEG. Other strips have
            // 8192 / width rows, at least 1: width 100 gives 81 rows.
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP,
                         o.photometric == PHOTOMETRIC_YCBCR ? 16
                                                            : std::max(1, 8192 / picture.width));
        }
        if (!first) {
            TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        }
        // Separate planes give one plane per sample. rows[p * height + y] is row y of plane p.
        const int planes = o.separatePlanes ? samples : 1;
        // Rows of every plane, packed as stored.
        std::vector<std::vector<std::uint8_t>> rows(
            static_cast<std::size_t>(planes * picture.height));
        for (int y = 0; y < picture.height; ++y) {
            std::vector<std::vector<unsigned>> values(static_cast<std::size_t>(planes));
            for (int x = 0; x < picture.width; ++x) {
                static const std::uint8_t kBlack[3] = {0, 0, 0};
                // Later pages are black and carry no alpha.
                const std::uint8_t* rgb = first ? picture.row(y) + 3 * x : kBlack;
                const unsigned a =
                    withAlpha ? o.alpha[static_cast<std::size_t>(y) * picture.width + x] : 255;
                const std::vector<unsigned> s = samplesOf(rgb, a, withAlpha && first, o, palette);
                // Contiguous samples interleave in plane 0, while separate ones send sample i to
                // plane i.
                for (int i = 0; i < samples; ++i)
                    values[static_cast<std::size_t>(o.separatePlanes ? i : 0)].push_back(
                        s[static_cast<std::size_t>(i)]);
            }
            for (int p = 0; p < planes; ++p)
                pack(values[static_cast<std::size_t>(p)], o.bits,
                     rows[static_cast<std::size_t>(p * picture.height + y)]);
        }
        if (o.tileSide > 0) {
            const std::size_t tileRow = static_cast<std::size_t>(TIFFTileRowSize(tiff));
            std::vector<std::uint8_t> tile(static_cast<std::size_t>(TIFFTileSize(tiff)));
            for (int p = 0; p < planes; ++p) {
                for (int ty = 0; ty < picture.height; ty += o.tileSide) {
                    for (int tx = 0; tx < picture.width; tx += o.tileSide) {
                        // Each tile is zeroed first, so tiles reaching past the right or bottom
                        // edge are padded with zeros.
                        std::fill(tile.begin(), tile.end(), 0);
                        for (int r = 0; r < o.tileSide && ty + r < picture.height; ++r) {
                            const std::vector<std::uint8_t>& row =
                                rows[static_cast<std::size_t>(p * picture.height + ty + r)];
                            // This is the byte offset of column tx, from the row's bytes per
                            // pixel: width 100, a 300-byte row and tx 64 give 192.
                            const std::size_t from =
                                static_cast<std::size_t>(tx) * row.size() / picture.width;
                            // n stops at the row's end, so the last tile across gets only the
                            // columns that remain.
                            const std::size_t n = std::min(tileRow, row.size() - from);
                            std::copy(row.begin() + from, row.begin() + from + n,
                                      tile.begin() + r * tileRow);
                        }
                        // tx and ty are pixel coordinates, the depth index is 0, and p picks the
                        // plane.
                        check(TIFFWriteTile(tiff, tile.data(), tx, ty, 0,
                                            static_cast<std::uint16_t>(p)) >= 0,
                              "tile");
                    }
                }
            }
        } else {
            // Every row of one plane is written before the next plane's, each plane in row order.
            for (int p = 0; p < planes; ++p)
                for (int y = 0; y < picture.height; ++y)
                    check(TIFFWriteScanline(
                              tiff, rows[static_cast<std::size_t>(p * picture.height + y)].data(),
                              y, static_cast<std::uint16_t>(p)) >= 0,
                          "row");
        }
        check(TIFFWriteDirectory(tiff), "directory");
    }
    // TIFFClose finishes the file in the Sink before its bytes are returned.
    TIFFClose(tiff);
    return sink.bytes;
}

}  // namespace druvenke::test
