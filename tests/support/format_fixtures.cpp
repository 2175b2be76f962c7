/*
 * Encodes test pictures with libspng, libwebp's encoder and mux, and libheif, adding the colour
 * profiles, alpha, orientation and other metadata that each options struct asks for. Each encoder
 * first turns the picture into the sample layout its library takes, using helpers for PNG sample
 * bytes, single WebP bitstreams and HEIF image planes. It then sets the metadata and collects the
 * finished file into Bytes. Library errors go through failed, so a broken fixture throws a
 * runtime_error prefixed "fixture: " instead of returning bytes.
 */
#include "tests/support/format_fixtures.h"

#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include <libheif/heif.h>
#include <spng.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include "tests/support/jpeg_test_support.h"

namespace druvenke::test {
namespace {

[[noreturn]] void failed(const std::string& what)
{
    throw std::runtime_error("fixture: " + what);
}

// ---------------------------------------------------------------------------------- PNG

struct SpngFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

// libspng returns 0 for success. Any other code throws with spng_strerror's text.
void checkSpng(int code, const char* what)
{
    if (code != 0)
        failed(std::string(what) + ": " + spng_strerror(code));
}

// The picture's samples as the PNG stores them: big-endian when 16 bits.
Bytes pngSamples(const RgbPicture& picture, const PngOptions& options,
                 const std::map<std::uint32_t, std::uint8_t>& palette)
{
    Bytes samples;
    // With a palette, alpha goes into the tRNS chunk instead, so samples carry it only for
    // non-indexed colour types.
    const bool alpha = !options.alpha.empty() && !options.palette;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.row(y) + 3 * x;
            std::vector<std::uint8_t> values;
            if (options.palette) {
                // The key packs red, green and blue as encodeTestPng's palette does, so (255, 128,
                // 0) looks up 0xFF8000. at throws for a colour missing from the palette.
                values.push_back(palette.at(p[0] << 16 | p[1] << 8 | p[2]));
            } else if (options.grey) {
                // Grey PNGs take the green channel alone.
                values.push_back(p[1]);
            } else {
                values.assign(p, p + 3);
            }
            if (alpha)
                values.push_back(options.alpha[static_cast<std::size_t>(y) * picture.width + x]);
            for (const std::uint8_t v : values) {
                samples.push_back(v);
                // Writing the byte twice gives v * 257 in big-endian order: 200 becomes C8 C8
                // (51400), and 255 becomes 65535.
                if (options.bitDepth == 16)
                    samples.push_back(v);  // v * 257, big-endian
            }
        }
    }
    return samples;
}

// ---------------------------------------------------------------------------------- WebP

