#include "conversion/jxl/jxl_photo.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <jxl/decode.h>

#include "conversion/colour/nclx_profile.h"
#include "conversion/jxl/jxl_signature.h"
#include "conversion/messages/error_texts.h"
#include "conversion/reading/whole_picture_photo.h"

namespace druvenke {
namespace {

constexpr const char* kFormat = "JPEG XL";
constexpr std::uint32_t kMaxSide = 65500;

struct DecoderDestroy {
    void operator()(JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
};
using Decoder = std::unique_ptr<JxlDecoder, DecoderDestroy>;

[[noreturn]] void fail(const char* reason)
{
    throw ConversionError(formatErrorText(kFormat, reason));
}

void check(JxlDecoderStatus status)
{
    if (status != JXL_DEC_SUCCESS)
        fail(text::kBitstreamError);
}

// A decoder over data that reports events and keeps the stored orientation.
Decoder decoderFor(const std::uint8_t* data, std::size_t size, int events)
{
    Decoder decoder(JxlDecoderCreate(nullptr));
    if (!decoder)
        throw std::bad_alloc();
    check(JxlDecoderSubscribeEvents(decoder.get(), events));
    check(JxlDecoderSetKeepOrientation(decoder.get(), JXL_TRUE));
    check(JxlDecoderSetUnpremultiplyAlpha(decoder.get(), JXL_TRUE));
    check(JxlDecoderSetInput(decoder.get(), data, size));
    JxlDecoderCloseInput(decoder.get());
    return decoder;
}

// The next event, or a failure for an error or data that ends first.
JxlDecoderStatus next(JxlDecoder* decoder)
{
    const JxlDecoderStatus status = JxlDecoderProcessInput(decoder);
    if (status == JXL_DEC_ERROR)
        fail(text::kBitstreamError);
    if (status == JXL_DEC_NEED_MORE_INPUT)
        fail(text::kCutShort);
    return status;
}

int transferOf(const JxlColorEncoding& encoding)
{
    switch (encoding.transfer_function) {
    case JXL_TRANSFER_FUNCTION_PQ:
        return 16;
    case JXL_TRANSFER_FUNCTION_HLG:
        return 18;
    default:
        return 13;
    }
}

// The colours of the pixels the decoder gives: PQ and HLG through the nclx tone curve, whose
// primaries are the encoding's; anything else through the ICC profile libjxl states for them.
std::vector<std::uint8_t> profileOf(const JxlDecoder* decoder)
{
    JxlColorEncoding encoding{};
    if (JxlDecoderGetColorAsEncodedProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                           &encoding) == JXL_DEC_SUCCESS &&
        (encoding.transfer_function == JXL_TRANSFER_FUNCTION_PQ ||
         encoding.transfer_function == JXL_TRANSFER_FUNCTION_HLG)) {
        NclxColours colours;
        std::copy(encoding.primaries_red_xy, encoding.primaries_red_xy + 2, colours.red);
        std::copy(encoding.primaries_green_xy, encoding.primaries_green_xy + 2, colours.green);
        std::copy(encoding.primaries_blue_xy, encoding.primaries_blue_xy + 2, colours.blue);
        std::copy(encoding.white_point_xy, encoding.white_point_xy + 2, colours.white);
        colours.transfer = transferOf(encoding);
        return nclxProfile(colours);
    }
    std::size_t size = 0;
    if (JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) !=
            JXL_DEC_SUCCESS ||
        size == 0)
        return {};
    std::vector<std::uint8_t> profile(size);
    if (JxlDecoderGetColorAsICCProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                       profile.data(), size) != JXL_DEC_SUCCESS)
        return {};
    return profile;
}

// The pixels of the layers libjxl merges into the first picture: an animation's frames up to
// the first one shown for a while, or every layer of a still picture. Told by the frames'
// headers alone, which libjxl reads without decoding the frames. (Frames kept only to be
// referred to are not told; the decoder wall bounds what they cost.)
std::uint64_t firstPicturePixels(const std::uint8_t* data, std::size_t size, bool animated)
{
    const Decoder decoder = decoderFor(data, size, JXL_DEC_FRAME);
    check(JxlDecoderSetCoalescing(decoder.get(), JXL_FALSE));
    constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t pixels = 0;
    for (JxlDecoderStatus status; (status = next(decoder.get())) != JXL_DEC_SUCCESS;) {
        if (status != JXL_DEC_FRAME)
            continue;
        JxlFrameHeader frame{};
        check(JxlDecoderGetFrameHeader(decoder.get(), &frame));
        const std::uint64_t layer =
            std::uint64_t{frame.layer_info.xsize} * std::uint64_t{frame.layer_info.ysize};
        pixels = layer > kMost - pixels ? kMost : pixels + layer;
        if (frame.is_last || (animated && frame.duration > 0))
            break;
    }
    return pixels;
}

