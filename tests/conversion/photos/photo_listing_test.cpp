/*
 * Tests how a folder's photos are found, filtered and ordered, using throwaway folders of one-byte
 * files and links. listPhotos must keep only regular files and links to them whose extensions name
 * a known photo format, and return them in the order sortPhotoNames gives. isListedPhoto must
 * agree with that listing for each single path. A folder that cannot be read must raise a
 * ConversionError carrying ioErrorText for the system's error number.
 */
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/messages/error_texts.h"
#include "conversion/photos/photo_listing.h"
#include "tests/support/batch_fixtures.h"
#include "tests/support/jpeg_test_support.h"

namespace druvenke {
namespace {

using test::TempFolder;
using Names = std::vector<std::string>;

// Each file holds one byte, so what is listed depends on the name and the kind of entry, not on
// the content: "c.Bmp" holding 'x' is still listed.
void touch(const std::string& path)
{
    test::writeFileBytes(path, {'x'});
}

TEST(PhotoListing, ListsRegularPhotoFilesAndLinksToThemOnly)
{
    TempFolder folder;
    // Dot-files, a bare "JPG", "k.jpeg2", "r.psd" and "s.heics" must all be left out, as must the
    // entries made below that are not regular files.
    for (const char* name : {"a.JPG", "b.jpeg", "c.Bmp",     "d.png", ".e.jpg",  "e.jfif", "f.JPE",
                             "i.jif", "h.jpg",  "x.jpg.png", "JPG",   "k.jpeg2", "m.HEIC", "n.heif",
                             "o.Hif", "p.avif", "q.WebP",    "r.psd", "s.heics", ".t.png"})
        touch(folder.file(name));
    // A folder named like a photo is not a photo.
    std::filesystem::create_directory(folder.file("g.jpg"));
    // A file the owner can only read is still listed.
    std::filesystem::permissions(folder.file("h.jpg"), std::filesystem::perms::owner_read);
    // A link to a regular photo is listed under its own name, while a dangling link and a link to
    // the folder are not.
    ASSERT_EQ(::symlink("a.JPG", (folder.file("link.jpg")).c_str()), 0);
    ASSERT_EQ(::symlink("gone.jpg", (folder.file("dangling.jpg")).c_str()), 0);
    ASSERT_EQ(::symlink("g.jpg", (folder.file("folder-link.jpg")).c_str()), 0);

    EXPECT_EQ(listPhotos(folder.path()),
              (Names{"a.JPG", "b.jpeg", "c.Bmp", "d.png", "e.jfif", "f.JPE", "h.jpg", "i.jif",
                     "link.jpg", "m.HEIC", "n.heif", "o.Hif", "p.avif", "q.WebP", "x.jpg.png"}));

    // A photo named on its own (druvenke PHOTO...) counts as the list would count it.
    const Names listed = listPhotos(folder.path());
    // This loop also covers the folder, the links and the hidden files, so each kind of entry is
    // checked.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        EXPECT_EQ(isListedPhoto(folder.file(name)),
                  std::find(listed.begin(), listed.end(), name) != listed.end());
    }
    // A path that does not exist is never a listed photo.
    EXPECT_FALSE(isListedPhoto(folder.file("gone.jpg")));
}

// Numbers by their value, as file managers and upload pages show them: the list's order is
// the order of the results' numbers.
TEST(PhotoListing, SortsNumbersByValueAndLetterCaseIgnored)
{
    // "a01" and "a1" have the same number yet keep a fixed order, and "B" falls between "a10" and
    // "c" because case is ignored.
    const Names sorted = {"1.jpg",     "2.jpg",      "10.jpg",     "a.jpg",       "a01.jpg",
                          "a1.jpg",    "a2.jpg",     "a10.jpg",    "B.jpg",       "c.jpg",
                          "IMG_9.jpg", "IMG_10.jpg", "img_11.jpg", "photo 2.jpg", "photo 10.jpg"};
    // Reversing and then rotating by 6 leaves no run of the expected order in place for the sort
    // to keep by chance.
    Names shuffled = sorted;
    std::reverse(shuffled.begin(), shuffled.end());
    std::rotate(shuffled.begin(), shuffled.begin() + 6, shuffled.end());
    sortPhotoNames(shuffled);
    EXPECT_EQ(shuffled, sorted);

    TempFolder folder;
    for (const char* name : {"10.jpg", "9.jpg", "1.jpg"})
        touch(folder.file(name));
    // listPhotos applies the same order, so 9 comes before 10.
    EXPECT_EQ(listPhotos(folder.path()), (Names{"1.jpg", "9.jpg", "10.jpg"}));
}

TEST(PhotoListing, KeepsNamesThatDifferOnlyInCaseAsTheFilesTheyAre)
{
    TempFolder folder;
    // "A.JPG" and "a.jpg" differ only in case and must both survive as separate files.
    for (const char* name : {"b.jpg", "A.JPG", "a.jpg"})
        touch(folder.file(name));

    const Names names = listPhotos(folder.path());
    ASSERT_EQ(names.size(), 3u);
    // Case is ignored when ordering, so "b" comes after both a's whatever their case.
    EXPECT_EQ(names[2], "b.jpg");
    // The same rows in the same order however the directory happens to return them.
    Names reversed{names.rbegin(), names.rend()};
    sortPhotoNames(reversed);
    EXPECT_EQ(reversed, names);
}

TEST(PhotoListing, AFolderThatCannotBeReadGivesTheIOErrorText)
{
    TempFolder folder;
    touch(folder.file("file.jpg"));
    struct Case {
        std::string path;
        int error;
    };
    for (const Case& c :
         {Case{folder.file("gone"), ENOENT}, Case{folder.file("file.jpg"), ENOTDIR}}) {
        SCOPED_TRACE(c.path);
        try {
            listPhotos(c.path);
            // This is reached only if listPhotos returned instead of throwing.
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& e) {
            // The message must be exactly the I/O text for that error number.
            EXPECT_EQ(e.what(), ioErrorText(c.error));
        }
    }
}

}  // namespace
}  // namespace druvenke
