#include "conversion/jpeg/jpeg_decoder.h"

#include <algorithm>
#include <new>
#include <vector>

#include <jerror.h>

#include "conversion/base/picture_sink.h"
#include "conversion/colour/ink_inversion.h"
#include "conversion/jpeg/kept_coefficients.h"
#include "conversion/jpeg/libjpeg_errors.h"
#include "conversion/jpeg/piece_source.h"
#include "conversion/jpeg/profile_markers.h"
#include "conversion/messages/error_texts.h"
#include "conversion/reading/exif_orientation.h"
#include "conversion/scaling/fit_to_box.h"

namespace druvenke {
namespace {

constexpr int kGreyLevels = 236;
constexpr int kApp1 = JPEG_APP0 + 1;
// Our own message codes for a picture over the scan limit and over the work its size allows,
// past libjpeg's own codes.
constexpr int kTooManyScans = 1000;
constexpr int kTooMuchWork = 1001;

// The work and memory a file may cause, in proportion to its size, so that a few bytes
// declaring a huge picture in hundreds of scans cannot cost seconds and gigabytes. Every scan
// costs a pass over the blocks of its components; a real photo's data holds at least a bit a
// block in its first scans, so its passes come to tens of blocks a byte, and its coefficients
// (128 bytes a block) to at most about 1 KB a byte. The floors let any picture of a few
// megapixels through whatever its size (a flat colour compresses to almost nothing).
constexpr std::size_t kBlocksPerByte = 1000;
constexpr std::size_t kBlocksFloor = std::size_t{1} << 24;  // well under a second
constexpr std::size_t kCoefficientBytesPerByte = 2048;
constexpr std::size_t kCoefficientBytesFloor = std::size_t{32} << 20;

// Ends decoding once the input has more scans than the limit, or its scans more blocks to
// decode than the file's size allows. libjpeg calls this at every row of every scan while it
// takes the input in.
struct ScanLimit {
    jpeg_progress_mgr pub;
    int limit;
    std::size_t blocksLeft;
    int countedScan;
};

std::size_t blocksOfScan(const jpeg_decompress_struct* codec)
{
    std::size_t blocks = 0;
    for (int c = 0; c < codec->comps_in_scan; ++c) {
        const jpeg_component_info* component = codec->cur_comp_info[c];
        blocks += std::size_t{component->width_in_blocks} * component->height_in_blocks;
    }
    return blocks;
}

void checkScans(j_common_ptr codec)
{
    auto* scans = reinterpret_cast<ScanLimit*>(codec->progress);
    const auto* decoder = reinterpret_cast<j_decompress_ptr>(codec);
    if (decoder->input_scan_number > scans->limit)
        failLibjpeg(codec, kTooManyScans);
    if (decoder->input_scan_number == scans->countedScan)
        return;
    scans->countedScan = decoder->input_scan_number;
    const std::size_t blocks = blocksOfScan(decoder);
    if (blocks > scans->blocksLeft)
        failLibjpeg(codec, kTooMuchWork);
    scans->blocksLeft -= blocks;
}

std::size_t roundUp(std::size_t value, int multiple)
{
    const auto m = static_cast<std::size_t>(multiple);
    return (value + m - 1) / m * m;
}

// The coefficient buffer libjpeg allocates for a picture that comes in several scans.
std::size_t coefficientBytesOf(jpeg_decompress_struct* codec)
{
    if (!jpeg_has_multiple_scans(codec))
        return 0;
    std::size_t bytes = 0;
    for (int c = 0; c < codec->num_components; ++c) {
        const jpeg_component_info& component = codec->comp_info[c];
        bytes += roundUp(component.width_in_blocks, component.h_samp_factor) *
                 roundUp(component.height_in_blocks, component.v_samp_factor) * sizeof(JBLOCK);
    }
    return bytes;
}

bool isExif(const JOCTET* data, std::size_t size)
{
    return size >= 6 && std::equal(data, data + 6, "Exif\0\0");
}

// libjpeg's processor for APP1 segments: keeps the first EXIF one in the marker list, its data
// where it lies in the input, and skips every other. Only for a memory source, which holds
// the whole file in its buffer. Holds nothing with a destructor: libjpeg's errors jump out.
boolean keepFirstExif(j_decompress_ptr codec)
{
    jpeg_source_mgr* source = codec->src;
    const JOCTET* at = source->next_input_byte;
    const std::size_t have = source->bytes_in_buffer;
    // The length counts its own two bytes; a cut-off one skips to the end (libjpeg warns).
    const long length = have >= 2 ? (at[0] << 8 | at[1]) : 2;
    const std::size_t inBuffer = have > 2 ? have - 2 : 0;
    const std::size_t body = std::min(static_cast<std::size_t>(std::max(length - 2, 0L)), inBuffer);
    bool kept = false;
    for (jpeg_saved_marker_ptr m = codec->marker_list; m != nullptr; m = m->next)
        kept = kept || m->marker == kApp1;
    if (!kept && isExif(at + 2, body)) {
        auto* marker = static_cast<jpeg_saved_marker_ptr>((*codec->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(codec), JPOOL_IMAGE, sizeof(jpeg_marker_struct)));
        marker->next = codec->marker_list;
        marker->marker = kApp1;
        marker->original_length = static_cast<unsigned>(body);
        marker->data_length = static_cast<unsigned>(body);
        marker->data = const_cast<JOCTET*>(at + 2);
        codec->marker_list = marker;
    }
    (*source->skip_input_data)(codec, length);
    return TRUE;
}

// Asks libjpeg which components it would decode at 1/8 with the 1x1 inverse DCT.
unsigned dcOnlyAtEighthOf(jpeg_decompress_struct* codec)
{
    codec->scale_num = 1;
    codec->scale_denom = 8;
    jpeg_calc_output_dimensions(codec);
    unsigned components = 0;
    for (int c = 0; c < codec->num_components && c < 32; ++c)
        if (codec->comp_info[c].DCT_scaled_size == 1)
            components |= 1U << c;
    return components;
}

int orientationOf(const jpeg_decompress_struct* codec)
{
    for (jpeg_saved_marker_ptr m = codec->marker_list; m != nullptr; m = m->next) {
        if (m->marker == kApp1 && isExif(m->data, m->data_length))
            return exifOrientation(m->data, m->data_length);
    }
    return 1;
}

PhotoColours coloursOf(const jpeg_decompress_struct* codec)
{
    switch (codec->jpeg_color_space) {
    case JCS_GRAYSCALE:
        return PhotoColours::Grey;
    case JCS_CMYK:
    case JCS_YCCK:
        return codec->saw_Adobe_marker ? PhotoColours::InvertedCmyk : PhotoColours::Cmyk;
    default:
        return PhotoColours::Rgb;
    }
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

// inks: the conversion of a CMYK photo's inks to sRGB, or null for the plain inversion.
void convertRow(const jpeg_decompress_struct* codec, RowKind kind, const SrgbConversion* inks,
                const JSAMPLE* in, std::uint8_t* out, int width)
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
    if (inks != nullptr) {
        inks->convertInks(in, out, static_cast<std::size_t>(width));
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
void readRows(jpeg_decompress_struct* codec, RowKind kind, const SrgbConversion* inks,
              JDIMENSION width, JDIMENSION height, DecodedRowSink* sink)
{
    const bool direct = kind == RowKind::Rgb && width == codec->output_width;
    j_common_ptr common = reinterpret_cast<j_common_ptr>(codec);
    JSAMPARRAY decoded = (*codec->mem->alloc_sarray)(common, JPOOL_IMAGE,
                                                     codec->output_width * componentsOf(kind), 1);
    JSAMPROW rgb = decoded[0];
    if (!direct) {
        rgb = (*codec->mem->alloc_sarray)(common, JPOOL_IMAGE, width * 3, 1)[0];
        std::fill(rgb, rgb + width * 3, 0);
    }
    const int converted = static_cast<int>(std::min(width, codec->output_width));
    while (codec->output_scanline < codec->output_height) {
        const JDIMENSION y = codec->output_scanline;
        jpeg_read_scanlines(codec, decoded, 1);
        if (y >= height)
            continue;
        if (!direct)
            convertRow(codec, kind, inks, decoded[0], rgb, converted);
        sink->takeRow(static_cast<int>(y), rgb);
    }
}

// What a decoding call takes in besides the data, and what it gives back but the picture.
struct DecoderRun {
    int scaleDenom = 1;
    std::size_t libjpegBudget = 1;  // for libjpeg's own buffers (0 would be no limit at all)
    int scanLimit = 0;
    char* warning = nullptr;  // JMSG_LENGTH_MAX bytes for the first warning, or null
    // The stream to read instead of data, without the scans the picture never reads; null
    // or empty: data as it is.
    const std::vector<StreamPiece>* pieces = nullptr;
    // Where the coefficient buffer comes from, or null for libjpeg's own allocation.
    KeptCoefficients* coefficients = nullptr;
};

// Reads the header into *header and the ICC profile into *profile, with why it was not taken.
// Returns 0 or the message code of the failure. Nothing with a destructor lives across the
// setjmp.
int headerOf(const std::uint8_t* data, std::size_t size, JpegHeader* header,
             std::vector<std::uint8_t>* profile, ProfileTaken* taken)
{
    jpeg_decompress_struct codec;
    LibjpegErrorManager errors;
    ProfileMarkers profileMarkers;
    codec.err = installLibjpegErrors(errors);
    if (setjmp(errors.jump)) {
        const int code = errors.pub.msg_code;
        jpeg_destroy_decompress(&codec);
        return code;
    }
    jpeg_create_decompress(&codec);
    jpeg_mem_src(&codec, data, static_cast<unsigned long>(size));
    jpeg_set_marker_processor(&codec, kApp1, keepFirstExif);
    keepProfileMarkers(&codec, profileMarkers);
    jpeg_read_header(&codec, TRUE);
    header->width = static_cast<int>(codec.image_width);
    header->height = static_cast<int>(codec.image_height);
    header->orientation = orientationOf(&codec);
    header->coefficientBytes = coefficientBytesOf(&codec);
    header->colours = coloursOf(&codec);
    *taken = takeProfile(&codec, profileMarkers, *profile);
    header->dcOnlyAtEighth = dcOnlyAtEighthOf(&codec);
    jpeg_destroy_decompress(&codec);
    return 0;
}

// Decodes at 1/run.scaleDenom into sink, as many rows of as many pixels as header promises at
// that scale. Returns 0 or the message code of the failure. Nothing with a destructor lives
// across the setjmp.
int decodeInto(const std::uint8_t* data, std::size_t size, const JpegHeader& header,
               const DecoderRun& run, DecodedRowSink& sink)
{
    jpeg_decompress_struct codec;
    LibjpegErrorManager errors;
    ScanLimit scans{};
    PieceSource pieceSource{};
    codec.err = installLibjpegErrors(errors);
    if (setjmp(errors.jump)) {
        const int code = errors.pub.msg_code;
        jpeg_destroy_decompress(&codec);
        return code;
    }
    jpeg_create_decompress(&codec);
    if (run.coefficients != nullptr)
        takeCoefficientsFrom(&codec, *run.coefficients);
    const bool skipping = run.pieces != nullptr && !run.pieces->empty();
    if (skipping)
        readFromPieces(&codec, pieceSource, *run.pieces);
    else
        jpeg_mem_src(&codec, data, static_cast<unsigned long>(size));
    jpeg_read_header(&codec, TRUE);
    codec.mem->max_memory_to_use = static_cast<long>(run.libjpegBudget);
    scans.pub.progress_monitor = checkScans;
    scans.limit = run.scanLimit;
    scans.blocksLeft = std::max(kBlocksFloor, kBlocksPerByte * size);
    codec.progress = &scans.pub;
    const int scaleDenom = run.scaleDenom;
    RowKind kind = RowKind::Rgb;
    configure(&codec, scaleDenom, &kind);
    // Smoothing would estimate the skipped coefficients, and with none of them there it
    // would rewrite DC values too. The whole stream ends with nothing for it to do.
    if (skipping)
        codec.do_block_smoothing = FALSE;
    jpeg_start_decompress(&codec);
    const SrgbConversion* inks = kind == RowKind::Cmyk && header.toSrgb ? &header.toSrgb : nullptr;
    readRows(&codec, kind, inks, static_cast<JDIMENSION>(scaledSide(header.width, scaleDenom)),
             static_cast<JDIMENSION>(scaledSide(header.height, scaleDenom)), &sink);
    // A picture cut short ends here without an error: libjpeg warns and fills in grey.
    if (run.warning != nullptr)
        std::copy(errors.firstWarning, errors.firstWarning + JMSG_LENGTH_MAX, run.warning);
    jpeg_destroy_decompress(&codec);
    return 0;
}

// The text of a failure that headerOf or decodeInto returned.
std::string failureTextOf(int code, const DecodingLimits& limits)
{
    switch (code) {
    case kTooManyScans:
        return scanLimitText(limits.scanLimit);
    case kTooMuchWork:
        return text::kJpegTooShort;
    case JERR_NO_BACKING_STORE:  // libjpeg wanted more than max_memory_to_use
        return memoryBudgetText(limits.memoryBudget);
    case JERR_OUT_OF_MEMORY:
        return text::kOutOfMemory;
    default:
        return jpegErrorText(code);
    }
}

// What a decoding holds besides libjpeg's own buffers: the source and the picture decoded at
// scale (counted also when its rows go straight on, so that a photo is refused alike either
// way). Counted before anything is allocated, in 64 bits: a few bytes can declare 65500 x
// 65500. Throws memoryBudgetText when that and libjpeg's coefficients exceed the budget.
std::size_t heldWhileDecoding(std::size_t size, const JpegHeader& header, int scaleDenom,
                              const DecodingLimits& limits)
{
    const std::size_t all = decodingMemory(size, header, scaleDenom);
    if (all > limits.memoryBudget)
        throw ConversionError(memoryBudgetText(limits.memoryBudget));
    if (header.coefficientBytes > std::max(kCoefficientBytesFloor, kCoefficientBytesPerByte * size))
        throw ConversionError(text::kJpegTooShort);
    return all - header.coefficientBytes;
}

// The conversion of the photo's colours that its profile asks for, or the warning saying why
// the profile is not used.
void setColourConversion(JpegHeader& header, const std::vector<std::uint8_t>& profile,
                         ProfileTaken taken)
{
    if (taken == ProfileTaken::OutOfMemory)
        throw std::bad_alloc();
    if (taken == ProfileTaken::TooLarge) {
        header.colourWarning = colourProfileIgnoredText(profileTooLargeText(kColourProfileLimit));
    } else if (taken == ProfileTaken::Damaged) {
        header.colourWarning = colourProfileIgnoredText(text::kProfileMarkersDamaged);
    } else {
        header.toSrgb = srgbConversionOrWarning(profile.data(), profile.size(), header.colours,
                                                header.colourWarning);
    }
}

}  // namespace

std::size_t decodingMemory(std::size_t size, const JpegHeader& header, int scaleDenom)
{
    const std::size_t width = static_cast<std::size_t>(scaledSide(header.width, scaleDenom));
    const std::size_t height = static_cast<std::size_t>(scaledSide(header.height, scaleDenom));
    return size + width * height * 3 + header.coefficientBytes;
}

JpegHeader readJpegHeader(const std::uint8_t* data, std::size_t size)
{
    JpegHeader header;
    std::vector<std::uint8_t> profile;
    ProfileTaken taken = ProfileTaken::None;
    if (const int code = headerOf(data, size, &header, &profile, &taken))
        throw ConversionError(failureTextOf(code, DecodingLimits{}));
    setColourConversion(header, profile, taken);
    return header;
}

void decodeJpegRows(const std::uint8_t* data, std::size_t size, const JpegHeader& header,
                    int scaleDenom, DecodedRowSink& sink, const DecodingLimits& limits,
                    std::string* warning, CoefficientMemory* coefficients)
{
    char firstWarning[JMSG_LENGTH_MAX] = "";
    DecoderRun run;
    run.scaleDenom = scaleDenom;
    // At least 1: libjpeg takes 0 as no limit at all.
    const std::size_t held = heldWhileDecoding(size, header, scaleDenom, limits);
    run.libjpegBudget = std::max<std::size_t>(limits.memoryBudget - held, 1);
    KeptCoefficients kept{coefficients, limits.memoryBudget - held, nullptr, {}};
    if (coefficients != nullptr) {
        // The coefficients are counted here, no longer among libjpeg's own buffers.
        run.libjpegBudget =
            std::max<std::size_t>(limits.memoryBudget - held - header.coefficientBytes, 1);
        run.coefficients = &kept;
    }
    run.scanLimit = limits.scanLimit;
    run.warning = firstWarning;
    std::vector<StreamPiece> pieces;
    if (scaleDenom == 8 && limits.skipUnreadScans && header.coefficientBytes > 0)
        pieces = streamWithoutAcScans(data, size, header.dcOnlyAtEighth, limits.scanLimit);
    run.pieces = &pieces;
    if (const int code = decodeInto(data, size, header, run, sink))
        throw ConversionError(failureTextOf(code, limits));
    if (warning != nullptr)
        *warning = firstWarning;
}

RgbPicture decodeJpegScaled(const std::uint8_t* data, std::size_t size, const JpegHeader& header,
                            int scaleDenom, const DecodingLimits& limits, std::string* warning)
{
    // Checked before the picture is allocated.
    heldWhileDecoding(size, header, scaleDenom, limits);
    RgbPicture picture(scaledSide(header.width, scaleDenom), scaledSide(header.height, scaleDenom));
    PictureSink sink(picture);
    decodeJpegRows(data, size, header, scaleDenom, sink, limits, warning);
    return picture;
}

}  // namespace druvenke
