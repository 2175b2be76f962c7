/*
 * Encodes an RgbPicture, or an animation of several, to JPEG XL bytes with libjxl for tests.
 * JxlOptions choose grey or colour, an alpha plane, lossless or lossy coding, an ICC profile or
 * sRGB, an orientation and upsampling. encodeTestJxl sets the basic info, then the colour
 * encoding, then the frame settings. It then adds each frame's interleaved 8-bit samples from
 * samplesOf and finally drains the output into a growing buffer. Any failing libjxl status throws
 * std::runtime_error naming the step that failed.
 */
#include "tests/support/jxl_fixture.h"

#include <memory>
#include <stdexcept>
#include <string>

#include <jxl/encode.h>

namespace druvenke::test {
namespace {

void check(JxlEncoderStatus status, const char* what)
{
    if (status != JXL_ENC_SUCCESS)
        throw std::runtime_error(std::string("JPEG XL fixture: ") + what);
}

std::vector<std::uint8_t> samplesOf(const RgbPicture& picture, const JxlOptions& o)
{
    // Channels are interleaved per pixel: grey takes red only, colour takes all three, and alpha,
    // when given, follows last. Alpha comes from a row-major plane of width × height bytes.
    std::vector<std::uint8_t> samples;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.row(y) + 3 * x;
            if (o.grey)
                samples.push_back(p[0]);
            else
                samples.insert(samples.end(), p, p + 3);
            if (!o.alpha.empty())
                samples.push_back(o.alpha[static_cast<std::size_t>(y) * picture.width + x]);
        }
    }
    return samples;
}

}  // namespace

std::vector<std::uint8_t> encodeTestJxl(const RgbPicture& picture, const JxlOptions& o)
{
    // The unique_ptr destroys the encoder on every exit, including when check throws.
    const std::unique_ptr<JxlEncoder, void (*)(JxlEncoder*)> encoder(JxlEncoderCreate(nullptr),
                                                                     JxlEncoderDestroy);
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    // With upsampling, the declared size is upsampling times the picture's size, so a 16 × 16
    // picture with 2 declares 32 × 32. ALREADY_DOWNSAMPLED below makes libjxl accept frames at the
    // smaller size.
    info.xsize = static_cast<std::uint32_t>(picture.width * o.upsampling);
    info.ysize = static_cast<std::uint32_t>(picture.height * o.upsampling);
    info.bits_per_sample = 8;
    info.num_color_channels = o.grey ? 1 : 3;
    info.num_extra_channels = o.alpha.empty() ? 0 : 1;
    info.alpha_bits = o.alpha.empty() ? 0 : 8;
    // Lossless coding in libjxl requires uses_original_profile, and an embedded ICC profile also
    // turns it on here.
    info.uses_original_profile = o.lossless || !o.iccProfile.empty() ? JXL_TRUE : JXL_FALSE;
    info.orientation = static_cast<JxlOrientation>(o.orientation);
    if (!o.laterFrames.empty()) {
        info.have_animation = JXL_TRUE;
        // 10 ticks per second, so a frame duration of 1 lasts 100 ms.
        info.animation.tps_numerator = 10;
        info.animation.tps_denominator = 1;
    }
    check(JxlEncoderSetBasicInfo(encoder.get(), &info), "basic info");
    if (!o.iccProfile.empty()) {
        check(JxlEncoderSetICCProfile(encoder.get(), o.iccProfile.data(), o.iccProfile.size()),
              "profile");
    } else {
        JxlColorEncoding colours;
        // The grey form of sRGB matches the single colour channel that grey pictures have.
        JxlColorEncodingSetToSRGB(&colours, o.grey ? JXL_TRUE : JXL_FALSE);
        check(JxlEncoderSetColorEncoding(encoder.get(), &colours), "colours");
    }
    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder.get(), nullptr);
    check(JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, 1), "effort");
    check(JxlEncoderSetFrameLossless(settings, o.lossless ? JXL_TRUE : JXL_FALSE), "lossless");
    if (!o.lossless)
        check(JxlEncoderSetFrameDistance(settings, 0.5f), "distance");
    if (o.upsampling > 1) {
        check(JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_RESAMPLING,
                                               o.upsampling),
              "resampling");
        check(JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_ALREADY_DOWNSAMPLED,
                                               1),
              "downsampled input");
    }
    // The channel count matches samplesOf's layout: 1 or 3 colour channels, plus 1 for alpha. An
    // align of 0 means the rows are packed with no padding.
    const JxlPixelFormat format{
        static_cast<std::uint32_t>((o.grey ? 1 : 3) + (o.alpha.empty() ? 0 : 1)), JXL_TYPE_UINT8,
        JXL_NATIVE_ENDIAN, 0};
    std::vector<const RgbPicture*> frames{&picture};
    for (const RgbPicture& frame : o.laterFrames)
        frames.push_back(&frame);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const RgbPicture* frame = frames[f];
        // Frame headers are set only for animations, and a frame without a duration in durations
        // gets 1 tick. With durations {5} and two later frames, the first frame lasts 5 ticks and
        // the other two last 1 each.
        if (!o.laterFrames.empty()) {
            JxlFrameHeader header;
            JxlEncoderInitFrameHeader(&header);
            header.duration = f < o.durations.size() ? o.durations[f] : 1;
            check(JxlEncoderSetFrameHeader(settings, &header), "frame header");
        }
        const std::vector<std::uint8_t> samples = samplesOf(*frame, o);
        check(JxlEncoderAddImageFrame(settings, &format, samples.data(), samples.size()), "frame");
    }
    // Closing the input after the last frame lets ProcessOutput finish the stream.
    JxlEncoderCloseInput(encoder.get());
    std::vector<std::uint8_t> bytes(4096);
    std::size_t used = 0;
    // ProcessOutput advances next and shrinks room as it writes. used is recomputed from next on
    // each pass, since resizing moves the data. On NEED_MORE_OUTPUT the buffer doubles (4096,
    // 8192, ...) and output resumes at used.
    for (;;) {
        std::uint8_t* next = bytes.data() + used;
        std::size_t room = bytes.size() - used;
        const JxlEncoderStatus status = JxlEncoderProcessOutput(encoder.get(), &next, &room);
        used = static_cast<std::size_t>(next - bytes.data());
        if (status == JXL_ENC_SUCCESS)
            break;
        check(status == JXL_ENC_NEED_MORE_OUTPUT ? JXL_ENC_SUCCESS : status, "output");
        bytes.resize(bytes.size() * 2);
    }
    // Trims the unused tail left by the last doubling.
    bytes.resize(used);
    return bytes;
}

}  // namespace druvenke::test
