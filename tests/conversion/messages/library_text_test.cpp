// A library's message as it reaches the user.
#include <gtest/gtest.h>

#include "conversion/messages/error_texts.h"

namespace druvenke {
namespace {

TEST(LibraryText, TrailingBlanksControlCharactersAndFullStopsAreTrimmed)
{
    // Only the end is trimmed: trailing blanks, control characters and full stops. So "v1.2" keeps
    // its inner stop, and text made only of those trims to empty.
    const std::pair<const char*, const char*> cases[] = {
        {"Usage error: NULL argument received\n", "Usage error: NULL argument received"},
        {"bitstream error.", "bitstream error"},
        {"end of stream. \r\n\t", "end of stream"},
        {"v1.2 stays", "v1.2 stays"},
        {" \n.", ""},
    };
    for (const auto& [text, trimmed] : cases)
        EXPECT_EQ(trimmedLibraryText(text), trimmed) << text;
    // The format's prefix goes before the trimmed text.
    EXPECT_EQ(formatErrorText("HEIF", "Invalid input: No 'ftyp' box\n"),
              "HEIF error: Invalid input: No 'ftyp' box");
}

}  // namespace
}  // namespace druvenke
