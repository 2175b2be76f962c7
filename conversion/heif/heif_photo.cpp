#include "conversion/heif/heif_photo.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <libheif/heif.h>
#include <libheif/heif_plugin.h>

#include "conversion/base/planar_rows.h"
#include "conversion/colour/nclx_profile.h"
#include "conversion/heif/heif_signature.h"
#include "conversion/messages/error_texts.h"
#include "conversion/reading/whole_picture_photo.h"

namespace druvenke {
namespace {

constexpr const char* kFormat = "HEIF";
// No side beyond what any photo has; libheif checks it before it allocates.
constexpr int kMaxSide = 65500;

struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;

struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
using Handle = std::unique_ptr<heif_image_handle, HandleRelease>;

struct ImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
using Image = std::unique_ptr<heif_image, ImageRelease>;

// libheif's memory errors are mostly its own limits refusing what a file declares, so they
// are named as the file's, like any other.
void check(const heif_error& error)
{
    if (error.code != heif_error_Ok)
        throw ConversionError(formatErrorText(kFormat, error.message));
}

// ------------------------------------------------------ what libheif's decoders are given

// The coded data one decoding of a picture has given libheif's decoders. A grid decodes each
// of its cells, a tile that several cells show once for each of them, so it is counted where
// the decoders are, as libheif reads the file, rather than read from the container. A real
// photo's data is decoded once, its parameter sets again with each cell: beyond twice the
// file and a megabyte, the same data is being decoded over and over, as a bomb has it. (The
// cells' pixels lie on the canvas, which the pixels-per-byte rule counts: libheif decodes no
// cell off it, and Debian's libheif limits what an overlay composes.)
class CodedDataTally {
public:
    explicit CodedDataTally(std::size_t fileSize) : fileSize_(fileSize) {}

    // False, from then on, once the data is beyond the file's worth.
    bool take(std::size_t bytes)
    {
        bytes_ += bytes;
        exceeded_ = exceeded_ || bytes_ > 2 * std::uint64_t{fileSize_} + (1u << 20);
        return !exceeded_;
    }
    bool exceeded() const { return exceeded_; }

private:
    std::size_t fileSize_;
    std::uint64_t bytes_ = 0;
    bool exceeded_ = false;
};

// The tally of the decoding on this thread, where libheif decodes every tile when it starts
// no threads of its own; none outside a decoding.
thread_local CodedDataTally* tallyOfThisThread = nullptr;

class TallyingOnThisThread {
public:
    explicit TallyingOnThisThread(CodedDataTally& tally) { tallyOfThisThread = &tally; }
    ~TallyingOnThisThread() { tallyOfThisThread = nullptr; }
    TallyingOnThisThread(const TallyingOnThisThread&) = delete;
    TallyingOnThisThread& operator=(const TallyingOnThisThread&) = delete;
};

heif_error refusedAsTooMuch()
{
    return {heif_error_Decoder_plugin_error, heif_suberror_Unspecified,
            "more coded data than the file holds"};
}

// One of libheif's own decoders (libde265, dav1d), registered over it with a higher priority:
// it passes everything on, tallying the data it is given for the decoding of the thread that
// created it, and refuses once the tally is exceeded. Slot tells the wrapped decoders
// apart: a plugin's functions take no data of their own.
template <int Slot>
class TallyingDecoder {
public:
    static void install(const heif_decoder_plugin* decoder)
    {
        real_ = decoder;
        plugin_.plugin_api_version = std::min(decoder->plugin_api_version, 3);
        plugin_.get_plugin_name = decoder->get_plugin_name;
        plugin_.does_support_format = [](heif_compression_format format) {
            const int priority = real_->does_support_format(format);
            return priority > 0 ? priority + 1 : 0;
        };
        plugin_.new_decoder = create;
        plugin_.free_decoder = destroy;
        plugin_.push_data = push;
        plugin_.decode_image = decode;
        if (plugin_.plugin_api_version >= 2)
            plugin_.set_strict_decoding = strict;
        if (plugin_.plugin_api_version >= 3)
            plugin_.id_name = decoder->id_name;
        heif_register_decoder_plugin(&plugin_);
    }

private:
    struct Context {
        void* decoder;
        CodedDataTally* tally;
    };

    static Context& contextOf(void* decoder) { return *static_cast<Context*>(decoder); }

