// Times the window's browsing: the photo list pointed at a folder of 10,000 photos (read,
// sorted and painted) while it showed another folder of 10,000, on Qt's offscreen platform.
//
//   window_benchmark [ROUNDS]
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QString>

#include "bench/bench_support.h"
#include "tests/support/jpeg_test_support.h"
#include "window/file_list.h"

using namespace druvenke;

namespace {

constexpr int kPhotos = 10000;
constexpr double kListTargetMs = 100;

// Empty files with photo names in a shuffled order: reading, sorting and showing them is
// what is measured, not their content.
void writePhotoNames(const test::TempFolder& folder, unsigned seed)
{
    unsigned state = seed;
    for (int i = 0; i < kPhotos; ++i) {
        state = state * 1103515245u + 12345u;
        const char* extension = (state >> 16) % 10 == 0 ? ".BMP" : ".jpg";
        const std::string name = "IMG_" + std::to_string((state >> 8) % 100000) + "_" +
                                 std::to_string(i) + extension;
        const int fd = ::open(folder.file(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    test::TempFolder folders[2];
    writePhotoNames(folders[0], 12345);
    writePhotoNames(folders[1], 54321);

    FileList list;
    list.resize(340, 280);
    list.show();
    QApplication::processEvents();

    std::vector<double> times;
    list.ShowFolder(QString::fromStdString(folders[1].path()));
    for (int round = 0; round < rounds; ++round) {
        const QString next = QString::fromStdString(folders[round % 2].path());
        QApplication::processEvents();
        times.push_back(1000 * bench::secondsFor([&] {
            list.ShowFolder(next);
            list.viewport()->repaint();  // lays the rows out and paints the visible ones
        }));
        if (list.count() != kPhotos) {
            std::fprintf(stderr, "the list shows %d rows, not %d\n", list.count(), kPhotos);
            return 1;
        }
    }
    const double listMs = bench::median(times);
    std::printf("ShowFolder, %d photos, read + sort + paint, median of %d: %.1f ms (target under %.0f)\n",
                kPhotos, rounds, listMs, kListTargetMs);
    const bool met = listMs < kListTargetMs;
    std::printf(met ? "targets met\n" : "target missed\n");
    return met ? 0 : 1;
}
