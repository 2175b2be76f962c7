#include "conversion/colour/colour_profile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <lcms2.h>

#include "conversion/messages/error_texts.h"

namespace druvenke {

struct SrgbConversion::Transform {
    // An RGB photo's pixels in place, or a CMYK photo's inks to RGB.
    cmsHTRANSFORM lcms = nullptr;
    // A grey photo's 256 levels in sRGB, three bytes each.
    std::array<std::uint8_t, 256 * 3> greyLevels{};

    Transform() = default;
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    ~Transform()
    {
        if (lcms != nullptr)
            cmsDeleteTransform(lcms);
    }
};

namespace {

using Transform = SrgbConversion::Transform;

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

// How far a profile may stray from sRGB and still count as sRGB: well under one step of 8
// bits in the curves, and colorants that differ only in how a maker rounded them.
constexpr double kColorantTolerance = 0.002;
constexpr double kCurveTolerance = 0.5 / 255;
constexpr int kCurvePoints = 256;

constexpr cmsUInt32Number kIntent = INTENT_RELATIVE_COLORIMETRIC;
// No cache of the last pixel: the transform is shared between threads.
constexpr cmsUInt32Number kFlags = cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE;

using Curve = std::array<double, kCurvePoints>;

Curve sampled(const cmsToneCurve* curve)
{
    Curve values{};
    for (int i = 0; i < kCurvePoints; ++i)
        values[static_cast<std::size_t>(i)] =
            cmsEvalToneCurveFloat(curve, static_cast<cmsFloat32Number>(i) / (kCurvePoints - 1));
    return values;
}

// sRGB's colorants and tone curve, as lcms2's own sRGB profile has them.
struct SrgbFacts {
    std::array<cmsCIEXYZ, 3> colorants{};
    Curve curve{};
};

constexpr std::array<cmsTagSignature, 3> kColorantTags = {
    cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
constexpr std::array<cmsTagSignature, 3> kCurveTags = {cmsSigRedTRCTag, cmsSigGreenTRCTag,
                                                       cmsSigBlueTRCTag};

const SrgbFacts& srgbFacts()
{
    static const SrgbFacts facts = [] {
        SrgbFacts f;
        const Profile srgb(cmsCreate_sRGBProfile());
        for (std::size_t c = 0; c < 3; ++c)
            f.colorants[c] =
                *static_cast<const cmsCIEXYZ*>(cmsReadTag(srgb.get(), kColorantTags[c]));
        f.curve = sampled(static_cast<const cmsToneCurve*>(cmsReadTag(srgb.get(), kCurveTags[0])));
        return f;
    }();
    return facts;
}

bool curveIsSrgbs(cmsHPROFILE profile, cmsTagSignature tag)
{
    const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile, tag));
    if (curve == nullptr)
        return false;
    const Curve values = sampled(curve);
    const Curve& srgb = srgbFacts().curve;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (std::fabs(values[i] - srgb[i]) > kCurveTolerance)
            return false;
    }
    return true;
}

bool colorantIsSrgbs(cmsHPROFILE profile, std::size_t channel)
{
    const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, kColorantTags[channel]));
    const cmsCIEXYZ& srgb = srgbFacts().colorants[channel];
    return xyz != nullptr && std::fabs(xyz->X - srgb.X) <= kColorantTolerance &&
           std::fabs(xyz->Y - srgb.Y) <= kColorantTolerance &&
           std::fabs(xyz->Z - srgb.Z) <= kColorantTolerance;
}

// Whether converting from profile would leave the pixels as they are. Only profiles made of
// colorants and curves are compared; one made of tables is converted.
bool describesSrgb(cmsHPROFILE profile, PhotoColours colours)
{
    if (!cmsIsMatrixShaper(profile))
        return false;
    if (colours == PhotoColours::Grey)
        return curveIsSrgbs(profile, cmsSigGrayTRCTag);
    for (std::size_t c = 0; c < 3; ++c) {
        if (!colorantIsSrgbs(profile, c) || !curveIsSrgbs(profile, kCurveTags[c]))
            return false;
    }
    return true;
}

// The colour space a photo of these colours needs its profile in, and both their names.
struct SpaceNames {
    cmsColorSpaceSignature space;
    const char* name;
};

SpaceNames spaceOf(PhotoColours colours)
{
    switch (colours) {
    case PhotoColours::Grey:
        return {cmsSigGrayData, text::kGreySpace};
    case PhotoColours::Cmyk:
    case PhotoColours::InvertedCmyk:
        return {cmsSigCmykData, text::kCmykSpace};
    default:
        return {cmsSigRgbData, text::kRgbSpace};
    }
}

// A profile's space is any four bytes it holds, not only those lcms names, so it is kept as
// a number rather than as lcms's enumeration.
std::string nameOf(std::uint32_t space)
{
    for (const PhotoColours c : {PhotoColours::Rgb, PhotoColours::Grey, PhotoColours::Cmyk}) {
        if (spaceOf(c).space == space)
            return spaceOf(c).name;
    }
    return space == cmsSigLabData ? text::kLabSpace : text::kOtherSpace;
}

cmsUInt32Number inputFormat(PhotoColours colours)
{
    switch (colours) {
    case PhotoColours::Grey:
        return TYPE_GRAY_8;
    case PhotoColours::Cmyk:
        return TYPE_CMYK_8;
    case PhotoColours::InvertedCmyk:
        return TYPE_CMYK_8_REV;
    case PhotoColours::Bgr:
        return TYPE_BGR_8;
    case PhotoColours::Rgb16:
        return TYPE_RGB_16;
    default:
        return TYPE_RGB_8;
    }
}

[[noreturn]] void ignore(const std::string& reason)
{
    throw ConversionError(colourProfileIgnoredText(reason));
}

