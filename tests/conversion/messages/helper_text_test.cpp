// What a decoder helper says reaches the user as one short line naming its format, whatever a
// taken-over helper sends; a warning said again and again is said once, with a count.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/messages/error_texts.h"

namespace druvenke {
namespace {

// The number of characters of valid UTF-8 text; -1 for text that is not valid UTF-8.
int charactersOf(const std::string& text)
{
    int characters = 0;
    for (std::size_t at = 0; at < text.size(); ++characters) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4 || at + length > text.size())
            return -1;
        for (std::size_t i = 1; i < length; ++i) {
            if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
                return -1;
        }
        at += length;
    }
    return characters;
}

bool hasControls(const std::string& text)
{
    for (const char c : text) {
        // Checks byte by byte, flagging the C0 controls below 0x20 and DEL.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

std::string repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// One case: its name for the trace, the helper's raw text, and the single line expected from it.
struct Said {
    const char* what;
    std::string text;
    std::string shown;
};

void expectShownAs(const Said& said, HelperSaid kind)
{
    SCOPED_TRACE(said.what);
    // Every case is shown as PNG, so the expected prefix is "PNG error: " or "PNG data damaged: "
    // depending on the kind.
    const std::string shown = helperText("PNG", said.text, kind);
    EXPECT_EQ(shown, said.shown);
    // Besides the exact text, every result must keep the rules themselves: no control bytes, valid
    // UTF-8, and at most kHelperTextLength characters, counted as characters and not bytes.
    EXPECT_FALSE(hasControls(shown)) << shown;
    const int characters = charactersOf(shown);
    EXPECT_GE(characters, 0) << "not UTF-8: " << shown;
    EXPECT_LE(characters, static_cast<int>(kHelperTextLength)) << shown;
}

// One character but three bytes in UTF-8, so it counts once against the length.
const std::string kEllipsis = "\u2026";

TEST(HelperText, AFailureIsOneShortLineThatNamesItsFormat)
{
    const std::string letters = repeated("a", 16 << 10);
    const std::string accented = repeated("\u00EB", 300);  // two bytes each
    const std::string cjk = repeated("\u56FE", 300);       // three bytes each
    // The longest expected lines have 200 characters. That is 11 for "PNG error: " plus 189
    // letters, or 188 letters and the ellipsis when the text is longer. A cut that falls after a
    // blank drops the blank, leaving 187 letters and the ellipsis. Controls, zero bytes and line
    // separators become blanks that collapse into one. Each byte that is not UTF-8 becomes its own
    // U+FFFD. A prefix counts only when it is exactly this format's, space included.
    const Said cases[] = {
        {"its own text", "PNG error: bitstream error", "PNG error: bitstream error"},
        {"the bomb check's", dataTooShortText("PNG"), dataTooShortText("PNG")},
        {"no prefix", "bitstream error", "PNG error: bitstream error"},
        {"another format's", "JPEG error #53", "PNG error: JPEG error #53"},
        {"another walled format's", "HEIF error: x", "PNG error: HEIF error: x"},
        {"the prefix without its space", "PNG error:x", "PNG error: PNG error:x"},
        {"a warning's prefix", "PNG data damaged: x", "PNG error: PNG data damaged: x"},
        {"many lines", "PNG error: a\nb\r\n\n\tc\n", "PNG error: a b c"},
        {"a line like the program's own",
         "x\nFotografia 4 \"b.png\" nuk u konvertua:\nPNG error: y",
         "PNG error: x Fotografia 4 \"b.png\" nuk u konvertua: PNG error: y"},
        {"terminal controls", "\x1b]0;owned\x07\x1b[2Jgone\x7f", "PNG error: ]0;owned [2Jgone"},
        {"zero bytes", std::string("a\0b", 3), "PNG error: a b"},
        {"C1 controls and separators", "a\u009Bb\u2028c\u2029d", "PNG error: a b c d"},
        {"marks that reorder the line", "a\u202Eb\u2066c\u200Fd", "PNG error: a b c d"},
        {"bytes that are no UTF-8",
         "a\xff\xc0\xaf"
         "b\xe2\x82",
         "PNG error: a\uFFFD\uFFFD\uFFFDb\uFFFD\uFFFD"},
        {"a surrogate", "a\xed\xa0\x80", "PNG error: a\uFFFD\uFFFD\uFFFD"},
        {"trailing blanks and stops", "PNG error: data cut short. \n", "PNG error: data cut short"},
        {"nothing", "", "PNG error: " + std::string(text::kDecoderBadAnswer)},
        {"only blanks", " \n\t. ", "PNG error: " + std::string(text::kDecoderBadAnswer)},
        {"16 KB", letters, "PNG error: " + repeated("a", 188) + kEllipsis},
        {"16 KB with its own prefix", "PNG error: " + letters,
         "PNG error: " + repeated("a", 188) + kEllipsis},
        {"exactly the longest", "PNG error: " + repeated("a", 189),
         "PNG error: " + repeated("a", 189)},
        {"cut after a blank", "PNG error: " + repeated("a", 187) + " b" + letters,
         "PNG error: " + repeated("a", 187) + kEllipsis},
        {"two-byte characters", accented, "PNG error: " + repeated("\u00EB", 188) + kEllipsis},
        {"three-byte characters", cjk, "PNG error: " + repeated("\u56FE", 188) + kEllipsis},
    };
    // Every case goes through as a failure.
    for (const Said& said : cases)
        expectShownAs(said, HelperSaid::Failure);
}

TEST(HelperText, AWarningIsDamagedDataOrAnIgnoredProfile)
{
    // Warnings get "PNG data damaged: ", 18 characters, so the 16 KB case keeps 181 two-byte
    // letters and the ellipsis, 200 in all. An ignored-profile text passes unchanged, and a
    // failure's prefix is wrapped like any other text.
    const Said cases[] = {
        {"damaged data", "PNG data damaged: data cut short", "PNG data damaged: data cut short"},
        {"an ignored profile", colourProfileIgnoredText(text::kProfileUnreadable),
         colourProfileIgnoredText(text::kProfileUnreadable)},
        {"a failure's prefix", "PNG error: x", "PNG data damaged: PNG error: x"},
        {"no prefix", "Corrupt data\n\n", "PNG data damaged: Corrupt data"},
        {"nothing", "", "PNG data damaged: " + std::string(text::kDecoderBadAnswer)},
        {"16 KB", repeated("\u00EB", 8 << 10),
         "PNG data damaged: " + repeated("\u00EB", 181) + kEllipsis},
    };
    for (const Said& said : cases)
        expectShownAs(said, HelperSaid::Warning);
}

// Our own JPEG and bitmap readers' texts, and the memory budget's, have never named a format
// as the outside libraries' texts do: they stand as the readers give them, for their own
// format only.
TEST(HelperText, TheJpegAndBitmapReadersTextsStandAsTheyAre)
{
    struct Case {
        const char* format;
        HelperSaid kind;
        std::string text;
        std::string shown;
    };
    const std::string budget = memoryBudgetText(std::size_t{1} << 30);
    // A reader's own text passes unchanged only as the exact text and only for its own format. The
    // same JPEG text with more after it, or the JPEG text shown for BMP, gets the format prefix.
    // The budget text passes unchanged as a failure of any format but is prefixed as a warning.
    const Case cases[] = {
        {"JPEG", HelperSaid::Failure, "JPEG error #53", "JPEG error #53"},
        {"JPEG", HelperSaid::Failure, scanLimitText(500), scanLimitText(500)},
        {"JPEG", HelperSaid::Failure, "JPEG error #53 and more",
         "JPEG error: JPEG error #53 and more"},
        {"JPEG", HelperSaid::Warning, "Premature end of JPEG file", "Premature end of JPEG file"},
        {"BMP", HelperSaid::Failure, text::kBitmapNotValid, text::kBitmapNotValid},
        {"BMP", HelperSaid::Warning, text::kBitmapCutShort, text::kBitmapCutShort},
        {"BMP", HelperSaid::Failure, "JPEG error #53", "BMP error: JPEG error #53"},
        {"PNG", HelperSaid::Failure, text::kBitmapNotValid,
         "PNG error: " + std::string(text::kBitmapNotValid)},
        {"PNG", HelperSaid::Failure, budget, budget},
        {"PNG", HelperSaid::Warning, budget, "PNG data damaged: " + budget},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(helperText(c.format, c.text, c.kind), c.shown);
    }
}

TEST(CountedWarnings, AWarningSaidAgainIsSaidOnceWithItsCount)
{
    const std::string corrupt = "Corrupt JPEG data: 2 extraneous bytes before marker 0xd9";
    const std::string profile = colourProfileIgnoredText(text::kProfileUnreadable);
    // Repeats merge into the first one's place with " (N times)" added, and the order of first
    // appearance is kept, so three of corrupt stand before the single profile text.
    EXPECT_EQ(countedWarnings({corrupt, profile, corrupt, corrupt}),
              std::vector<std::string>({corrupt + " (3 times)", profile}));
    EXPECT_EQ(countedWarnings({profile, corrupt}), std::vector<std::string>({profile, corrupt}));
    EXPECT_EQ(countedWarnings({profile, profile}),
              std::vector<std::string>({profile + " (2 times)"}));
    // A profile warning is still recognised as one after its count is added.
    EXPECT_TRUE(isColourProfileWarning(countedWarnings({profile, profile}).front()));
    // No warnings in gives none out.
    EXPECT_TRUE(countedWarnings({}).empty());
}

}  // namespace
}  // namespace druvenke