    static heif_error create(void** decoder)
    {
        auto* context = new (std::nothrow) Context{nullptr, tallyOfThisThread};
        if (context == nullptr)
            return {heif_error_Memory_allocation_error, heif_suberror_Unspecified, "no memory"};
        const heif_error error = real_->new_decoder(&context->decoder);
        if (error.code != heif_error_Ok)
            delete context;
        else
            *decoder = context;
        return error;
    }

    static void destroy(void* decoder)
    {
        real_->free_decoder(contextOf(decoder).decoder);
        delete &contextOf(decoder);
    }

    static heif_error push(void* decoder, const void* data, std::size_t size)
    {
        const Context& context = contextOf(decoder);
        if (context.tally != nullptr && !context.tally->take(size))
            return refusedAsTooMuch();
        return real_->push_data(context.decoder, data, size);
    }

    static heif_error decode(void* decoder, heif_image** image)
    {
        const Context& context = contextOf(decoder);
        if (context.tally != nullptr && context.tally->exceeded())
            return refusedAsTooMuch();
        return real_->decode_image(context.decoder, image);
    }

    static void strict(void* decoder, int flag)
    {
        real_->set_strict_decoding(contextOf(decoder).decoder, flag);
    }

    static inline const heif_decoder_plugin* real_ = nullptr;
    static inline heif_decoder_plugin plugin_{};
};

// libheif's best decoder of format, as libheif gives it: a decoder's descriptor is the
// decoder itself (libheif casts one to the other). None where libheif has none.
const heif_decoder_plugin* bestDecoderOf(heif_compression_format format)
{
    const heif_decoder_descriptor* best = nullptr;
    if (heif_get_decoder_descriptors(format, &best, 1) < 1 || best == nullptr)
        return nullptr;
    return reinterpret_cast<const heif_decoder_plugin*>(best);
}

void initialiseOnce()
{
    static const bool initialised = [] {
        heif_init(nullptr);
        if (const heif_decoder_plugin* hevc = bestDecoderOf(heif_compression_HEVC))
            TallyingDecoder<0>::install(hevc);
        if (const heif_decoder_plugin* av1 = bestDecoderOf(heif_compression_AV1))
            TallyingDecoder<1>::install(av1);
        return true;
    }();
    static_cast<void>(initialised);
}

NclxColours coloursOf(const heif_color_profile_nclx& nclx)
{
    NclxColours colours;
    // libheif fills the numbers in from the primaries code; an unspecified code has none.
    if (nclx.color_primary_white_x > 0) {
        colours.red[0] = nclx.color_primary_red_x;
        colours.red[1] = nclx.color_primary_red_y;
        colours.green[0] = nclx.color_primary_green_x;
        colours.green[1] = nclx.color_primary_green_y;
        colours.blue[0] = nclx.color_primary_blue_x;
        colours.blue[1] = nclx.color_primary_blue_y;
        colours.white[0] = nclx.color_primary_white_x;
        colours.white[1] = nclx.color_primary_white_y;
    }
    colours.transfer = nclx.transfer_characteristics;
    return colours;
}

// The ICC profile of the photo's colours: its own, or one made of its nclx numbers; empty
// when it states none. An empty profile box is a profile that cannot be used: *empty is set.
std::vector<std::uint8_t> profileOf(const heif_image_handle* handle, bool* empty)
{
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        std::vector<std::uint8_t> profile(heif_image_handle_get_raw_color_profile_size(handle));
        // libheif refuses to copy nothing, as heif-convert finds too.
        *empty = profile.empty();
        if (!*empty)
            check(heif_image_handle_get_raw_color_profile(handle, profile.data()));
        return profile;
    }
    if (type != heif_color_profile_type_nclx)
        return {};
    heif_color_profile_nclx* nclx = nullptr;
    const heif_error error = heif_image_handle_get_nclx_color_profile(handle, &nclx);
    // libheif may have made the numbers before it found them wrong.
    const std::unique_ptr<heif_color_profile_nclx, void (*)(heif_color_profile_nclx*)> owned(
        nclx, heif_nclx_color_profile_free);
    if (error.code != heif_error_Ok || nclx == nullptr)
        return {};
    return nclxProfile(coloursOf(*nclx));
}

WholePicturePhoto::Header headerOf(const heif_image_handle* handle)
{
    WholePicturePhoto::Header header;
    // libheif gives the size after the container's turn and crop, and decodes upright.
    header.geometry = {heif_image_handle_get_width(handle), heif_image_handle_get_height(handle),
                       1};
    header.wide = heif_image_handle_get_luma_bits_per_pixel(handle) > 8;
    header.channels = heif_image_handle_has_alpha_channel(handle) ? 4 : 3;
    // The decoder's own planes (Y, Cb, Cr and alpha) beside the interleaved picture.
    header.libraryBytes = static_cast<std::size_t>(header.geometry.width) * header.geometry.height *
                          (header.wide ? 2 : 1) * 4;
    bool emptyProfile = false;
    const std::vector<std::uint8_t> profile = profileOf(handle, &emptyProfile);
    header.toSrgb = srgbConversionOrWarning(profile.data(), profile.size(),
                                            header.wide ? PhotoColours::Rgb16 : PhotoColours::Rgb,
                                            header.colourWarning);
    if (emptyProfile)
        header.colourWarning = colourProfileIgnoredText(text::kProfileUnreadable);
    return header;
}

heif_chroma chromaOf(const WholePicturePhoto::Header& header)
{
    if (header.wide)
        return header.channels == 4 ? heif_chroma_interleaved_RRGGBBAA_LE
                                    : heif_chroma_interleaved_RRGGBB_LE;
    return header.channels == 4 ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
}

class HeifPhoto final : public WholePicturePhoto {
public:
    HeifPhoto(std::size_t size, Context context, Handle handle, Header header)
        : WholePicturePhoto(kFormat, size, std::move(header)), size_(size),
          context_(std::move(context)), handle_(std::move(handle))
    {
    }

protected:
    SamplePicture decodeWhole(ByteBuffer&, std::string* damaged) override
    {
        const SamplePicture picture = decode(handle_.get());
        // Not strict: a damaged tile decodes as what the decoder could make of it.
        if (damaged != nullptr)
            *damaged = lastWarning();
        return picture;
    }