Bytes webpStill(const RgbPicture& picture, const WebpOptions& options)
{
    // Filled by libwebp's one-call encoders. out is released with WebPFree once copied.
    std::uint8_t* out = nullptr;
    std::size_t size = 0;
    const int stride = picture.width * 3;
    // Alpha and lossless both go through RGBA, with 255 for every pixel when no alpha is given.
    // alpha must hold width x height values in row order when not empty.
    if (!options.alpha.empty() || options.lossless) {
        Bytes rgba;
        for (std::size_t i = 0; i < static_cast<std::size_t>(picture.width) * picture.height; ++i) {
            rgba.insert(rgba.end(), picture.pixels.begin() + 3 * i,
                        picture.pixels.begin() + 3 * i + 3);
            rgba.push_back(options.alpha.empty() ? 255 : options.alpha[i]);
        }
        // Lossy encodes use quality 90 in both the RGBA and RGB calls. Strides are four and three
        // bytes a pixel.
        size = options.lossless ? WebPEncodeLosslessRGBA(rgba.data(), picture.width, picture.height,
                                                         picture.width * 4, &out)
                                : WebPEncodeRGBA(rgba.data(), picture.width, picture.height,
                                                 picture.width * 4, 90, &out);
    } else {
        size =
            WebPEncodeRGB(picture.pixels.data(), picture.width, picture.height, stride, 90, &out);
    }
    // These encoders report failure by returning size 0.
    if (size == 0)
        failed("WebP encoding");
    Bytes bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

// Deletes the mux on every path out of encodeTestWebp, including when a frame fails to push.
struct MuxDelete {
    void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};

// ---------------------------------------------------------------------------------- HEIF

void checkHeif(const heif_error& error, const char* what)
{
    // Any code other than heif_error_Ok throws with libheif's message.
    if (error.code != heif_error_Ok)
        failed(std::string(what) + ": " + error.message);
}

// Owns the libheif image filled by fillHeifImage, releasing it when encodeTestHeif returns or
// throws.
struct HeifImage {
    heif_image* image = nullptr;
    ~HeifImage() { heif_image_release(image); }
};

void fillHeifImage(const RgbPicture& picture, const HeifOptions& options, HeifImage& out)
{
    // Chroma follows alpha and depth: interleaved RGB or RGBA bytes at 8 bits, or their 16-bit
    // little-endian forms above 8 bits.
    const bool alpha = !options.alpha.empty();
    const bool wide = options.bitDepth > 8;
    const heif_chroma chroma =
        wide ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
             : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    checkHeif(
        heif_image_create(picture.width, picture.height, heif_colorspace_RGB, chroma, &out.image),
        "image");
    // One interleaved plane holds all channels at options.bitDepth.
    checkHeif(heif_image_add_plane(out.image, heif_channel_interleaved, picture.width,
                                   picture.height, options.bitDepth),
              "plane");
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(out.image, heif_channel_interleaved, &stride);
    const int channels = alpha ? 4 : 3;
    for (int y = 0; y < picture.height; ++y) {
        // Each row's address comes from libheif's stride, not from width times channels.
        std::uint8_t* row = plane + static_cast<std::size_t>(stride) * y;
        for (int x = 0; x < picture.width; ++x) {
            for (int c = 0; c < channels; ++c) {
                // The first three channels come from the picture, the fourth from alpha at the
                // pixel's row-major index.
                const std::uint8_t v =
                    c < 3 ? picture.row(y)[3 * x + c]
                          : options.alpha[static_cast<std::size_t>(y) * picture.width + x];
                if (!wide) {
                    row[x * channels + c] = v;
                    continue;
                }
                // 8 bits spread over 10: v * 1023 / 255, little-endian.
                const unsigned wideValue = (v * 1023u + 127u) / 255u;
                // The +127 rounds to nearest: 128 gives 131071 / 255, that is 514, and 255 gives
                // 1023. 514 is 0x202, stored low byte first as 02 02.
                row[2 * (x * channels + c)] = static_cast<std::uint8_t>(wideValue & 0xFF);
                row[2 * (x * channels + c) + 1] = static_cast<std::uint8_t>(wideValue >> 8);
            }
        }
    }
}

// libheif's writer callback. Each chunk it receives is appended to the Bytes passed as userdata,
// and it always reports success.
heif_error collect(heif_context*, const void* data, std::size_t size, void* userdata)
{
    auto* bytes = static_cast<Bytes*>(userdata);
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), p, p + size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

}  // namespace