struct Facts {
    WholePicturePhoto::Header header;
    bool grey = false;
};

Facts readHeader(const std::uint8_t* data, std::size_t size)
{
    const Decoder decoder = decoderFor(data, size, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING);
    JxlBasicInfo info{};
    Facts facts;
    for (JxlDecoderStatus status; (status = next(decoder.get())) != JXL_DEC_COLOR_ENCODING;) {
        if (status == JXL_DEC_BASIC_INFO)
            check(JxlDecoderGetBasicInfo(decoder.get(), &info));
        else if (status == JXL_DEC_SUCCESS)
            fail(text::kNoPictureDecoded);
    }
    if (info.xsize == 0 || info.ysize == 0 || info.xsize > kMaxSide || info.ysize > kMaxSide)
        fail(text::kNoPictureDecoded);
    WholePicturePhoto::Header& header = facts.header;
    const int orientation = static_cast<int>(info.orientation);
    header.geometry = {static_cast<int>(info.xsize), static_cast<int>(info.ysize),
                       orientation >= 1 && orientation <= 8 ? orientation : 1};
    facts.grey = info.num_color_channels == 1;
    header.wide = info.bits_per_sample > 8 && !facts.grey;
    header.channels = info.alpha_bits > 0 ? 4 : 3;
    // libjxl decodes into planes of floats of its own, a few of them at once.
    header.libraryBytes = static_cast<std::size_t>(info.xsize) * info.ysize * 16;
    header.decodedPixels = firstPicturePixels(data, size, info.have_animation != JXL_FALSE);
    const std::vector<std::uint8_t> profile = profileOf(decoder.get());
    const PhotoColours colours = facts.grey    ? PhotoColours::Grey
                                 : header.wide ? PhotoColours::Rgb16
                                               : PhotoColours::Rgb;
    header.toSrgb =
        srgbConversionOrWarning(profile.data(), profile.size(), colours, header.colourWarning);
    return facts;
}

// 8-bit grey samples (with alpha or not) spread over RGB in place, from the last pixel back.
void spreadGrey(std::uint8_t* samples, std::size_t pixels, int channels)
{
    const int stored = channels - 2;  // grey, and alpha when there is one
    for (std::size_t i = pixels; i-- > 0;) {
        const std::uint8_t level = samples[i * stored];
        const std::uint8_t alpha = channels == 4 ? samples[i * stored + 1] : 0;
        std::uint8_t* out = samples + i * channels;
        out[0] = out[1] = out[2] = level;
        if (channels == 4)
            out[3] = alpha;
    }
}

class JxlPhoto final : public WholePicturePhoto {
public:
    JxlPhoto(const std::uint8_t* data, std::size_t size, Facts facts)
        : WholePicturePhoto(kFormat, size, std::move(facts.header)), data_(data), size_(size),
          grey_(facts.grey)
    {
    }

protected:
    SamplePicture decodeWhole(ByteBuffer& samples, std::string*) override
    {
        SamplePicture picture = interleavedLayout();
        samples.resize(picture.bytes());
        picture.data = samples.data();
        const JxlPixelFormat format{
            static_cast<std::uint32_t>(grey_ ? picture.channels - 2 : picture.channels),
            picture.wide ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
        const Decoder decoder = decoderFor(data_, size_, JXL_DEC_FULL_IMAGE);
        for (JxlDecoderStatus status; (status = next(decoder.get())) != JXL_DEC_FULL_IMAGE;) {
            if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
                std::size_t needed = 0;
                check(JxlDecoderImageOutBufferSize(decoder.get(), &format, &needed));
                if (needed > samples.size())
                    fail(text::kOtherSizeThanDeclared);
                check(JxlDecoderSetImageOutBuffer(decoder.get(), &format, samples.data(), needed));
            } else if (status == JXL_DEC_SUCCESS) {
                fail(text::kNoPictureDecoded);
            }
        }
        // Grey photos come out 8 bits deep (header.wide is for RGB alone).
        if (grey_)
            spreadGrey(samples.data(), static_cast<std::size_t>(picture.width) * picture.height,
                       picture.channels);
        return picture;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    bool grey_;
};

class JxlFormat final : public PhotoFormat {
public:
    bool ownsBytes(const std::uint8_t* data, std::size_t size) const override
    {
        return jxlSignature(data, size);
    }

    std::unique_ptr<OpenedPhoto> openHeaders(std::uint8_t* data, std::size_t size) const override
    {
        return std::make_unique<JxlPhoto>(data, size, readHeader(data, size));
    }
};

}  // namespace

const PhotoFormat& jxlFormat()
{
    static const JxlFormat format;
    return format;
}

}  // namespace druvenke
