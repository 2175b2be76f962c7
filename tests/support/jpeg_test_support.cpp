/*
 * Test helpers around libjpeg. encodeTestJpeg turns an RgbPicture into JPEG bytes under
 * JpegOptions, with rowFor converting each row into the components those options ask for.
 * decodeTestJpeg and jpegFacts read bytes back through FixtureDecoder, which owns a decompressor
 * that has already read the header. A libjpeg error in any of these paths prints its message and
 * aborts the process. The remaining functions build test pictures and their expected stored forms,
 * compare pictures, list marker codes, and handle files, file times and a temporary folder.
 */
#include "tests/support/jpeg_test_support.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>

#include <jpeglib.h>

namespace druvenke::test {
namespace {

// Fixtures are made by the tests themselves, so any libjpeg error here is a broken test.
void failHard(j_common_ptr codec)
{
    // format_message fills text with libjpeg's message for the current error. abort then ends the
    // run, since libjpeg expects error_exit not to return.
    char text[JMSG_LENGTH_MAX];
    (*codec->err->format_message)(codec, text);
    std::fprintf(stderr, "libjpeg failed in a test fixture: %s\n", text);
    std::abort();
}

// Drops libjpeg's warnings and trace messages so they print nothing during tests.
void quiet(j_common_ptr, int)
{
}

jpeg_error_mgr* fixtureErrors(jpeg_error_mgr* err)
{
    // jpeg_std_error fills in every default handler first, and only these two are then replaced.
    jpeg_std_error(err);
    err->error_exit = failHard;
    err->emit_message = quiet;
    return err;
}

std::vector<std::uint8_t> rowFor(const RgbPicture& picture, int y, const JpegOptions& options)
{
    const std::uint8_t* p = picture.row(y);
    std::vector<std::uint8_t> row;
    for (int x = 0; x < picture.width; ++x, p += 3) {
        if (options.grayscale) {
            row.push_back(p[1]);
        } else if (options.cmyk) {
            // Inverted CMYK (as Adobe writes it) whose black carries the brightness.
            const int m = std::max({p[0], p[1], p[2]});
            // Each colour channel is scaled by 255 / m with rounding, and m itself becomes the
            // fourth value. For (100, 50, 0), m = 100 gives 255, 128, 0 and 100. A black pixel has
            // m = 0 and gets 255 for all three channels instead of a division by zero.
            for (int c = 0; c < 3; ++c)
                row.push_back(static_cast<std::uint8_t>(m == 0 ? 255 : (p[c] * 255 + m / 2) / m));
            row.push_back(static_cast<std::uint8_t>(m));
        } else {
            row.insert(row.end(), p, p + 3);
        }
    }
    return row;
}

// A decoder that has read the header of bytes, released when it goes away.
struct FixtureDecoder {
    // codec.err points at err, so both are kept as members of one non-copyable object.
    jpeg_decompress_struct codec;
    jpeg_error_mgr err;

