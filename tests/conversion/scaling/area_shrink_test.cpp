#include <gtest/gtest.h>

#include "conversion/scaling/area_shrink.h"

namespace druvenke {
namespace {

RgbPicture greyRow(std::initializer_list<std::uint8_t> levels)
{
    RgbPicture row(static_cast<int>(levels.size()), 1);
    std::size_t i = 0;
    for (const std::uint8_t level : levels)
        for (int c = 0; c < 3; ++c)
            row.pixels[i++] = level;
    return row;
}

TEST(ShrinkByArea, EachPixelIsTheMeanOfTheAreaUnderIt)
{
    struct Case {
        const char* name;
        RgbPicture source;
        int width;
        std::vector<std::uint8_t> expected;  // grey levels of the result's one row
    };
    const Case cases[] = {
        {"same size", greyRow({10, 200, 30}), 3, {10, 200, 30}},
        {"halved", greyRow({0, 100, 200, 50}), 2, {50, 125}},
        // 1.5 source pixels under each: the middle one shared half and half.
        {"by a fraction", greyRow({0, 90, 180}), 2, {30, 150}},
        {"to one", greyRow({255, 0, 0, 0, 0}), 1, {51}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RgbPicture result = shrinkByArea(c.source, c.width, 1);
        ASSERT_EQ(result.width, c.width);
        ASSERT_EQ(result.height, 1);
        for (int x = 0; x < c.width; ++x)
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_EQ(result.row(0)[3 * x + ch], c.expected[x]) << "pixel " << x;
    }
}

TEST(ShrinkByArea, AveragesRowsAndKeepsChannelsApart)
{
    // Two rows of red and blue become one row of their mean; green stays 0.
    RgbPicture source(2, 2);
    for (int x = 0; x < 2; ++x) {
        source.row(0)[3 * x] = 200;
        source.row(1)[3 * x + 2] = 100;
    }
    const RgbPicture result = shrinkByArea(source, 1, 1);
    EXPECT_EQ(result.pixels, (std::vector<std::uint8_t>{100, 0, 50}));
}

}  // namespace
}  // namespace druvenke