// The transform from profile to sRGB, or null when nothing would change.
std::shared_ptr<const Transform> transformFor(const std::uint8_t* data, std::size_t size,
                                              PhotoColours colours)
{
    const Profile profile(cmsOpenProfileFromMem(data, static_cast<cmsUInt32Number>(size)));
    if (!profile)
        ignore(text::kProfileUnreadable);
    const SpaceNames photo = spaceOf(colours);
    const auto space = static_cast<std::uint32_t>(cmsGetColorSpace(profile.get()));
    if (space != photo.space)
        ignore(profileMismatchText(nameOf(space), photo.name));
    if (colours != PhotoColours::Cmyk && colours != PhotoColours::InvertedCmyk &&
        describesSrgb(profile.get(), colours))
        return nullptr;

    const Profile srgb(cmsCreate_sRGBProfile());
    auto transform = std::make_shared<Transform>();
    const cmsUInt32Number outputFormat = colours == PhotoColours::Bgr ? TYPE_BGR_8 : TYPE_RGB_8;
    transform->lcms = cmsCreateTransform(profile.get(), inputFormat(colours), srgb.get(),
                                         outputFormat, kIntent, kFlags);
    if (transform->lcms == nullptr)
        ignore(text::kProfileUnusable);
    if (colours == PhotoColours::Grey) {
        std::array<std::uint8_t, 256> levels{};
        for (std::size_t i = 0; i < levels.size(); ++i)
            levels[i] = static_cast<std::uint8_t>(i);
        cmsDoTransform(transform->lcms, levels.data(), transform->greyLevels.data(), 256);
        cmsDeleteTransform(transform->lcms);
        transform->lcms = nullptr;
    }
    return transform;
}

// The conversions of the profiles met last. Photos of one camera carry one profile, and
// building its transform costs about as much as converting a result.
class RecentConversions {
public:
    // Finds the transform made for these bytes and colours; false when there is none.
    bool find(const std::uint8_t* data, std::size_t size, PhotoColours colours,
              std::shared_ptr<const Transform>& transform)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->colours == colours && it->profile.size() == size &&
                std::memcmp(it->profile.data(), data, size) == 0) {
                entries_.splice(entries_.begin(), entries_, it);
                transform = it->transform;
                return true;
            }
        }
        return false;
    }

    void keep(const std::uint8_t* data, std::size_t size, PhotoColours colours,
              std::shared_ptr<const Transform> transform)
    {
        if (size > kBytes)
            return;
        Entry entry{std::vector<std::uint8_t>(data, data + size), colours, std::move(transform)};
        const std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_front(std::move(entry));
        bytes_ += size;
        while (entries_.size() > kEntries || bytes_ > kBytes) {
            bytes_ -= entries_.back().profile.size();
            entries_.pop_back();
        }
    }

private:
    static constexpr std::size_t kEntries = 8;
    static constexpr std::size_t kBytes = kColourProfileLimit;

    struct Entry {
        std::vector<std::uint8_t> profile;
        PhotoColours colours;
        std::shared_ptr<const Transform> transform;
    };
    std::mutex mutex_;
    std::list<Entry> entries_;  // most recently used first
    std::size_t bytes_ = 0;
};

RecentConversions& recentConversions()
{
    static RecentConversions recent;
    return recent;
}

}  // namespace

SrgbConversion::SrgbConversion(std::shared_ptr<const Transform> transform, PhotoColours colours)
    : transform_(std::move(transform)), colours_(colours)
{
}

void SrgbConversion::convertPicture(RgbPicture& picture) const
{
    if (!transform_ || picture.empty())
        return;
    const auto width = static_cast<std::size_t>(picture.width);
    if (colours_ == PhotoColours::Grey) {
        const std::uint8_t* levels = transform_->greyLevels.data();
        for (int y = 0; y < picture.height; ++y) {
            std::uint8_t* p = picture.row(y);
            for (std::size_t x = 0; x < width; ++x, p += 3)
                std::memcpy(p, levels + 3 * p[0], 3);
        }
        return;
    }
    if (colours_ != PhotoColours::Rgb)
        return;
    for (int y = 0; y < picture.height; ++y)
        convertPixels(picture.row(y), width);
}

void SrgbConversion::convertPixels(std::uint8_t* pixels, std::size_t count) const
{
    cmsDoTransform(transform_->lcms, pixels, pixels, static_cast<cmsUInt32Number>(count));
}

void SrgbConversion::convertWide(const std::uint16_t* pixels, std::uint8_t* rgb,
                                 std::size_t count) const
{
    cmsDoTransform(transform_->lcms, pixels, rgb, static_cast<cmsUInt32Number>(count));
}

void SrgbConversion::convertInks(const std::uint8_t* inks, std::uint8_t* rgb,
                                 std::size_t count) const
{
    cmsDoTransform(transform_->lcms, inks, rgb, static_cast<cmsUInt32Number>(count));
}

SrgbConversion srgbConversionFor(const std::uint8_t* profile, std::size_t size,
                                 PhotoColours colours)
{
    if (size == 0)
        return {};
    if (size > kColourProfileLimit)
        ignore(profileTooLargeText(kColourProfileLimit));
    std::shared_ptr<const Transform> transform;
    if (!recentConversions().find(profile, size, colours, transform)) {
        transform = transformFor(profile, size, colours);
        recentConversions().keep(profile, size, colours, transform);
    }
    return SrgbConversion(std::move(transform), colours);
}

SrgbConversion srgbConversionOrWarning(const std::uint8_t* profile, std::size_t size,
                                       PhotoColours colours, std::string& warning)
{
    try {
        return srgbConversionFor(profile, size, colours);
    } catch (const ConversionError& ignored) {
        warning = ignored.what();
        return {};
    }
}

}  // namespace druvenke