    explicit FixtureDecoder(const std::vector<std::uint8_t>& bytes)
    {
        // The error manager is installed before jpeg_create_decompress, as libjpeg requires. A bad
        // header read below then aborts through failHard.
        codec.err = fixtureErrors(&err);
        jpeg_create_decompress(&codec);
        jpeg_mem_src(&codec, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&codec, TRUE);
    }
    ~FixtureDecoder() { jpeg_destroy_decompress(&codec); }
    FixtureDecoder(const FixtureDecoder&) = delete;
    FixtureDecoder& operator=(const FixtureDecoder&) = delete;
};

}  // namespace

std::vector<std::uint8_t> encodeTestJpeg(const RgbPicture& picture, const JpegOptions& options)
{
    jpeg_compress_struct codec;
    jpeg_error_mgr err;
    codec.err = fixtureErrors(&err);
    jpeg_create_compress(&codec);
    // jpeg_mem_dest allocates buffer and updates size as compression writes. The bytes are copied
    // out, and buffer is freed after jpeg_finish_compress.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&codec, &buffer, &size);
    codec.image_width = static_cast<JDIMENSION>(picture.width);
    codec.image_height = static_cast<JDIMENSION>(picture.height);
    codec.input_components = options.grayscale ? 1 : options.cmyk ? 4 : 3;
    codec.in_color_space = options.grayscale ? JCS_GRAYSCALE : options.cmyk ? JCS_CMYK : JCS_RGB;
    // jpeg_set_defaults reads in_color_space and input_components, so those are set first. It also
    // resets scan_info, restart_interval, arith_code, dct_method and the sampling factors, so
    // those settings come after it.
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, options.quality, TRUE);
    if (options.cmyk && options.ycck)
        jpeg_set_colorspace(&codec, JCS_YCCK);
    if (options.progressive)
        jpeg_simple_progression(&codec);
    std::vector<jpeg_scan_info> script;
    for (const ScanStep& step : options.scanScript) {
        jpeg_scan_info scan{};
        scan.comps_in_scan = static_cast<int>(step.components.size());
        for (std::size_t i = 0; i < step.components.size(); ++i)
            scan.component_index[i] = step.components[i];
        scan.Ss = step.ss;
        scan.Se = step.se;
        scan.Ah = step.ah;
        scan.Al = step.al;
        script.push_back(scan);
    }
    if (options.progressive && !script.empty()) {
        // libjpeg keeps only this pointer, so script must stay alive until jpeg_finish_compress,
        // which it does because it lives until the end of this function.
        codec.scan_info = script.data();
        codec.num_scans = static_cast<int>(script.size());
    }
    codec.restart_interval = static_cast<unsigned>(options.restartInterval);
    codec.arith_code = options.arithmetic ? TRUE : FALSE;
    if (options.fullChroma)
        codec.comp_info[0].h_samp_factor = codec.comp_info[0].v_samp_factor = 1;
    if (options.floatDct)
        codec.dct_method = JDCT_FLOAT;
    jpeg_start_compress(&codec, TRUE);
    // Markers must be written between jpeg_start_compress and the first scanline, so they land
    // before the frame header. EXIF is written before any ICC pieces.
    if (options.orientation > 0) {
        const std::vector<std::uint8_t> exif = exifOrientationSegment(options.orientation);
        jpeg_write_marker(&codec, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
    }
    if (!options.iccProfile.empty())
        jpeg_write_icc_profile(&codec, options.iccProfile.data(),
                               static_cast<unsigned>(options.iccProfile.size()));
    for (int y = 0; y < picture.height; ++y) {
        std::vector<std::uint8_t> row = rowFor(picture, y, options);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&codec, rows, 1);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

RgbPicture decodeTestJpeg(const std::vector<std::uint8_t>& bytes, int scaleDenom, bool floatDct)
{
    FixtureDecoder decoder(bytes);
    jpeg_decompress_struct& codec = decoder.codec;
    codec.out_color_space = JCS_RGB;
    // scale_num / scale_denom selects libjpeg's scaled decoding: with scaleDenom 2, a 100 × 60
    // image decodes to 50 × 30. output_width is known only after jpeg_start_decompress, so the
    // picture is made after that call.
    codec.scale_num = 1;
    codec.scale_denom = static_cast<unsigned>(scaleDenom);
    if (floatDct)
        codec.dct_method = JDCT_FLOAT;
    jpeg_start_decompress(&codec);
    RgbPicture picture(static_cast<int>(codec.output_width), static_cast<int>(codec.output_height));
    while (codec.output_scanline < codec.output_height) {
        JSAMPROW row = picture.row(static_cast<int>(codec.output_scanline));
        jpeg_read_scanlines(&codec, &row, 1);
    }
    jpeg_finish_decompress(&codec);
    return picture;
}

JpegFacts jpegFacts(const std::vector<std::uint8_t>& bytes)
{
    FixtureDecoder decoder(bytes);
    const jpeg_decompress_struct& codec = decoder.codec;
    JpegFacts facts;
    facts.components = codec.num_components;
    facts.width = static_cast<int>(codec.image_width);
    facts.height = static_cast<int>(codec.image_height);
    facts.progressive = codec.progressive_mode;
    // At most three components are recorded, so a CMYK file's fourth component is not listed.
    for (int c = 0; c < std::min(3, codec.num_components); ++c) {
        facts.hSampling[c] = codec.comp_info[c].h_samp_factor;
        facts.vSampling[c] = codec.comp_info[c].v_samp_factor;
    }
    // Only tables 0 and 1 are copied, and an absent table leaves its vector empty.
    for (int t = 0; t < 2; ++t) {
        if (codec.quant_tbl_ptrs[t] == nullptr)
            continue;
        std::vector<int>& table = t == 0 ? facts.quantTable0 : facts.quantTable1;
        table.assign(codec.quant_tbl_ptrs[t]->quantval, codec.quant_tbl_ptrs[t]->quantval + 64);
    }
    return facts;
}

std::vector<int> markerSequence(const std::vector<std::uint8_t>& bytes)
{
    std::vector<int> markers;
    std::size_t i = 0;
    // A 0xFF starts a marker unless it is followed by 0x00 (a stuffed byte), another 0xFF (fill)
    // or D0..D7 (a restart). Other markers are recorded and skipped using their 2-byte big-endian
    // length, which counts itself but not the marker bytes. For example, FF E0 00 10 at i = 2
    // moves i to 20.
    while (i + 1 < bytes.size()) {
        if (bytes[i] != 0xFF) {
            ++i;  // entropy-coded data
            continue;
        }
        const int code = bytes[i + 1];
        if (code == 0x00 || code == 0xFF || (code >= 0xD0 && code <= 0xD7)) {
            i += code == 0xFF ? 1 : 2;  // stuffed byte, fill byte or restart marker
            continue;
        }
        markers.push_back(code);
        if (code == 0xD9)
            break;
        // SOI has no length field, and near the end of the data there is no room for one, so only
        // the two marker bytes are stepped over.
        if (code == 0xD8 || i + 3 >= bytes.size()) {
            i += 2;
            continue;
        }
        const std::size_t length = static_cast<std::size_t>(bytes[i + 2] << 8 | bytes[i + 3]);
        // After SOS, the scan data that follows is walked byte by byte until the next real marker.
        i += 2 + length;
    }
    return markers;
}

RgbPicture photoLikePicture(int width, int height, unsigned seed)
{
    RgbPicture picture(width, height);
    // A linear congruential state started from seed gives the same picture for the same seed.
    // noise is the top 4 bits minus 8, so it ranges from -8 to 7.
    unsigned state = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = picture.row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            state = state * 1664525u + 1013904223u;
            const int noise = static_cast<int>(state >> 28) - 8;
            const bool block = ((x / 53) + (y / 41)) % 2 == 0;  // hard edges
            const int r = x * 200 / width + (block ? 40 : 0) + noise;
            const int g = y * 200 / height + (block ? 0 : 30) + noise;
            const int b = (x + y) * 150 / (width + height) + ((x * 7 + y * 3) % 64) + noise;
            p[0] = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
        }
    }
    return picture;
}

