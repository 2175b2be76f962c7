#include <gtest/gtest.h>

#include "conversion/messages/error_texts.h"
#include "conversion/scaling/fit_to_box.h"

namespace druvenke {
namespace {

TEST(FitToBox, FitsScalesAndPicksTheDecodeScale)
{
    struct Case {
        int wi, hi;
        int wo, ho;
        double ratio;
        int whole, scale;
        int decodedW, decodedH;
    };
    const Case cases[] = {
        {4000, 3000, 640, 480, 6.25, 6, 4, 1000, 750},
        {3000, 4000, 360, 480, 8.3333, 8, 8, 375, 500},
        {4000, 1000, 640, 160, 6.25, 6, 4, 1000, 250},
        {1600, 1200, 640, 480, 2.5, 2, 2, 800, 600},
        {1280, 960, 640, 480, 2.0, 2, 2, 640, 480},
        {641, 479, 640, 478, 1.0016, 1, 1, 641, 479},
        {320, 240, 640, 480, 0.5, 0, 1, 320, 240},
        {640, 480, 640, 480, 1.0, 1, 1, 640, 480},
        // Far more than 16 times the box: still one of the four scales.
        {65500, 49125, 640, 480, 102.34375, 102, 8, 8188, 6141},
        // The ratio is the smaller one: 640 / 1279 rounds up to a 1-pixel high result.
        {1279, 1, 640, 1, 1.0, 1, 1, 1279, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wi) + "x" + std::to_string(c.hi));
        const BoxFit fit = fitToBox(c.wi, c.hi, 640, 480);
        EXPECT_EQ(fit.width, c.wo);
        EXPECT_EQ(fit.height, c.ho);
        EXPECT_NEAR(static_cast<double>(fit.ratio), c.ratio, 1e-4);
        EXPECT_EQ(fit.wholeRatio, c.whole);
        EXPECT_EQ(fit.scaleDenom, c.scale);
        EXPECT_EQ(scaledSide(c.wi, fit.scaleDenom), c.decodedW);
        EXPECT_EQ(scaledSide(c.hi, fit.scaleDenom), c.decodedH);
    }
}

TEST(FitToBox, RoundsTiesToEven)
{
    // 640 / 1280 = 0.5 rounds to 0; 640 / (1280 / 3) = 1.5 rounds to 2.
    EXPECT_THROW(fitToBox(1280, 1, 640, 480), ConversionError);
    EXPECT_EQ(fitToBox(1280, 3, 640, 480).height, 2);
    // Narrower than the box: Wo = round(Hb * Ai), 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(fitToBox(5, 2, 3, 1).width, 2);
    EXPECT_EQ(fitToBox(7, 2, 4, 1).width, 4);
}

TEST(FitToBox, RaisesTheFloatingPointFailures)
{
    struct Case {
        int wi, hi;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, text::kInvalidFloatOperation},
        {2000, 1, text::kFloatDivisionByZero},
        // 1 / 960 stored as a float is a hair above, so 960 still rounds to 1.
        {1, 961, text::kFloatDivisionByZero},
        {1280, 1, text::kFloatDivisionByZero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wi) + "x" + std::to_string(c.hi));
        try {
            fitToBox(c.wi, c.hi, 640, 480);
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

}  // namespace
}  // namespace druvenke
