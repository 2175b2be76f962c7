/*
 * These tests check three things: which names count as an earlier run's results
 * (isResultNameAbove), moving those results to a Trash (trashEarlierResults, called while an
 * OutputFolderLock is held), and the text shown when a run completes. Each fixture test writes
 * numbered one-byte results into a temporary folder. It then trashes every result above a count
 * and compares the names left in the folder with the entries the private Trash records. The
 * private Trash is emptied before and after every test, so entries never carry over from one test
 * to the next.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/files/output_folder_lock.h"
#include "conversion/files/path_forms.h"
#include "conversion/run/completion_text.h"
#include "conversion/run/earlier_results.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/private_trash.h"

namespace druvenke {
namespace {

using test::namesIn;
using test::PrivateTrash;
using test::TempFolder;

// One Trash instance is shared by every test here, which is why the fixture empties it on both
// sides of each test.
const PrivateTrash& trash = PrivateTrash::instance();

TEST(ResultNames, OnlyTheRunsOwnNamesAboveTheCountAreEarlierResults)
{
    struct Case {
        const char* name;
        int count;
        bool above;
    };
    // A name counts only if it is a plain decimal number with no leading zero or sign, followed by
    // exactly the lowercase ".jpg". For example, "03.jpg" with count 2 is rejected even though 3 >
    // 2, while "10.jpg" with count 9 is accepted because it is compared as a number, not as text.
    const Case cases[] = {
        {"3.jpg", 2, true},
        {"2.jpg", 2, false},
        {"10.jpg", 9, true},
        {"9.jpg", 10, false},
        {"1.jpg", 0, true},
        {"03.jpg", 2, false},
        {"0.jpg", 0, false},
        {"3.JPG", 2, false},
        {"3.jpeg", 2, false},
        {".jpg", 0, false},
        {"3a.jpg", 2, false},
        {"-3.jpg", 2, false},
        {"3.jpg.jpg", 2, false},
        {"3", 2, false},
        {"a3.jpg", 2, false},
        // More digits than any number holds: still a result, and above.
        {"123456789012345678901234567890.jpg", 2147483647, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isResultNameAbove(c.name, c.count), c.above) << c.name << " " << c.count;
}

class EarlierResultsTest : public ::testing::Test {
protected:
    void SetUp() override { trash.empty(); }
    void TearDown() override { trash.empty(); }

    // Writes 1.jpg through last.jpg, each holding the single byte 'r'. A last of 0 or less writes
    // nothing.
    void writeResults(int last)
    {
        for (int n = 1; n <= last; ++n)
            test::writeFileBytes(folder.file(resultName(n)), {'r'});
    }
    EarlierResults trashAbove(int count)
    {
        // The folder path is given with a trailing "/". The test at 76 relies on this to show that
        // the recorded original path still comes out without a doubled separator.
        const OutputFolderLock held(folder.path() + "/");
        return trashEarlierResults(held, count);
    }

    TempFolder folder;
};

TEST_F(EarlierResultsTest, MovesEveryResultAboveTheCountToTheTrashWithItsInfo)
{
    writeResults(6);
    // Modified in the future (a camera's clock, a restored backup): still an earlier run's.
    test::setModified(folder.file("6.jpg"), test::secondsFromNow(3600));
    // What the run must keep: names that are not results, and things that are not files.
    for (const char* name : {"09.jpg", "9.JPG", "notes.txt", "x.jpg"})
        test::writeFileBytes(folder.file(name), {'n'});
    // The directory "10.jpg" and the symlink "11.jpg" both have numbers above 3, yet they stay in
    // the folder. Only regular files are moved, and the symlink is left in place rather than
    // followed to 1.jpg.
    std::filesystem::create_directory(folder.file("10.jpg"));
    std::filesystem::create_symlink(folder.file("1.jpg"), folder.file("11.jpg"));

    const EarlierResults moved = trashAbove(3);

    // With count 3, the results 4.jpg, 5.jpg and 6.jpg are trashed. Kept stays 0 because none of
    // them failed to move.
    EXPECT_EQ(moved.trashed, 3);
    EXPECT_EQ(moved.kept, 0);
    EXPECT_EQ(namesIn(folder.path()),
              (std::vector<std::string>{"09.jpg", "1.jpg", "10.jpg", "11.jpg", "2.jpg", "3.jpg",
                                        "9.JPG", "notes.txt", "x.jpg"}));
    const std::vector<PrivateTrash::Entry> entries = trash.entries();
    ASSERT_EQ(entries.size(), 3u);
    // This loop expects the entries in ascending order of their numbers, 4.jpg, 5.jpg and then
    // 6.jpg.
    for (int i = 0; i < 3; ++i) {
        const std::string name = resultName(4 + i);
        EXPECT_EQ(entries[i].name, name);
        // Restorable: the info names the original path, written without a doubled "/".
        EXPECT_EQ(entries[i].originalPath, folder.file(name));
        EXPECT_TRUE(entries[i].hasDeletionDate);
        EXPECT_EQ(test::readFileBytes(trash.folder() + "/files/" + name),
                  std::vector<std::uint8_t>{'r'});
    }
}

TEST_F(EarlierResultsTest, ATrashedNameAlreadyInTheTrashGetsANameOfItsOwn)
{
    writeResults(2);
    ASSERT_EQ(trashAbove(1).trashed, 1);
    // Rewrites 2.jpg so the second call trashes a file whose name is already taken in the Trash.
    writeResults(2);

    EXPECT_EQ(trashAbove(1).trashed, 1);

    const std::vector<PrivateTrash::Entry> entries = trash.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "2.jpg");
    EXPECT_EQ(entries[1].name, "2.jpg.2");
    EXPECT_EQ(entries[1].originalPath, folder.file("2.jpg"));
}

// On another file system than the home Trash's, a result goes to that volume's own Trash,
// .Trash-<uid> in its top folder, and is never copied across.
TEST_F(EarlierResultsTest, OnAnotherFileSystemResultsGoToThatVolumesTrash)
{
    // /dev/shm is used as a volume that is likely to be separate. The test skips when it shares a
    // device with the home Trash, or when that volume already has a Trash that the test must not
    // touch.
    const std::string volume = "/dev/shm";
    const std::string volumeTrash = volume + "/.Trash-" + std::to_string(::getuid());
    struct stat shm {
    }, home{};
    if (::stat(volume.c_str(), &shm) != 0 || ::stat(trash.home().c_str(), &home) != 0 ||
        shm.st_dev == home.st_dev || std::filesystem::exists(volumeTrash))
        GTEST_SKIP() << volume << " is no separate file system without a Trash of its own";
    std::string pattern = volume + "/druvenke-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string elsewhere = pattern + "/";
    for (int n = 1; n <= 3; ++n)
        test::writeFileBytes(elsewhere + resultName(n), {'v'});

    EarlierResults moved;
    {
        const OutputFolderLock held(elsewhere);
        moved = trashEarlierResults(held, 1);
    }

    EXPECT_EQ(moved.trashed, 2);
    EXPECT_EQ(namesIn(volumeTrash + "/files"), (std::vector<std::string>{"2.jpg", "3.jpg"}));
    EXPECT_EQ(namesIn(elsewhere), std::vector<std::string>{"1.jpg"});
    // Nothing is added to the home Trash, so the results were not copied across file systems.
    EXPECT_TRUE(trash.entries().empty());
    std::filesystem::remove_all(volumeTrash);
    std::filesystem::remove_all(elsewhere);
}

TEST_F(EarlierResultsTest, ResultsStayWhereNoTrashCanTakeThem)
{
    writeResults(4);
    // With the Trash blocked, the three results above 1 cannot be moved. They are counted as kept
    // and stay in the folder.
    trash.block();

    const EarlierResults moved = trashAbove(1);

    EXPECT_EQ(moved.trashed, 0);
    EXPECT_EQ(moved.kept, 3);
    EXPECT_EQ(namesIn(folder.path()),
              (std::vector<std::string>{"1.jpg", "2.jpg", "3.jpg", "4.jpg"}));
}

TEST_F(EarlierResultsTest, NothingMovesWithoutResultsAboveTheCount)
{
    writeResults(3);

    EXPECT_EQ(trashAbove(3).trashed, 0);
    // A run that converted nothing has nothing the earlier results could mix with.
    EXPECT_EQ(trashAbove(0).trashed, 0);
    EXPECT_EQ(namesIn(folder.path()).size(), 3u);
    EXPECT_TRUE(trash.entries().empty());
}

TEST(CompletionText, NamesDamagedPhotosAndEarlierResultsOnLinesOfTheirOwn)
{
    const std::string done = "Tarvoleni : \r\nKonverimi mbaroi per 7 fotografi.";
    const std::vector<std::string> six{"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"};
    struct Case {
        RunCompletion completion;
        std::string text;
    };
    // At most five damaged names are listed; a sixth is shown as "...". Each additional part goes
    // on its own line, joined by "\r\n", and appears only when its count or list is non-zero.
    const Case cases[] = {
        {{7, {}, {}}, done},
        {{7, {"cut.jpg", "x.jpg"}, {}}, done + "\r\nKujdes, fotografi te demtuara: cut.jpg, x.jpg"},
        {{7, {six.begin(), six.begin() + 5}, {}},
         done + "\r\nKujdes, fotografi te demtuara: a.jpg, b.jpg, c.jpg, d.jpg, e.jpg"},
        {{7, six, {}},
         done + "\r\nKujdes, fotografi te demtuara: a.jpg, b.jpg, c.jpg, d.jpg, e.jpg, ..."},
        {{7, {}, {13, 0}}, done + "\r\n13 fotografi te meparshme u hodhen ne kosh."},
        {{7, {}, {0, 2}}, done + "\r\n2 fotografi te meparshme mbeten ne dosje."},
        {{7, {"cut.jpg"}, {1, 2}},
         done + "\r\nKujdes, fotografi te demtuara: cut.jpg"
                "\r\n1 fotografi te meparshme u hodhen ne kosh."
                "\r\n2 fotografi te meparshme mbeten ne dosje."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(completionText(c.completion), c.text);
}

}  // namespace
}  // namespace druvenke