    // A thumbnail the file holds serves a preview when it covers it.
    SamplePicture decodeCovering(int width, int height, ByteBuffer&) override
    {
        const int count = heif_image_handle_get_number_of_thumbnails(handle_.get());
        std::vector<heif_item_id> ids(static_cast<std::size_t>(std::max(count, 0)));
        heif_image_handle_get_list_of_thumbnail_IDs(handle_.get(), ids.data(), count);
        for (const heif_item_id id : ids) {
            heif_image_handle* thumbnail = nullptr;
            if (heif_image_handle_get_thumbnail(handle_.get(), id, &thumbnail).code !=
                heif_error_Ok)
                continue;
            Handle owned(thumbnail);
            if (heif_image_handle_get_width(thumbnail) >= width &&
                heif_image_handle_get_height(thumbnail) >= height)
                return decode(thumbnail);
        }
        return decode(handle_.get());
    }

private:
    SamplePicture decode(const heif_image_handle* handle)
    {
        // libheif turns the decoder's YCbCr into RGB planes first; its interleaved picture
        // would be a second copy of them, so the rows are interleaved here as they are read.
        decodeInto(handle, heif_colorspace_undefined, heif_chroma_undefined);
        if (const std::optional<SamplePlanes> planes = planesOf(image_.get())) {
            rows_.emplace(*planes, heif_image_get_primary_width(image_.get()));
            SamplePicture picture = layout(image_.get(), firstChannel(image_.get()));
            picture.rows = &*rows_;
            return picture;
        }
        rows_.reset();
        decodeInto(handle, heif_colorspace_RGB, chromaOf(header()));
        SamplePicture picture = layout(image_.get(), heif_channel_interleaved);
        int stride = 0;
        picture.data =
            heif_image_get_plane_readonly(image_.get(), heif_channel_interleaved, &stride);
        picture.stride = static_cast<std::size_t>(stride);
        if (picture.data == nullptr)
            throw ConversionError(formatErrorText(kFormat, text::kNoPictureDecoded));
        return picture;
    }

    void decodeInto(const heif_image_handle* handle, heif_colorspace space, heif_chroma chroma)
    {
        heif_decoding_options* options = heif_decoding_options_alloc();
        if (options == nullptr)
            throw std::bad_alloc();
        options->convert_hdr_to_8bit = 0;
        heif_image* decoded = nullptr;
        CodedDataTally tally(size_);
        heif_error error{};
        {
            const TallyingOnThisThread tallying(tally);
            error = heif_decode_image(handle, &decoded, space, chroma, options);
        }
        heif_decoding_options_free(options);
        image_.reset(decoded);
        if (tally.exceeded())
            throw ConversionError(dataTooShortText(kFormat));
        check(error);
    }