RgbPicture positionPicture(int width, int height)
{
    RgbPicture picture(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = picture.row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            // Red runs from 0 at the left edge to 255 at the right, and green from 0 at the top to
            // 255 at the bottom; with width 5, x = 2 gives 127. A picture one pixel wide or high
            // gets 0 on that axis. Blue alternates between 60 and 200 in a checkerboard, so a
            // one-pixel shift shows up.
            p[0] = static_cast<std::uint8_t>(width > 1 ? x * 255 / (width - 1) : 0);
            p[1] = static_cast<std::uint8_t>(height > 1 ? y * 255 / (height - 1) : 0);
            p[2] = static_cast<std::uint8_t>((x + y) % 2 ? 200 : 60);
        }
    }
    return picture;
}

RgbPicture quadrantPicture(int width, int height)
{
    RgbPicture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::memcpy(picture.row(y) + 3 * x,
                        kQuadrantColours[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)], 3);
    return picture;
}

int quadrantError(const RgbPicture& picture)
{
    int error = 0;
    for (int q = 0; q < 4; ++q) {
        // One pixel is sampled at the centre of each quarter. For a width of 100, x is 25 for q =
        // 0 and 2, and 75 for q = 1 and 3.
        const int x = picture.width / 4 + picture.width / 2 * (q % 2);
        const int y = picture.height / 4 + picture.height / 2 * (q / 2);
        for (int c = 0; c < 3; ++c)
            error = std::max(error, std::abs(picture.row(y)[3 * x + c] - kQuadrantColours[q][c]));
    }
    return error;
}

