// The window stopped by a signal during a run (a logout sends SIGTERM): it removes what the
// run has in flight and ends with that signal, leaving nothing half-made among the photos.
#include <QtTest>

#include <csignal>
#include <filesystem>

#include <QProcess>

#include "tests/support/batch_fixtures.h"
#include "tests/support/jpeg_test_support.h"

using druvenke::test::namesIn;
using druvenke::test::TempFolder;

namespace {

const std::string kOutput = "/Foto per Tarvoleni";

}  // namespace

class TerminationTest : public QObject {
    Q_OBJECT
    TempFolder folder;

private slots:
    void initTestCase()
    {
        // A first photo done at once, then photos that take a while.
        druvenke::test::writeTestJpeg(folder.file("a.jpg"), 40, 30);
        druvenke::test::writeTestBmp(folder.file("b.bmp"), 3000, 2000);
        druvenke::test::writeTestJpeg(folder.file("c.jpg"), 4000, 3000);
        druvenke::test::writeTestJpeg(folder.file("d.jpg"), 4000, 3000);
    }

    void aSignalDuringARunCleansUpAndEndsWithIt_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void aSignalDuringARunCleansUpAndEndsWithIt()
    {
        QFETCH(int, signal);
        const std::vector<std::string> photos = namesIn(folder.path());
        const std::string output = folder.path() + kOutput;
        QProcess window;
        window.setProgram(QStringLiteral(DRUVENKE_TERMINATION_PROBE));
        window.setArguments({QString::fromStdString(folder.path())});
        window.start();
        QVERIFY(window.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(output + "/1.jpg"), 60000);
        ::kill(static_cast<pid_t>(window.processId()), signal);
        QVERIFY(window.waitForFinished(60000));

        QCOMPARE(window.exitStatus(), QProcess::CrashExit);
        QCOMPARE(window.exitCode(), signal);
        std::vector<std::string> expected = photos;
        expected.push_back("Foto per Tarvoleni");
        std::sort(expected.begin(), expected.end());
        QCOMPARE(namesIn(folder.path()), expected);
        // Only whole results, numbered from 1, and no hidden temporary.
        const std::vector<std::string> results = namesIn(output);
        for (std::size_t n = 1; n <= results.size(); ++n) {
            const std::string path = output + "/" + std::to_string(n) + ".jpg";
            QVERIFY2(std::filesystem::exists(path), path.c_str());
            QVERIFY(druvenke::test::markerSequence(druvenke::test::readFileBytes(path)).back() ==
                    0xD9);
        }
        std::filesystem::remove_all(output);
    }
};

QTEST_MAIN(TerminationTest)
#include "termination_test.moc"
