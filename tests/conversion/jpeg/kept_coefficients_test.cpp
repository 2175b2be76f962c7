// A coefficient buffer kept from photo to photo must give every photo the picture a fresh one
// gives, whatever the photo before it left there, and keep the decoding budget.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/base/memory_budget.h"
#include "conversion/jpeg/jpeg_decoder.h"
#include "conversion/messages/error_texts.h"
#include "conversion/scaling/fit_to_box.h"
#include "tests/support/jpeg_test_support.h"

namespace druvenke {
namespace {

using test::JpegOptions;

// Collects the rows into a picture.
class PictureRows : public DecodedRowSink {
public:
    explicit PictureRows(RgbPicture& picture) : picture_(picture) {}
    void takeRow(int y, const std::uint8_t* pixels) override
    {
        std::memcpy(picture_.row(y), pixels, picture_.stride());
    }

private:
    RgbPicture& picture_;
};

RgbPicture decodeWith(const std::vector<std::uint8_t>& jpeg, int scale, CoefficientMemory* memory,
                      const DecodingLimits& limits = {})
{
    const JpegHeader header = readJpegHeader(jpeg.data(), jpeg.size());
    RgbPicture picture(scaledSide(header.width, scale), scaledSide(header.height, scale));
    PictureRows rows(picture);
    decodeJpegRows(jpeg.data(), jpeg.size(), header, scale, rows, limits, nullptr, memory);
    return picture;
}

TEST(CoefficientMemory, EveryPhotoDecodesAsWithAFreshBuffer)
{
    JpegOptions progressive, progressive444, baseline;
    progressive.progressive = true;
    progressive444.progressive = progressive444.fullChroma = true;
    struct Photo {
        int width, height, scale;
        JpegOptions options;
    };
    // Large, then smaller and of other shapes: each reuses what the one before left behind.
    const Photo photos[] = {
        {640, 480, 1, progressive}, {300, 200, 2, progressive444}, {500, 90, 1, baseline},
        {97, 389, 4, progressive},  {640, 480, 8, progressive},
    };
    CoefficientMemory memory;
    // Whatever was there before must not show.
    std::memset(memory.take(4 << 20), 0x5A, 4 << 20);
    for (const Photo& p : photos) {
        SCOPED_TRACE(std::to_string(p.width) + " x " + std::to_string(p.height));
        const std::vector<std::uint8_t> jpeg =
            test::encodeTestJpeg(test::photoLikePicture(p.width, p.height, 11), p.options);
        EXPECT_EQ(test::maxDifference(decodeWith(jpeg, p.scale, &memory),
                                      decodeWith(jpeg, p.scale, nullptr)),
                  0);
    }
    EXPECT_EQ(memory.held(), std::size_t{4} << 20);
    memory.release();
    EXPECT_EQ(memory.held(), 0U);
}

TEST(CoefficientMemory, APhotoOverTheBudgetFailsAsWithoutIt)
{
    JpegOptions progressive;
    progressive.progressive = true;
    const std::vector<std::uint8_t> jpeg =
        test::encodeTestJpeg(test::photoLikePicture(800, 600), progressive);
    DecodingLimits limits;
    // Room for the source and the picture, not for the coefficients.
    limits.memoryBudget = jpeg.size() + 800 * 600 * 3 + 1000;
    CoefficientMemory memory;
    for (CoefficientMemory* m : {&memory, static_cast<CoefficientMemory*>(nullptr)}) {
        try {
            decodeWith(jpeg, 1, m, limits);
            ADD_FAILURE() << "decoded over the budget";
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), memoryBudgetText(limits.memoryBudget));
        }
    }
    EXPECT_EQ(memory.held(), 0U);
}

}  // namespace
}  // namespace druvenke
