#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conversion/messages/completion_text.h"
#include "conversion/run/earlier_results.h"
#include "conversion/files/path_forms.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/private_trash.h"

namespace druvenke {
namespace {

using test::PrivateTrash;
using test::namesIn;
using test::TempFolder;

const PrivateTrash& trash = PrivateTrash::instance();

timespec shifted(timespec t, long seconds)
{
    t.tv_sec += seconds;
    return t;
}

TEST(ResultNames, OnlyTheRunsOwnNamesAboveTheCountAreEarlierResults)
{
    struct Case {
        const char* name;
        int count;
        bool above;
    };
    const Case cases[] = {
        {"3.jpg", 2, true},       {"2.jpg", 2, false},   {"10.jpg", 9, true},
        {"9.jpg", 10, false},     {"1.jpg", 0, true},    {"03.jpg", 2, false},
        {"0.jpg", 0, false},      {"3.JPG", 2, false},   {"3.jpeg", 2, false},
        {".jpg", 0, false},       {"3a.jpg", 2, false},  {"-3.jpg", 2, false},
        {"3.jpg.jpg", 2, false},  {"3", 2, false},       {"a3.jpg", 2, false},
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

    // 1.jpg to 6.jpg, modified an hour before start.
    void writeResults(int last)
    {
        for (int n = 1; n <= last; ++n)
            writeOlder(resultName(n));
    }
    void writeOlder(const std::string& name)
    {
        test::writeFileBytes(folder.file(name), {'r'});
        test::setModified(folder.file(name), shifted(start, -3600));
    }

    TempFolder folder;
    const timespec start = runStartTime();
};

TEST_F(EarlierResultsTest, MovesTheOlderResultsAboveTheCountToTheTrashWithTheirInfo)
{
    writeResults(6);
    // What the run did not write and must keep: another run's newer result, one modified
    // at the very moment it started, names that are not results, and things that are not files.
    test::writeFileBytes(folder.file("7.jpg"), {'n'});
    test::setModified(folder.file("7.jpg"), shifted(start, 1));
    test::writeFileBytes(folder.file("8.jpg"), {'n'});
    test::setModified(folder.file("8.jpg"), start);
    for (const char* name : {"09.jpg", "9.JPG", "notes.txt", "x.jpg"})
        writeOlder(name);
    std::filesystem::create_directory(folder.file("10.jpg"));
    std::filesystem::create_symlink(folder.file("1.jpg"), folder.file("11.jpg"));
    test::setModified(folder.file("11.jpg"), shifted(start, -3600));

    const EarlierResults moved = trashEarlierResults(folder.path() + "/", 3, start);

    EXPECT_EQ(moved.trashed, 3);
    EXPECT_EQ(moved.kept, 0);
    EXPECT_EQ(namesIn(folder.path()),
              (std::vector<std::string>{"09.jpg", "1.jpg", "10.jpg", "11.jpg", "2.jpg", "3.jpg",
                                        "7.jpg", "8.jpg", "9.JPG", "notes.txt", "x.jpg"}));
    const std::vector<PrivateTrash::Entry> entries = trash.entries();
    ASSERT_EQ(entries.size(), 3u);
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

TEST_F(EarlierResultsTest, ResultsStayWhereNoTrashCanTakeThem)
{
    writeResults(4);
    trash.block();

    const EarlierResults moved = trashEarlierResults(folder.path() + "/", 1, start);

    EXPECT_EQ(moved.trashed, 0);
    EXPECT_EQ(moved.kept, 3);
    EXPECT_EQ(namesIn(folder.path()),
              (std::vector<std::string>{"1.jpg", "2.jpg", "3.jpg", "4.jpg"}));
}

TEST_F(EarlierResultsTest, NothingMovesWithoutResultsAboveTheCountOrWithoutAFolder)
{
    writeResults(3);

    EXPECT_EQ(trashEarlierResults(folder.path() + "/", 3, start).trashed, 0);
    // A run that converted nothing has nothing the earlier results could mix with.
    EXPECT_EQ(trashEarlierResults(folder.path() + "/", 0, start).trashed, 0);
    const EarlierResults missing = trashEarlierResults(folder.file("gone/"), 1, start);
    EXPECT_EQ(missing.trashed + missing.kept, 0);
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