Bytes encodeTestPng(const RgbPicture& picture, const PngOptions& options)
{
    std::unique_ptr<spng_ctx, SpngFree> context(spng_ctx_new(SPNG_CTX_ENCODER));
    // The encoder writes into its own buffer, which is fetched after encoding.
    spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(picture.width);
    ihdr.height = static_cast<std::uint32_t>(picture.height);
    // Indexed PNGs are 8 bits whatever bitDepth says. The colour type follows palette first, then
    // grey, then whether alpha is given.
    ihdr.bit_depth = static_cast<std::uint8_t>(options.palette ? 8 : options.bitDepth);
    const bool alpha = !options.alpha.empty();
    ihdr.color_type = options.palette ? SPNG_COLOR_TYPE_INDEXED
                      : options.grey
                          ? (alpha ? SPNG_COLOR_TYPE_GRAYSCALE_ALPHA : SPNG_COLOR_TYPE_GRAYSCALE)
                      : alpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA
                              : SPNG_COLOR_TYPE_TRUECOLOR;
    ihdr.interlace_method = options.interlaced ? SPNG_INTERLACE_ADAM7 : SPNG_INTERLACE_NONE;
    checkSpng(spng_set_ihdr(context.get(), &ihdr), "IHDR");
    std::map<std::uint32_t, std::uint8_t> palette;
    // Palette indices are assigned in scan order when each colour is first seen, so the top-left
    // colour gets index 0. A colour's alpha is that of its first pixel; later pixels of that
    // colour don't change it.
    if (options.palette) {
        spng_plte plte{};
        spng_trns trns{};
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const std::uint8_t* p = picture.row(y) + 3 * x;
                const std::uint32_t key = p[0] << 16 | p[1] << 8 | p[2];
                if (palette.count(key) > 0)
                    continue;
                // The 257th distinct colour throws, since indices are 8 bits.
                if (palette.size() == 256)
                    failed("more than 256 colours for a palette");
                const auto index = static_cast<std::uint8_t>(palette.size());
                palette[key] = index;
                plte.entries[index] = {p[0], p[1], p[2], 255};
                trns.type3_alpha[index] =
                    alpha ? options.alpha[static_cast<std::size_t>(y) * picture.width + x] : 255;
            }
        }
        plte.n_entries = static_cast<std::uint32_t>(palette.size());
        checkSpng(spng_set_plte(context.get(), &plte), "PLTE");
        // tRNS is written only when alpha is given, with one entry per palette colour.
        if (alpha) {
            trns.n_type3_entries = plte.n_entries;
            checkSpng(spng_set_trns(context.get(), &trns), "tRNS");
        }
    }
    if (!options.iccProfile.empty()) {
        spng_iccp iccp{};
        // The iCCP chunk's profile name is always "photo".
        std::strcpy(iccp.profile_name, "photo");
        iccp.profile_len = options.iccProfile.size();
        iccp.profile =
            reinterpret_cast<char*>(const_cast<std::uint8_t*>(options.iccProfile.data()));
        checkSpng(spng_set_iccp(context.get(), &iccp), "iCCP");
    }
    Bytes exif;
    if (options.orientation > 0) {
        // PNG's eXIf holds the TIFF stream alone.
        exif = exifOrientationSegment(options.orientation);
        exif.erase(exif.begin(), exif.begin() + 6);
        spng_exif chunk{exif.size(), reinterpret_cast<char*>(exif.data())};
        checkSpng(spng_set_exif(context.get(), &chunk), "eXIf");
    }
    // Samples are built after the palette so pngSamples can map each pixel to its index.
    Bytes samples = pngSamples(picture, options, palette);
    // SPNG_ENCODE_FINALIZE ends the file after the image data, so the buffer fetched next is a
    // complete PNG.
    checkSpng(spng_encode_image(context.get(), samples.data(), samples.size(), SPNG_FMT_PNG,
                                SPNG_ENCODE_FINALIZE),
              "encoding");
    std::size_t size = 0;
    int error = 0;
    void* png = spng_get_png_buffer(context.get(), &size, &error);
    checkSpng(error, "buffer");
    // The buffer is copied into bytes and then released with free.
    Bytes bytes(static_cast<std::uint8_t*>(png), static_cast<std::uint8_t*>(png) + size);
    std::free(png);
    return bytes;
}

