/*
 * Builds ICC profiles in memory with lcms2, serialises them to bytes, and converts test pictures
 * from sRGB into such profiles. Each profile maker creates an lcms2 profile and wraps it in a
 * Profile so it is closed on every path. It then hands it to bytesOf. The RGB makers share the D65
 * white point. The picture functions open the profile bytes again, build an 8-bit transform from
 * lcms2's own sRGB through transformed, and patch channels afterwards where the target is grey.
 */
#include "tests/support/colour_profiles.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <lcms2.h>

namespace druvenke::test {
namespace {

// Deleter for a unique_ptr<void>, since lcms2 profile handles are void pointers. The profile is
// closed when its Profile leaves scope, including when a later step throws.
struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

// Frees an lcms2 tone curve. Each Curve here lives until the profile built from it has been made.
struct CurveFree {
    void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
using Curve = std::unique_ptr<cmsToneCurve, CurveFree>;

// Serialises in two calls. The first, with no buffer, only reports the size. The second fills a
// buffer of exactly that size. A null profile, from an lcms2 constructor that failed, throws
// before either call.
ProfileBytes bytesOf(const Profile& profile)
{
    if (!profile)
        throw std::runtime_error("lcms2 could not make a test profile");
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile.get(), nullptr, &size);
    ProfileBytes bytes(size);
    cmsSaveProfileToMem(profile.get(), bytes.data(), &size);
    return bytes;
}

Curve srgbCurve()
{
    // lcms2 parametric type 4 takes gamma, a, b, c, d: Y = (aX + b)^gamma for X >= d, and Y = cX
    // below d. For X = 0.5, (0.5 / 1.055 + 0.055 / 1.055)^2.4 is about 0.214. For X = 0.02, 0.02 /
    // 12.92 is about 0.0015.
    const cmsFloat64Number parameters[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    return Curve(cmsBuildParametricToneCurve(nullptr, 4, parameters));
}

// White point passed to every RGB profile built here, as xyY with Y = 1.
const cmsCIExyY kD65 = {0.3127, 0.3290, 1.0};

ProfileBytes rgbProfile(const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve)
{
    // The same curve serves all three channels. The caller keeps ownership, so the curve must
    // outlive this call.
    cmsToneCurve* curves[3] = {curve, curve, curve};
    return bytesOf(Profile(cmsCreateRGBProfile(&kD65, &primaries, curves)));
}

ProfileBytes rgbProfile(const cmsCIExyYTRIPLE& primaries, double gamma)
{
    // A pure power curve: for gamma 1.8, input 0.5 gives 0.5^1.8, about 0.287.
    const Curve curve(cmsBuildGamma(nullptr, gamma));
    return rgbProfile(primaries, curve.get());
}

const cmsCIExyYTRIPLE kSrgbPrimaries = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};

// Turns a picture's pixels from one profile's numbers into another's, both of the formats.
RgbPicture transformed(const RgbPicture& picture, cmsHPROFILE from, cmsUInt32Number fromFormat,
                       cmsHPROFILE to, cmsUInt32Number toFormat)
{
    // Relative colorimetric intent with no flags. A transform lcms2 cannot build throws instead of
    // returning a picture.
    cmsHTRANSFORM transform =
        cmsCreateTransform(from, fromFormat, to, toFormat, INTENT_RELATIVE_COLORIMETRIC, 0);
    if (transform == nullptr)
        throw std::runtime_error("lcms2 could not make a test transform");
    // The output has the input's size, and each row is transformed in one call of width pixels.
    // Both formats must therefore step three bytes a pixel, as RgbPicture rows do.
    RgbPicture out(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y)
        cmsDoTransform(transform, picture.row(y), out.row(y),
                       static_cast<cmsUInt32Number>(picture.width));
    cmsDeleteTransform(transform);
    return out;
}

// Lab (as lcms2 encodes it in 16 bits) of the sRGB colour the swapped inks make.
int sampleSwappedInks(const cmsUInt16Number in[], cmsUInt16Number out[], void* toLab)
{
    // Sampler called by cmsStageSampleCLut16bit once for each grid node. The node's four inks
    // arrive as 0..65535 and are scaled to 0..1. For cyan alone, (1, 0, 0, 0), the light is red 1,
    // green 0, blue 1, a magenta.
    const double c = in[0] / 65535.0;
    const double m = in[1] / 65535.0;
    const double y = in[2] / 65535.0;
    const double k = in[3] / 65535.0;
    const cmsFloat32Number rgb[3] = {static_cast<cmsFloat32Number>((1 - m) * (1 - k)),
                                     static_cast<cmsFloat32Number>((1 - c) * (1 - k)),
                                     static_cast<cmsFloat32Number>((1 - y) * (1 - k))};
    cmsCIELab lab;
    // toLab is the float sRGB to double Lab transform passed in as cargo. Its result is stored in
    // lcms2's 16-bit Lab encoding for the table.
    cmsDoTransform(static_cast<cmsHTRANSFORM>(toLab), rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    // A true return lets the sampling continue to the next node.
    return TRUE;
}

}  // namespace

ProfileBytes srgbProfile()
{
    return bytesOf(Profile(cmsCreate_sRGBProfile()));
}

ProfileBytes srgbLookalikeProfile()
{
    // The exact parametric curve is sampled at 1024 even steps, i / 1023, and each value is stored
    // in 16 bits: entry 0 is 0 and entry 1023 is 65535. Between entries, the tabulated curve only
    // approximates the parametric one.
    const Curve exact = srgbCurve();
    std::array<cmsUInt16Number, 1024> table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<cmsUInt16Number>(
            std::lround(65535 * cmsEvalToneCurveFloat(exact.get(), static_cast<float>(i) / 1023)));
    const Curve curve(cmsBuildTabulatedToneCurve16(nullptr, 1024, table.data()));
    cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
    Profile profile(cmsCreateRGBProfile(&kD65, &kSrgbPrimaries, curves));
    // Rounded colorants, as a maker's file would hold them.
    for (const cmsTagSignature tag :
         {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag}) {
        // Each colorant tag is read back from the profile just built, rounded to four decimal
        // places (0.43607 becomes 0.4361), and written over the original.
        cmsCIEXYZ xyz = *static_cast<const cmsCIEXYZ*>(cmsReadTag(profile.get(), tag));
        xyz.X = std::round(xyz.X * 1e4) / 1e4;
        xyz.Y = std::round(xyz.Y * 1e4) / 1e4;
        xyz.Z = std::round(xyz.Z * 1e4) / 1e4;
        cmsWriteTag(profile.get(), tag, &xyz);
    }
    // A one-entry multilocalised string, written as the description tag.
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", "Some maker's RGB");
    cmsWriteTag(profile.get(), cmsSigProfileDescriptionTag, description);
    cmsMLUfree(description);
    return bytesOf(profile);
}

ProfileBytes displayP3Profile()
{
    const Curve curve = srgbCurve();
    return rgbProfile({{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}}, curve.get());
}

ProfileBytes adobeRgbProfile()
{
    // 563 / 256 is 2.19921875, a gamma of about 2.2.
    return rgbProfile({{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}}, 563.0 / 256);
}

ProfileBytes gamma18Profile()
{
    return rgbProfile(kSrgbPrimaries, 1.8);
}

ProfileBytes swappedRedGreenProfile()
{
    const Curve curve = srgbCurve();
    // Red and green primaries change places while blue and the curve stay. Converting sRGB red
    // (255, 0, 0) into this profile gives about (0, 255, 0).
    const cmsCIExyYTRIPLE swapped = {kSrgbPrimaries.Green, kSrgbPrimaries.Red, kSrgbPrimaries.Blue};
    return rgbProfile(swapped, curve.get());
}

ProfileBytes greyGamma18Profile()
{
    // Grey profiles take the D50 white point from cmsD50_xyY.
    const Curve curve(cmsBuildGamma(nullptr, 1.8));
    return bytesOf(Profile(cmsCreateGrayProfile(cmsD50_xyY(), curve.get())));
}

ProfileBytes greySrgbCurveProfile()
{
    const Curve curve = srgbCurve();
    return bytesOf(Profile(cmsCreateGrayProfile(cmsD50_xyY(), curve.get())));
}

ProfileBytes swappedInksCmykProfile()
{
    // Starts from an empty profile and sets the header by hand: version 4.3, output class, CMYK
    // data and Lab as the connection space. The A-to-B table below matches this with four inputs
    // and three outputs.
    Profile profile(cmsCreateProfilePlaceholder(nullptr));
    cmsSetProfileVersion(profile.get(), 4.3);
    cmsSetDeviceClass(profile.get(), cmsSigOutputClass);
    cmsSetColorSpace(profile.get(), cmsSigCmykData);
    cmsSetPCS(profile.get(), cmsSigLabData);
    const Profile srgb(cmsCreate_sRGBProfile());
    const Profile lab(cmsCreateLab4Profile(nullptr));
    // Float sRGB in and double Lab out, matching the rgb array and cmsCIELab the sampler uses. The
    // transform is needed only while the table is sampled, and is deleted after.
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb.get(), TYPE_RGB_FLT, lab.get(), TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    // Nine grid points on each of the four ink axes, 6561 nodes in all. Each node is filled by
    // sampleSwappedInks, with flags 0.
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStageSampleCLut16bit(table, sampleSwappedInks, toLab, 0);
    // An A-to-B table is curves, table, curves; these curves change nothing.
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(pipeline, cmsAT_END, table);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(profile.get(), cmsSigAToB0Tag, pipeline);
    cmsWriteTag(profile.get(), cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipelineFree(pipeline);
    cmsDeleteTransform(toLab);
    return bytesOf(profile);
}

RgbPicture inProfile(const RgbPicture& picture, const ProfileBytes& profile)
{
    // Both profiles stay open until transformed has returned.
    const Profile srgb(cmsCreate_sRGBProfile());
    const Profile target(
        cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size())));
    return transformed(picture, srgb.get(), TYPE_RGB_8, target.get(), TYPE_RGB_8);
}

RgbPicture greyInProfile(const RgbPicture& picture, const ProfileBytes& profile)
{
    const Profile srgb(cmsCreate_sRGBProfile());
    const Profile target(
        cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size())));
    // Grey from green into the first byte of each pixel, then spread.
    RgbPicture grey = picture;
    // Each pixel is three bytes, so i steps to each red byte. Red and blue take green's value,
    // making a neutral sRGB grey at the green level.
    for (std::size_t i = 0; i < grey.pixels.size(); i += 3)
        grey.pixels[i] = grey.pixels[i + 2] = grey.pixels[i + 1];
    // Output format of one 8-bit grey channel followed by two extra bytes. lcms2 writes the grey
    // level into the first byte of each three-byte pixel and steps over the other two.
    const cmsUInt32Number greyInRgb =
        COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(2);
    RgbPicture out = transformed(grey, srgb.get(), TYPE_RGB_8, target.get(), greyInRgb);
    // The grey level is copied to the second and third bytes, overwriting whatever the transform
    // left there.
    for (std::size_t i = 0; i < out.pixels.size(); i += 3)
        out.pixels[i + 1] = out.pixels[i + 2] = out.pixels[i];
    return out;
}

RgbPicture swappedRedGreen(const RgbPicture& picture)
{
    RgbPicture out = picture;
    // Exchanges the first two bytes of each three-byte pixel; blue stays.
    for (std::size_t i = 0; i < out.pixels.size(); i += 3)
        std::swap(out.pixels[i], out.pixels[i + 1]);
    return out;
}

double meanDifference(const RgbPicture& a, const RgbPicture& b)
{
    double sum = 0;
    // Sums per-byte absolute differences, so b must have at least as many samples as a. For a 1 x
    // 2 picture differing by 3 in one byte, the sum 3 over 6 samples gives 0.5.
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        sum += std::abs(int{a.pixels[i]} - int{b.pixels[i]});
    // An empty a gives 0 instead of dividing by zero.
    return a.pixels.empty() ? 0 : sum / static_cast<double>(a.pixels.size());
}

}  // namespace druvenke::test
