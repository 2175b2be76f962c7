// The chunks the PNG reader takes itself: colour chunks libspng drops or does not know, and
// chunks it would fail a photo on that viewers pass by.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spng.h>
#include <zlib.h>

#include "conversion/messages/error_texts.h"
#include "tests/support/colour_profiles.h"
#include "tests/support/format_fixtures.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/photo_conversions.h"

namespace druvenke {
namespace {

using test::Bytes;

Bytes chunk(const std::string& type, const Bytes& data)
{
    Bytes bytes;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(data.size() >> (24 - 8 * i)));
    bytes.insert(bytes.end(), type.begin(), type.end());
    bytes.insert(bytes.end(), data.begin(), data.end());
    const uLong crc = crc32(0, bytes.data() + 4, static_cast<uInt>(data.size() + 4));
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(crc >> (24 - 8 * i)));
    return bytes;
}

// png with a chunk put right after its IHDR.
Bytes withChunk(Bytes png, const Bytes& chunk)
{
    png.insert(png.begin() + 8 + 25, chunk.begin(), chunk.end());
    return png;
}

// An iCCP chunk's data: a name, compression method 0 and the zlib stream of profile.
Bytes iccpOf(const Bytes& profile)
{
    uLongf size = compressBound(profile.size());
    Bytes packed(size);
    compress2(packed.data(), &size, profile.data(), profile.size(), 9);
    packed.resize(size);
    const Bytes head = {'I', 'C', 'C', 0, 0};
    Bytes data(head.size() + size);
    std::copy(head.begin(), head.end(), data.begin());
    std::copy(packed.begin(), packed.begin() + size, data.begin() + head.size());
    return data;
}

std::uint32_t big32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The same PNG with its pixel data in one IDAT chunk, as many writers make it.
Bytes withOneDataChunk(const Bytes& png)
{
    Bytes out(png.begin(), png.begin() + 8), data, end;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length = big32(&png[at]);
        const std::string type(png.begin() + at + 4, png.begin() + at + 8);
        const auto start = png.begin() + static_cast<std::ptrdiff_t>(at);
        const Bytes whole(start, start + 12 + static_cast<std::ptrdiff_t>(length));
        if (type == "IDAT")
            data.insert(data.end(), whole.begin() + 8, whole.end() - 4);
        else if (type == "IEND")
            end = whole;
        else
            out.insert(out.end(), whole.begin(), whole.end());
        at += 12 + length;
    }
    const Bytes idat = chunk("IDAT", data);
    out.insert(out.end(), idat.begin(), idat.end());
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

const RgbPicture& picture()
{
    static const RgbPicture p = test::quadrantPicture(320, 240);
    return p;
}

TEST(PngChunks, ChunksViewersPassByConvertAndProfilesThatCannotBeUsedAreNamed)
{
    const Bytes png = test::encodeTestPng(picture());
    const std::string unreadable = colourProfileIgnoredText(text::kProfileUnreadable);
    const std::string tooLarge =
        colourProfileIgnoredText(profileTooLargeText(std::size_t{4} << 20));
    Bytes badZlib = {'I', 'C', 'C', 0, 0, 1, 2, 3, 4, 5};
    struct Case {
        const char* what;
        Bytes chunk;
        std::string warning;  // "" for none
    } cases[] = {
        {"an empty eXIf", chunk("eXIf", {}), ""},
        {"an empty tEXt", chunk("tEXt", {}), ""},
        {"an empty iCCP", chunk("iCCP", {}), unreadable},
        {"an iCCP of bad zlib data", chunk("iCCP", badZlib), unreadable},
        {"an iCCP inflating to 5 MiB", chunk("iCCP", iccpOf(Bytes(5 << 20, 7))), tooLarge},
        {"an iCCP inflating to 40 MiB", chunk("iCCP", iccpOf(Bytes(40 << 20, 7))), tooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::ConvertedPhoto out = test::convertPhoto("a.png", withChunk(png, c.chunk));
        EXPECT_LT(test::quadrantError(out.canvas), 3);
        EXPECT_EQ(out.warnings, c.warning.empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{c.warning});
    }
}

TEST(PngChunks, AChunkOver16MiBIsRefused)
{
    Bytes text(17 << 20, 'a');
    text[1] = 0;  // a keyword, then its text
    const std::string refused = formatErrorText("PNG", spng_strerror(SPNG_ECHUNK_LIMITS));
    EXPECT_EQ(test::conversionErrorOf(
                  "a.png", withChunk(test::encodeTestPng(picture()), chunk("tEXt", text))),
              refused);
}

// The rows it holds convert, as they do when the data comes in several chunks.
TEST(PngChunks, APngCutInItsOnlyDataChunkConvertsTheRowsItHas)
{
    Bytes png = withOneDataChunk(test::encodeTestPng(test::quadrantPicture(640, 480)));
    ASSERT_EQ(test::convertPhoto("a.png", png).warnings, std::vector<std::string>{});
    png.resize(png.size() * 3 / 4);
    const test::ConvertedPhoto out = test::convertPhoto("a.png", png);
    ASSERT_EQ(out.warnings.size(), 1u);
    EXPECT_EQ(out.warnings[0].rfind("PNG data damaged: ", 0), 0u) << out.warnings[0];
    // The top half is there, the rest the missing rows' grey.
    const std::uint8_t* top = out.canvas.row(100) + 3 * 100;
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(top[c], test::kQuadrantColours[0][c], 8);
    const std::uint8_t* bottom = out.canvas.row(470) + 3 * 600;
    EXPECT_NEAR(bottom[1], 128, 8);
}

// PNG's third edition states colours as H.273 codes; Display P3 there is the profile's.
TEST(PngChunks, ACicpChunkIsAppliedAsTheProfileItNames)
{
    const RgbPicture colours = test::photoLikePicture(320, 240);
    const Bytes plain = test::encodeTestPng(colours);
    test::PngOptions tagged;
    tagged.iccProfile = test::displayP3Profile();
    const RgbPicture byProfile =
        test::convertPhoto("a.png", test::encodeTestPng(colours, tagged)).canvas;
    // Display P3 primaries (12), the sRGB curve (13), RGB (0), full range.
    const RgbPicture byCicp =
        test::convertPhoto("a.png", withChunk(plain, chunk("cICP", {12, 13, 0, 1}))).canvas;
    const RgbPicture untagged = test::convertPhoto("a.png", plain).canvas;
    ASSERT_EQ(byCicp.width, byProfile.width);
    int largest = 0, fromUntagged = 0;
    for (int y = 0; y < byCicp.height; ++y) {
        for (int x = 0; x < byCicp.width * 3; ++x) {
            largest = std::max(largest, std::abs(byCicp.row(y)[x] - byProfile.row(y)[x]));
            fromUntagged = std::max(fromUntagged, std::abs(byCicp.row(y)[x] - untagged.row(y)[x]));
        }
    }
    EXPECT_LE(largest, 2);
    EXPECT_GT(fromUntagged, 10);

    // After the pixel data a colour chunk says nothing, as PNG has it.
    Bytes late = plain;
    const Bytes cicp = chunk("cICP", {12, 13, 0, 1});
    late.insert(late.end() - 12, cicp.begin(), cicp.end());
    EXPECT_EQ(test::convertPhoto("a.png", late).canvas.pixels, untagged.pixels);
}

}  // namespace
}  // namespace druvenke