Bytes encodeTestWebp(const RgbPicture& picture, const WebpOptions& options)
{
    std::unique_ptr<WebPMux, MuxDelete> mux(WebPMuxNew());
    // Every frame uses the same options, so when alpha is given each later frame must have the
    // first picture's pixel count.
    std::vector<Bytes> frames{webpStill(picture, options)};
    for (const RgbPicture& frame : options.laterFrames)
        frames.push_back(webpStill(frame, options));
    const bool ownCanvas = options.canvasWidth > 0;
    // A single frame with no canvas size is stored as a still image. More frames, or any canvas
    // width, make an animation.
    if (frames.size() == 1 && !ownCanvas) {
        const WebPData image{frames[0].data(), frames[0].size()};
        WebPMuxSetImage(mux.get(), &image, 1);
    } else {
        for (const Bytes& frame : frames) {
            WebPMuxFrameInfo info{};
            info.bitstream = {frame.data(), frame.size()};
            info.duration = 100;
            // Every frame lasts 100 ms, sits at frameX, frameY, and neither blends with nor is
            // disposed from the canvas.
            info.id = WEBP_CHUNK_ANMF;
            info.dispose_method = WEBP_MUX_DISPOSE_NONE;
            info.blend_method = WEBP_MUX_NO_BLEND;
            info.x_offset = options.frameX;
            info.y_offset = options.frameY;
            if (WebPMuxPushFrame(mux.get(), &info, 1) != WEBP_MUX_OK)
                failed("WebP frame");
        }
        // Background colour 0xFFFFFFFF and loop count 0, which WebP reads as looping forever. The
        // canvas is the options' size when set, else the picture's.
        const WebPMuxAnimParams params{0xFFFFFFFF, 0};
        WebPMuxSetAnimationParams(mux.get(), &params);
        WebPMuxSetCanvasSize(mux.get(), ownCanvas ? options.canvasWidth : picture.width,
                             ownCanvas ? options.canvasHeight : picture.height);
    }
    if (!options.iccProfile.empty()) {
        const WebPData profile{options.iccProfile.data(), options.iccProfile.size()};
        WebPMuxSetChunk(mux.get(), "ICCP", &profile, 1);
    }
    Bytes exif;
    if (options.orientation > 0) {
        exif = exifOrientationSegment(options.orientation);
        // Drops the same six leading bytes as the PNG path does, leaving the TIFF stream.
        exif.erase(exif.begin(), exif.begin() + 6);
        const WebPData chunk{exif.data(), exif.size()};
        WebPMuxSetChunk(mux.get(), "EXIF", &chunk, 1);
    }
    WebPData assembled{nullptr, 0};
    // Assembly fills a WebPData that WebPDataClear releases after it is copied.
    if (WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK)
        failed("WebP assembly");
    Bytes bytes(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    return bytes;
}

Bytes encodeTestHeif(const RgbPicture& picture, const HeifOptions& options)
{
    // libheif is initialised on each call. The context and encoder are released by their
    // unique_ptrs if any check throws.
    heif_init(nullptr);
    std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(),
                                                                   heif_context_free);
    heif_encoder* encoder = nullptr;
    checkHeif(
        heif_context_get_encoder_for_format(
            context.get(), options.avif ? heif_compression_AV1 : heif_compression_HEVC, &encoder),
        "encoder");
    std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> ownedEncoder(encoder,
                                                                        heif_encoder_release);
    heif_encoder_set_lossy_quality(encoder, options.quality);
    // The fastest settings: fixtures need a valid file, not a small one, and the tests run
    // under sanitizers too.
    heif_encoder_set_parameter(encoder, options.avif ? "speed" : "preset",
                               options.avif ? "9" : "ultrafast");
    HeifImage image;
    fillHeifImage(picture, options, image);
    // A static zero byte gives the empty profile a valid pointer with length 0.
    static const std::uint8_t kNothing = 0;
    if (!options.iccProfile.empty() || options.emptyProfile)
        checkHeif(heif_image_set_raw_color_profile(
                      image.image, "prof",
                      options.emptyProfile ? &kNothing : options.iccProfile.data(),
                      options.emptyProfile ? 0 : options.iccProfile.size()),
                  "profile");
    heif_color_profile_nclx* nclx = nullptr;
    // Only a positive primaries code adds nclx. The transfer code goes in as given, the matrix
    // code is fixed at 6, and samples are marked full range.
    if (options.nclxPrimaries > 0) {
        nclx = heif_nclx_color_profile_alloc();
        heif_nclx_color_profile_set_color_primaries(
            nclx, static_cast<std::uint16_t>(options.nclxPrimaries));
        heif_nclx_color_profile_set_transfer_characteristics(
            nclx, static_cast<std::uint16_t>(options.nclxTransfer));
        heif_nclx_color_profile_set_matrix_coefficients(nclx, 6);
        nclx->full_range_flag = 1;
        checkHeif(heif_image_set_nclx_color_profile(image.image, nclx), "nclx");
    }
    heif_encoding_options* encoding = heif_encoding_options_alloc();
    encoding->image_orientation = static_cast<heif_orientation>(options.rotation);
    // The same nclx profile goes to the image and to the encoding options, so it is freed only
    // after encoding.
    encoding->output_nclx_profile = nclx;
    // Without this, libheif leaves the nclx box out for an old macOS decoder.
    encoding->macOS_compatibility_workaround_no_nclx_profile = 0;
    heif_image_handle* handle = nullptr;
    const heif_error encoded =
        heif_context_encode_image(context.get(), image.image, encoder, encoding, &handle);
    // Options and nclx are freed before the result is checked, so a failed encode leaves neither
    // allocated.
    heif_encoding_options_free(encoding);
    heif_nclx_color_profile_free(nclx);
    checkHeif(encoded, "encoding");
    if (options.thumbnailSize > 0) {
        heif_image_handle* thumbnail = nullptr;
        // A thumbnail of the same image fitting thumbnailSize, made with the same encoder. Its
        // handle is released at once.
        checkHeif(heif_context_encode_thumbnail(context.get(), image.image, handle, encoder,
                                                nullptr, options.thumbnailSize, &thumbnail),
                  "thumbnail");
        heif_image_handle_release(thumbnail);
    }
    if (options.exifOrientation > 0) {
        // libheif puts the offset of the TIFF header before it, as the Exif item needs.
        const Bytes exif = exifOrientationSegment(options.exifOrientation);
        // Exif attaches to the primary image's handle, so handle is released only after this.
        checkHeif(heif_context_add_exif_metadata(context.get(), handle, exif.data(),
                                                 static_cast<int>(exif.size())),
                  "EXIF");
    }
    heif_image_handle_release(handle);
    Bytes bytes;
    // Writer API version 1, with collect appending into bytes.
    heif_writer writer{1, collect};
    checkHeif(heif_context_write(context.get(), &writer, &bytes), "writing");
    return bytes;
}

}  // namespace druvenke::test
