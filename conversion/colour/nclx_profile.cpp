/*
 * Turns a photo's numeric colour codes into ICC profile bytes: nclxColoursOf fills an NclxColours
 * from primaries and transfer codes, and nclxProfile builds an lcms2 RGB profile from it with the
 * tone curve curveFor picks. Curves are a formula where one exists, and for PQ and HLG a
 * 4096-point table of signal against tone-mapped light. lcms2 handles are owned through unique_ptr
 * deleters, so they are freed on every path, throws included.
 */
#include "conversion/colour/nclx_profile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>

#include <lcms2.h>

namespace druvenke {
namespace {

// Transfer codes whose curve is sampled into a table, since no parametric formula covers them.
constexpr int kTransferPq = 16;
constexpr int kTransferHlg = 18;
constexpr int kTablePoints = 4096;
constexpr double kReferenceWhite = 203.0;  // cd/m^2, BT.2408's graphics white
// Light, as a fraction of reference white, up to which toneMapped leaves it unchanged.
constexpr double kKnee = 0.8;

struct CurveFree {
    void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
using Curve = std::unique_ptr<cmsToneCurve, CurveFree>;

struct ProfileClose {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileClose>;

// Builds an lcms2 parametric curve of the given type; parameters beyond those given stay 0, and
// type 1 reads only the first, the gamma.
Curve parametric(int type, std::initializer_list<double> parameters)
{
    std::array<cmsFloat64Number, 5> values{};
    std::copy(parameters.begin(), parameters.end(), values.begin());
    return Curve(cmsBuildParametricToneCurve(nullptr, type, values.data()));
}

Curve srgbCurve()
{
    // Type 4 is Y = (aX + b)^g from d up and cX below it; with these values a signal of 0.5 gives
    // about 0.214.
    return parametric(4, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045});
}

// Light relative to reference white for a PQ signal (SMPTE ST 2084).
double pqLight(double signal)
{
    const double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128;
    const double c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
    const double p = std::pow(signal, 1 / m2);
    // The max clamps to 0 below c1, so a signal of 0 gives no light; a signal of 1 gives 10000
    // cd/m^2, about 49 times reference white.
    const double nits = 10000 * std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1 / m1);
    return nits / kReferenceWhite;
}

// Light relative to reference white for an HLG signal (BT.2100), channel by channel.
double hlgLight(double signal)
{
    const double a = 0.17883277, b = 1 - 4 * a, c = 0.5 - a * std::log(4 * a);
    // Both branches give a scene of 1/12 at a signal of 0.5; a signal of 1 gives a scene of about
    // 1, so about 4.9 times reference white.
    const double scene =
        signal <= 0.5 ? signal * signal / 3 : (std::exp((signal - c) / a) + b) / 12;
    return 1000 * std::pow(scene, 1.2) / kReferenceWhite;
}

// Linear up to the knee, then a smooth roll-off towards white.
double toneMapped(double light)
{
    if (light <= kKnee)
        return light;
    // The slope is 1 at the knee, so the curve has no kink; a light of 1 becomes about 0.926, and
    // larger lights approach 1.
    return kKnee + (1 - kKnee) * (1 - std::exp(-(light - kKnee) / (1 - kKnee)));
}

Curve tabulated(double (*light)(double))
{
    std::array<cmsFloat32Number, kTablePoints> table{};
    for (int i = 0; i < kTablePoints; ++i) {
        const double signal = static_cast<double>(i) / (kTablePoints - 1);
        table[static_cast<std::size_t>(i)] =
            static_cast<cmsFloat32Number>(toneMapped(light(signal)));
    }
    return Curve(cmsBuildTabulatedToneCurveFloat(nullptr, kTablePoints, table.data()));
}

Curve curveFor(int transfer)
{
    switch (transfer) {
    case 4:
        return parametric(1, {2.2});
    case 5:
        return parametric(1, {2.8});
    case 8:
        return parametric(1, {1.0});
    case kTransferPq:
        return tabulated(pqLight);
    case kTransferHlg:
        return tabulated(hlgLight);
    // sRGB's curve serves code 13, the display-referred codes the header names, and any unknown
    // code.
    default:
        return srgbCurve();
    }
}

}  // namespace

NclxColours nclxColoursOf(int primaries, int transfer)
{
    struct Primaries {
        int code;
        double red[2], green[2], blue[2], white[2];
    };
    static constexpr double kD65[2] = {0.3127, 0.3290};
    static constexpr double kC[2] = {0.310, 0.316};
    static const Primaries kPrimaries[] = {
        {4, {0.67, 0.33}, {0.21, 0.71}, {0.14, 0.08}, {kC[0], kC[1]}},
        {5, {0.64, 0.33}, {0.29, 0.60}, {0.15, 0.06}, {kD65[0], kD65[1]}},
        {6, {0.630, 0.340}, {0.310, 0.595}, {0.155, 0.070}, {kD65[0], kD65[1]}},
        {7, {0.630, 0.340}, {0.310, 0.595}, {0.155, 0.070}, {kD65[0], kD65[1]}},
        {8, {0.681, 0.319}, {0.243, 0.692}, {0.145, 0.049}, {kC[0], kC[1]}},
        {9, {0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}, {kD65[0], kD65[1]}},
        {11, {0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, {0.314, 0.351}},
        {12, {0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, {kD65[0], kD65[1]}},
        {22, {0.630, 0.340}, {0.295, 0.605}, {0.155, 0.077}, {kD65[0], kD65[1]}},
    };
    NclxColours colours;
    colours.transfer = transfer;
    // Codes are unique, so at most one entry matches; an unknown code leaves NclxColours' default
    // primaries.
    for (const Primaries& known : kPrimaries) {
        if (known.code != primaries)
            continue;
        for (int i = 0; i < 2; ++i) {
            colours.red[i] = known.red[i];
            colours.green[i] = known.green[i];
            colours.blue[i] = known.blue[i];
            colours.white[i] = known.white[i];
        }
    }
    return colours;
}

std::vector<std::uint8_t> nclxProfile(const NclxColours& colours)
{
    const cmsCIExyY white{colours.white[0], colours.white[1], 1.0};
    const cmsCIExyYTRIPLE primaries{{colours.red[0], colours.red[1], 1.0},
                                    {colours.green[0], colours.green[1], 1.0},
                                    {colours.blue[0], colours.blue[1], 1.0}};
    const Curve curve = curveFor(colours.transfer);
    if (!curve)
        throw std::bad_alloc();
    // One curve serves all three channels; it is freed on return, after the profile has been
    // saved.
    cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
    const Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsUInt32Number size = 0;
    // A first save with no buffer only reports the size, which sizes the vector for the second;
    // any lcms2 failure is reported as std::bad_alloc.
    if (!profile || !cmsSaveProfileToMem(profile.get(), nullptr, &size))
        throw std::bad_alloc();
    std::vector<std::uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size))
        throw std::bad_alloc();
    return bytes;
}

}  // namespace druvenke