std::vector<std::uint8_t> exifOrientationSegment(int orientation)
{
    return {'E',  'x',
            'i',  'f',
            0,    0,  // EXIF header
            'M',  'M',
            0,    42,
            0,    0,
            0,    8,  // big-endian TIFF, IFD0 at 8
            0,    1,  // one entry
            0x01, 0x12,
            0,    3,
            0,    0,
            0,    1,  // Orientation, SHORT, count 1
            0,    static_cast<std::uint8_t>(orientation),
            0,    0,
            0,    0,
            0,    0};  // no next IFD
}

RgbPicture storedFor(const RgbPicture& upright, int orientation)
{
    const int uw = upright.width, uh = upright.height;
    // Orientations 5 to 8 swap the axes, so the stored picture has width and height exchanged.
    const bool turned = orientation >= 5 && orientation <= 8;
    RgbPicture stored(turned ? uh : uw, turned ? uw : uh);
    for (int sy = 0; sy < stored.height; ++sy)
        for (int sx = 0; sx < stored.width; ++sx) {
            // Where the stored pixel appears once the picture is shown upright.
            int ux = sx, uy = sy;
            // For orientation 6 and a 4 × 3 upright picture, the stored picture is 3 × 4, and
            // stored pixel (0, 0) takes upright pixel (3, 0), the top right. Orientation 1, and
            // any value not in the switch, copies the picture unchanged.
            switch (orientation) {
            case 2:
                ux = uw - 1 - sx;
                break;
            case 3:
                ux = uw - 1 - sx;
                uy = uh - 1 - sy;
                break;
            case 4:
                uy = uh - 1 - sy;
                break;
            case 5:
                ux = sy;
                uy = sx;
                break;
            case 6:
                ux = uw - 1 - sy;
                uy = sx;
                break;
            case 7:
                ux = uw - 1 - sy;
                uy = uh - 1 - sx;
                break;
            case 8:
                ux = sy;
                uy = uh - 1 - sx;
                break;
            }
            std::memcpy(stored.row(sy) + 3 * sx, upright.row(uy) + 3 * ux, 3);
        }
    return stored;
}

std::vector<std::uint8_t> orientedJpeg(const RgbPicture& upright, int orientation,
                                       const std::vector<std::uint8_t>& iccProfile)
{
    const RgbPicture stored = storedFor(upright, orientation);
    JpegOptions options;
    options.orientation = orientation;
    // 4:4:4 keeps each pixel's own chroma instead of sharing one chroma sample over a 2 × 2 block.
    options.fullChroma = true;
    options.iccProfile = iccProfile;
    return encodeTestJpeg(stored, options);
}

int maxDifference(const RgbPicture& a, const RgbPicture& b)
{
    if (a.width != b.width || a.height != b.height)
        throw std::logic_error("pictures differ in size");
    int worst = 0;
    // pixels holds the channels interleaved, so one pass compares every channel of every pixel.
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    return worst;
}

std::vector<std::uint8_t> readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file yields an empty vector rather than an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // The stream's state after the write reports a failure either to open the file or to write to
    // it.
    if (!out)
        throw std::runtime_error("cannot write test file " + path);
}

void setModified(const std::string& path, const timespec& when)
{
    const timespec times[2] = {when, when};
    // The access time and the modification time are both set to when.
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        throw std::runtime_error("cannot set the time of " + path);
}

timespec secondsFromNow(long seconds)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec += seconds;
    return now;
}

TempFolder::TempFolder()
{
    // mkdtemp replaces the trailing XXXXXX in place with a unique suffix and creates the folder;
    // pattern.data() is writable as of C++17.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "druvenke-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    // directory_iterator skips . and .., and sorting makes the order independent of the file
    // system.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace druvenke::test
