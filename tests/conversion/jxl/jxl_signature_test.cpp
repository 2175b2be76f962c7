// The program tells a JPEG XL file by its first bytes without libjxl, which only the decoder
// helper links: its check must decide every file as libjxl's own does.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <jxl/decode.h>

#include "conversion/jxl/jxl_signature.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/jxl_fixture.h"

namespace druvenke {
namespace {

bool libjxlOwns(const std::vector<std::uint8_t>& bytes, std::size_t size)
{
    const JxlSignature signature = JxlSignatureCheck(bytes.data(), size);
    return signature == JXL_SIG_CODESTREAM || signature == JXL_SIG_CONTAINER;
}

TEST(JxlSignature, DecidesEveryStartAsLibjxlDoes)
{
    const std::vector<std::uint8_t> container = {0,    0,    0,    0x0C, 'J', 'X', 'L', ' ',
                                                 0x0D, 0x0A, 0x87, 0x0A, 0,   0,   0,   0x14};
    std::vector<std::vector<std::uint8_t>> starts = {
        test::encodeTestJxl(test::photoLikePicture(16, 16)),
        container,
        {0xFF, 0x0A, 0xFA},
        {0xFF, 0xD8, 0xFF},
        {0, 0, 0, 0x18, 'f', 't', 'y', 'p'}};
    // Every byte of both signatures changed in turn, and every other first pair of bytes.
    for (std::size_t at = 0; at < 12; ++at) {
        for (const std::uint8_t value : {0x00, 0x0A, 0x0C, 0xFF}) {
            starts.push_back(container);
            starts.back()[at] = value;
        }
    }
    for (int first = 0; first < 256; ++first) {
        for (const int second : {0x00, 0x0A, 0x0B, 0xFF})
            starts.push_back({static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second)});
    }
    int owned = 0;
    for (const std::vector<std::uint8_t>& start : starts) {
        // Cut short too: a file of a few bytes is no photo, whatever they are.
        for (std::size_t size = 0; size <= std::min<std::size_t>(start.size(), 16); ++size) {
            const bool expected = libjxlOwns(start, size);
            EXPECT_EQ(jxlSignature(start.data(), size), expected)
                << "bytes " << size << " of start " << (&start - starts.data());
            owned += expected ? 1 : 0;
        }
    }
    // Both kinds of signature were among them.
    EXPECT_GT(owned, 2);
}

}  // namespace
}  // namespace druvenke
