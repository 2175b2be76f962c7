/*
 * Writes pictures through test::writeJpegFile and checks the bytes that land on disk. It covers
 * the markers and tables of a baseline JFIF file at quality 90, an empty file for an empty
 * picture, and the error text when the destination cannot be created. It also checks what a
 * replacing write leaves when it fails part-way, or when the name is a symbolic link or FIFO.
 * These last two cases look for names starting with "." to show no temporary is left behind.
 */
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "conversion/jpeg/jpeg_writer.h"
#include "conversion/messages/error_texts.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/photo_conversions.h"

namespace druvenke {
namespace {

using test::TempFolder;

// ITU-T T.81 Annex K, tables K.1 and K.2, in natural order.
const int kLuminance[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                            14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                            18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                            49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
const int kChrominance[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                              24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Scales a 64-entry table by percent, rounding to nearest, and clamps each entry to 1..255. At 20
// percent, luminance 16 gives (16 × 20 + 50) / 100 = 3 and chrominance 99 gives 2030 / 100 = 20.
std::vector<int> scaledTable(const int* table, int percent)
{
    std::vector<int> scaled;
    for (int i = 0; i < 64; ++i)
        scaled.push_back(std::clamp((table[i] * percent + 50) / 100, 1, 255));
    return scaled;
}

TEST(JpegWriter, WritesBaselineJfifWithTheStandardTablesAtQuality90)
{
    TempFolder folder;
    const std::string path = folder.file("out.jpg");
    test::writeJpegFile(path, test::photoLikePicture(99, 61), 90);
    const std::vector<std::uint8_t> bytes = test::readFileBytes(path);

    // SOI, APP0, two DQT, SOF0, four DHT, a single SOS and EOI in that order: one scan, so the
    // file is sequential baseline with separate luminance and chrominance tables.
    const std::vector<int> expected = {0xD8, 0xE0, 0xDB, 0xDB, 0xC0, 0xC4,
                                       0xC4, 0xC4, 0xC4, 0xDA, 0xD9};
    EXPECT_EQ(test::markerSequence(bytes), expected);
    // APP0: "JFIF\0", version 1.01, density unit 0, density 1 x 1, no thumbnail.
    const std::vector<std::uint8_t> app0(bytes.begin() + 6, bytes.begin() + 20);
    const std::vector<std::uint8_t> jfif = {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    EXPECT_EQ(app0, jfif);

    const test::JpegFacts facts = test::jpegFacts(bytes);
    EXPECT_EQ(facts.components, 3);
    EXPECT_EQ(facts.width, 99);
    EXPECT_EQ(facts.height, 61);
    // Luminance sampled 2 x 2 against 1 x 1 for both chroma components, which is 4:2:0.
    EXPECT_EQ(facts.hSampling[0], 2);
    EXPECT_EQ(facts.vSampling[0], 2);
    for (int c = 1; c < 3; ++c) {
        EXPECT_EQ(facts.hSampling[c], 1);
        EXPECT_EQ(facts.vSampling[c], 1);
    }
    // Quality 90 must scale the Annex K tables to 20 percent, as the libjpeg rule 200 − 2 ×
    // quality gives for qualities of 50 and above.
    EXPECT_EQ(facts.quantTable0, scaledTable(kLuminance, 20));
    EXPECT_EQ(facts.quantTable1, scaledTable(kChrominance, 20));
}

TEST(JpegWriter, EmptyPictureGivesAnEmptyFileAndAnExistingFileIsReplaced)
{
    TempFolder folder;
    const std::string path = folder.file("out.jpg");
    // A 5000-byte file sits at the name first, so an empty result shows the old content was
    // replaced and not left in place.
    test::writeFileBytes(path, std::vector<std::uint8_t>(5000, 'x'));
    test::writeJpegFile(path, RgbPicture(), 90);
    EXPECT_TRUE(test::readFileBytes(path).empty());
}

TEST(JpegWriter, UncreatableDestinationNamesThePathAndTheReason)
{
    TempFolder folder;
    struct Case {
        std::string path;
        std::string reason;
    };
    // Both fail for root too, which the continuous integration runs as.
    test::writeFileBytes(folder.file("plain"), {1});
    // Each path fails for its own errno: a missing parent folder, a parent that is a plain file,
    // and the folder itself as the destination. The expected message is the path in quotes
    // followed by the system's reason text.
    const Case cases[] = {
        {folder.file("missing/out.jpg"), "No such file or directory"},
        {folder.file("plain/out.jpg"), "Not a directory"},
        {folder.path(), "Is a directory"},
    };
    for (const Case& c : cases) {
        try {
            test::writeJpegFile(c.path, test::photoLikePicture(8, 8), 90);
            ADD_FAILURE() << "no error for " << c.path;
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + c.path + "\". " + c.reason);
        }
    }
}

// Names in folder that start with ".": the hidden temporaries of writes.
std::vector<std::string> hiddenNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string()[0] == '.')
            names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(JpegWriter, AFailedWriteKeepsTheEarlierFileAndLeavesNoTemporary)
{
    TempFolder folder;
    const std::string path = folder.file("out.jpg");
    const std::vector<std::uint8_t> earlier(300, 'e');
    test::writeFileBytes(path, earlier);
    // A file size limit makes the write stop part-way, as a full disk does.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored so that passing the limit makes the write fail with EFBIG instead of
    // ending the test process; the old handler is kept so it can be put back.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 1000 bytes is above the 300-byte earlier file, and the EFBIG expectation below requires the
    // 200 x 200 photo to run past it.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        test::writeJpegFile(path, test::photoLikePicture(200, 200), 90);
    } catch (const ConversionError& e) {
        message = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(message, ioErrorText(EFBIG));
    // The earlier 300 bytes still in place, and no hidden name left, show that the part-written
    // temporary was removed and never took the destination's place.
    EXPECT_EQ(test::readFileBytes(path), earlier);
    EXPECT_EQ(hiddenNames(folder.path()), std::vector<std::string>{});
}

TEST(JpegWriter, ANameThatIsALinkOrAFifoIsReplacedNeverWrittenThrough)
{
    TempFolder folder;
    const std::string users = folder.file("users-photo.jpg");
    const std::vector<std::uint8_t> usersBytes(100, 'u');
    test::writeFileBytes(users, usersBytes);
    const std::string link = folder.file("link.jpg");
    ASSERT_EQ(::symlink(users.c_str(), link.c_str()), 0);
    const std::string fifo = folder.file("fifo.jpg");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    // Opening the FIFO for writing would wait for a reader for ever.
    for (const std::string& path : {link, fifo}) {
        SCOPED_TRACE(path);
        test::writeJpegFile(path, test::photoLikePicture(16, 16), 90);
        struct stat st {};
        // lstat does not follow a link, so S_ISREG shows the name itself is now a regular file and
        // no longer a link or FIFO.
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(test::jpegFacts(test::readFileBytes(path)).width, 16);
    }
    // The file the link pointed to keeps its 100 bytes, so nothing was written through the link.
    EXPECT_EQ(test::readFileBytes(users), usersBytes);
    EXPECT_EQ(hiddenNames(folder.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace druvenke
