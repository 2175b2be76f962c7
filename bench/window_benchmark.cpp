// Times the window on Qt's offscreen platform: the photo list pointed at a folder of 10,000
// photos (read, sorted and painted) while it showed another folder of 10,000; and the whole
// program's start, from spawning druvenke until its window is first painted (druvenke prints
// "painted" then, when DRUVENKE_REPORT_FIRST_PAINT is set), with a desktop of 20 photos.
//
//   window_benchmark [ROUNDS]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QString>

#include "bench/bench_support.h"
#include "tests/support/jpeg_test_support.h"
#include "window/browsing/file_list.h"

extern char** environ;

using namespace druvenke;

namespace {

constexpr int kPhotos = 10000;
constexpr double kListTargetMs = 100;
constexpr double kStartTargetMs = 400;

// Empty files with photo names in a shuffled order: reading, sorting and showing them is
// what is measured, not their content.
void writePhotoNames(const test::TempFolder& folder, unsigned seed)
{
    unsigned state = seed;
    for (int i = 0; i < kPhotos; ++i) {
        state = state * 1103515245u + 12345u;
        const char* extension = (state >> 16) % 10 == 0 ? ".BMP" : ".jpg";
        const std::string name =
            "IMG_" + std::to_string((state >> 8) % 100000) + "_" + std::to_string(i) + extension;
        const int fd = ::open(folder.file(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
}

// Milliseconds from spawning druvenke until it reports its first paint; negative when it
// did not.
double startToFirstPaintMs(const std::string& home)
{
    int out[2];
    if (::pipe(out) != 0)
        return -1;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "XDG_", 4) != 0)
            env.emplace_back(*e);
    }
    env.push_back("HOME=" + home);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("DRUVENKE_REPORT_FIRST_PAINT=1");
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char program[] = DRUVENKE_PROGRAM;
    char* argv[] = {program, nullptr};
    pid_t pid = 0;
    std::string said;
    const double ms =
        1000 * bench::secondsFor([&] {
            if (::posix_spawn(&pid, program, &actions, nullptr, argv, envp.data()) != 0)
                return;
            ::close(out[1]);
            out[1] = -1;
            char buffer[64];
            ssize_t got;
            while (said.find('\n') == std::string::npos &&
                   (got = ::read(out[0], buffer, sizeof buffer)) > 0)
                said.append(buffer, static_cast<std::size_t>(got));
        });
    posix_spawn_file_actions_destroy(&actions);
    if (out[1] >= 0)
        ::close(out[1]);
    ::close(out[0]);
    int status = 0;
    if (pid > 0)
        ::waitpid(pid, &status, 0);
    return said.rfind("painted", 0) == 0 ? ms : -1;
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
    list.showFolder(QString::fromStdString(folders[1].path()));
    for (int round = 0; round < rounds; ++round) {
        const QString next = QString::fromStdString(folders[round % 2].path());
        QApplication::processEvents();
        times.push_back(
            1000 * bench::secondsFor([&] {
                list.showFolder(next);
                list.viewport()->repaint();  // lays the rows out and paints the visible ones
            }));
        if (list.count() != kPhotos) {
            std::fprintf(stderr, "the list shows %d rows, not %d\n", list.count(), kPhotos);
            return 1;
        }
    }
    const double listMs = bench::median(times);
    std::printf(
        "showFolder, %d photos, read + sort + paint, median of %d: %.1f ms (target under %.0f)\n",
        kPhotos, rounds, listMs, kListTargetMs);

    test::TempFolder home;
    ::mkdir(home.file("Desktop").c_str(), 0755);
    for (int i = 1; i <= 20; ++i)
        test::writeFileBytes(home.file("Desktop/photo" + std::to_string(i) + ".jpg"), {});
    std::vector<double> starts;
    for (int round = 0; round < rounds; ++round) {
        const double ms = startToFirstPaintMs(home.path());
        if (ms < 0) {
            std::fprintf(stderr, "druvenke did not report its first paint\n");
            return 1;
        }
        starts.push_back(ms);
    }
    const double startMs = bench::median(starts);
    std::printf("druvenke, start to first paint, median of %d: %.1f ms (target under %.0f)\n",
                rounds, startMs, kStartTargetMs);

    const bool met = listMs < kListTargetMs && startMs < kStartTargetMs;
    std::printf(met ? "targets met\n" : "target missed\n");
    return met ? 0 : 1;
}
