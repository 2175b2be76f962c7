// A photo's embedded ICC colour profile: whether it changes the photo's colours, and the
// conversion of its pixels from it to sRGB (lcms2, relative colorimetric intent with black
// point compensation, as photo editors convert by default). Results are untagged, and
// browsers take untagged pictures as sRGB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "conversion/base/rgb_picture.h"

namespace druvenke {

// What a photo's pixels are before they become RGB.
enum class PhotoColours {
    Rgb,
    Bgr,    // RGB stored blue first, as bitmaps store their rows
    Rgb16,  // RGB of 16 bits a sample in the machine's order, as wide decoders give it
    Grey,
    Cmyk,          // inks, 255 full
    InvertedCmyk,  // inks stored inverted (0 full), as Adobe's files store them
};

// The largest profile taken: real ones are a few KB (cameras, phones) to about 2 MB (press
// CMYK); a larger one is ignored, so it cannot stretch a photo's memory.
inline constexpr std::size_t kColourProfileLimit = std::size_t{4} << 20;

// The conversion of one photo's pixels to sRGB. Copies share one lcms2 transform, which may be
// used from several threads at once.
class SrgbConversion {
public:
    struct Transform;

    // Converts nothing.
    SrgbConversion() = default;
    SrgbConversion(std::shared_ptr<const Transform> transform, PhotoColours colours);

    // False when nothing changes: no profile, or one that describes sRGB itself.
    explicit operator bool() const { return transform_ != nullptr; }
    PhotoColours colours() const { return colours_; }

    // Converts an RGB picture made from the photo, in place: for an RGB photo its pixels, for
    // a grey one its grey levels (read from the red channel; the photo decodes with the three
    // equal). The stretch onto the result is nearest-neighbour, so converting the result gives
    // the pixels converting the decoded picture would, for less work. Does nothing for a CMYK
    // photo, whose inks must be converted as they are decoded (convertInks).
    void convertPicture(RgbPicture& picture) const;

    // Converts count pixels of an RGB or BGR photo in place, in the order colours() says.
    void convertPixels(std::uint8_t* pixels, std::size_t count) const;

    // Converts count pixels of an Rgb16 photo (three samples each) to 8-bit sRGB in rgb.
    void convertWide(const std::uint16_t* pixels, std::uint8_t* rgb, std::size_t count) const;

    // Converts count pixels of a CMYK photo (four bytes each, as colours() says) to RGB (three
    // bytes each) in rgb. Only for a CMYK conversion.
    void convertInks(const std::uint8_t* inks, std::uint8_t* rgb, std::size_t count) const;

private:
    std::shared_ptr<const Transform> transform_;
    PhotoColours colours_ = PhotoColours::Rgb;
};

// The conversion a photo of the given colours needs for the profile in profile[0, size). An
// empty profile, and an RGB or grey one whose colorants and tone curves are sRGB's within a
// tolerance (whatever its name), convert nothing, so such photos stay byte for byte as without
// colour management. Throws ConversionError colourProfileIgnoredText(...) for a profile larger
// than kColourProfileLimit, one lcms2 cannot read or convert from, or one made for other
// colours than the photo's; the photo is then converted as if it had none. Conversions of
// recent profiles are kept, so a folder of photos from one camera builds its transform once.
SrgbConversion srgbConversionFor(const std::uint8_t* profile, std::size_t size,
                                 PhotoColours colours);

// The same, but a profile that cannot be used gives no conversion and its text in warning
// (which is left alone otherwise).
SrgbConversion srgbConversionOrWarning(const std::uint8_t* profile, std::size_t size,
                                       PhotoColours colours, std::string& warning);

}  // namespace druvenke