    // The decoded planes, when they are full-size RGB or grey planes of the depth and alpha the
    // header promised; else none, and libheif interleaves them.
    std::optional<SamplePlanes> planesOf(const heif_image* image) const
    {
        const heif_colorspace space = heif_image_get_colorspace(image);
        const bool grey = space == heif_colorspace_monochrome;
        if (!grey && !(space == heif_colorspace_RGB &&
                       heif_image_get_chroma_format(image) == heif_chroma_444))
            return std::nullopt;
        const heif_channel channels[4] = {firstChannel(image), heif_channel_G, heif_channel_B,
                                          heif_channel_Alpha};
        const int bits = heif_image_get_bits_per_pixel_range(image, channels[0]);
        if ((bits > 8) != header().wide)
            return std::nullopt;
        SamplePlanes planes;
        planes.wide = header().wide;
        for (int p = 0; p < 4; ++p) {
            if ((grey && (p == 1 || p == 2)) || (p == 3 && header().channels == 3))
                continue;
            if (!heif_image_has_channel(image, channels[p]) ||
                heif_image_get_bits_per_pixel_range(image, channels[p]) != bits ||
                heif_image_get_width(image, channels[p]) != heif_image_get_primary_width(image) ||
                heif_image_get_height(image, channels[p]) != heif_image_get_primary_height(image))
                return std::nullopt;
            int stride = 0;
            planes.plane[p] = heif_image_get_plane_readonly(image, channels[p], &stride);
            planes.stride[p] = static_cast<std::size_t>(stride);
        }
        if (header().channels == 3 && heif_image_has_channel(image, heif_channel_Alpha))
            return std::nullopt;
        return planes;
    }

    // libheif 1.15 writes every warning from the first asked for, whatever room it is given,
    // each over the last one's text; asking from the last warning on gives one, intact.
    std::string lastWarning() const
    {
        const int count = heif_image_get_decoding_warnings(image_.get(), 0, nullptr, 0);
        if (count <= 0)
            return {};
        heif_error warning{};
        heif_image_get_decoding_warnings(image_.get(), count - 1, &warning, 1);
        return damagedDataText(kFormat, warning.message);
    }

    static heif_channel firstChannel(const heif_image* image)
    {
        return heif_image_get_colorspace(image) == heif_colorspace_monochrome ? heif_channel_Y
                                                                              : heif_channel_R;
    }

    SamplePicture layout(const heif_image* image, heif_channel depthChannel) const
    {
        SamplePicture picture;
        picture.width = heif_image_get_primary_width(image);
        picture.height = heif_image_get_primary_height(image);
        picture.channels = header().channels;
        picture.wide = header().wide;
        picture.bits = picture.wide ? heif_image_get_bits_per_pixel_range(image, depthChannel) : 8;
        return picture;
    }

    std::size_t size_;  // the file's
    Context context_;
    Handle handle_;
    Image image_;                     // the last picture decoded
    std::optional<PlanarRows> rows_;  // its rows, when interleaved here
};

class HeifFormat final : public PhotoFormat {
public:
    bool ownsBytes(const std::uint8_t* data, std::size_t size) const override
    {
        return heifSignature(data, size);
    }
    std::unique_ptr<OpenedPhoto> openHeaders(std::uint8_t* data, std::size_t size) const override
    {
        initialiseOnce();
        Context context(heif_context_alloc());
        if (!context)
            throw std::bad_alloc();
        heif_context_set_maximum_image_size_limit(context.get(), kMaxSide);
        // The run's jobs already take every core; tiles decoded on threads of libheif's own
        // as well would only hold more of them in memory at once.
        heif_context_set_max_decoding_threads(context.get(), 0);
        check(heif_context_read_from_memory_without_copy(context.get(), data, size, nullptr));
        heif_image_handle* primary = nullptr;
        check(heif_context_get_primary_image_handle(context.get(), &primary));
        Handle handle(primary);
        WholePicturePhoto::Header header = headerOf(primary);
        return std::make_unique<HeifPhoto>(size, std::move(context), std::move(handle),
                                           std::move(header));
    }
};

}  // namespace

const PhotoFormat& heifFormat()
{
    static const HeifFormat format;
    return format;
}

}  // namespace druvenke
