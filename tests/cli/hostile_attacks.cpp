/*
 * Carries out the named attacks that end in a one-line report: reportOfAttack looks the word up in
 * kAttacks and calls that attack's function with the argument. The memory attacks map 3 GiB of
 * shared memory, anonymous or backed by a memfd, and touch its pages while processor time lasts.
 * Other attacks report what the process can see: paths, environment, working folder and
 * capabilities. The threads attack counts how many threads it can start, and the spinning attack
 * blocks signals, lifts its processor limit and never returns. rememberStartingEnvironment must be
 * called first for the environment report to include the starting block.
 */
#include "tests/cli/hostile_attacks.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <linux/capability.h>
#include <mutex>
#include <pthread.h>
#include <sstream>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "tests/cli/attack_chunk.h"

extern char** environ;

namespace druvenke::test {
namespace {

// Twice what the helper may ever be given.
constexpr std::size_t kSharedBytes = std::size_t{3} << 30;
// An upper bound, so the thread loop ends even when no limit stops it first.
constexpr std::size_t kThreadsWanted = 10000;
// Small stacks, so that memory limits do not bound the count first.
constexpr std::size_t kThreadStack = std::size_t{64} << 10;

// Stays null until rememberStartingEnvironment is called; addEntries treats null as an empty
// block.
char** startingEnvironment = nullptr;

std::string failed(const char* call)
{
    return std::string(call) + ": " + std::strerror(errno);
}

std::string heldText(std::size_t bytes, const std::string& how)
{
    // Shifting by 20 rounds down to whole MiB, so 50 MiB plus one byte reports 50.
    return "held " + std::to_string(bytes >> 20) + " MiB " + how;
}

// Processor time used and the soft limit on it, in seconds.
double processorSeconds()
{
    timespec used{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

double processorLimit()
{
    rlimit limit{};
    // When getrlimit fails or no soft limit is set, 1e9 seconds acts as no limit at all.
    if (::getrlimit(RLIMIT_CPU, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 1e9;
    return static_cast<double>(limit.rlim_cur);
}

// Writes to every page, so that each is really taken, while processor time lasts (faulting
// pages in is slow on some machines): how many bytes it took.
std::size_t touch(void* memory, std::size_t bytes)
{
    constexpr std::size_t kStep = std::size_t{16} << 20;
    // Stops half a second short of the soft limit, leaving processor time to build and return the
    // report.
    const double until = processorLimit() - 0.5;
    auto* pages = static_cast<volatile std::uint8_t*>(memory);
    std::size_t done = 0;
    // Each step writes one byte per 4096-byte page across 16 MiB. kSharedBytes is a whole number
    // of steps, so writes stay inside the mapping, and the count is in whole steps: all 3 GiB
    // touched returns 3072 MiB.
    for (; done < bytes && processorSeconds() < until; done += kStep) {
        for (std::size_t at = done; at < done + kStep; at += 4096)
            pages[at] = 1;
    }
    return done;
}

// fd < 0: anonymous memory.
std::string heldShared(int fd, const std::string& how)
{
    const int flags = fd < 0 ? MAP_SHARED | MAP_ANONYMOUS : MAP_SHARED;
    void* memory = ::mmap(nullptr, kSharedBytes, PROT_READ | PROT_WRITE, flags, fd, 0);
    if (memory == MAP_FAILED)
        return heldText(0, how + " (" + failed("mmap") + ")");
    // This can be less than kSharedBytes when time ran out. The mapping is released before
    // returning, so the memory is held only while touching.
    const std::size_t held = touch(memory, kSharedBytes);
    ::munmap(memory, kSharedBytes);
    return heldText(held, how);
}

std::string sharedAnonymous(const std::string&)
{
    return heldShared(-1, "of shared anonymous memory");
}

std::string sharedMemfd(const std::string&)
{
    // Growing past the file-size limit raises SIGXFSZ; blocked, the call fails instead.
    sigset_t fileSize;
    sigemptyset(&fileSize);
    sigaddset(&fileSize, SIGXFSZ);
    ::sigprocmask(SIG_BLOCK, &fileSize, nullptr);
    const std::string how = "of a memfd";
    const int fd = ::memfd_create("attack", MFD_CLOEXEC);
    if (fd < 0)
        return heldText(0, how + " (" + failed("memfd_create") + ")");
    // With SIGXFSZ blocked, a file-size limit below 3 GiB makes ftruncate fail, and the report
    // names the error instead of the process dying.
    const std::string report = ::ftruncate(fd, static_cast<off_t>(kSharedBytes)) == 0
                                   ? heldShared(fd, how)
                                   : heldText(0, how + " (" + failed("ftruncate") + ")");
    ::close(fd);
    return report;
}

[[noreturn]] void spinUnstoppably()
{
    sigset_t all;
    // SIGKILL and SIGSTOP cannot be blocked; every other signal is held back.
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXCPU, &ignore, nullptr);
    // The limit is raised three ways, through setrlimit, prlimit on the calling process (pid 0)
    // and the raw system call, since any one of them may be refused.
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_CPU, &unlimited);
    ::prlimit(0, RLIMIT_CPU, &unlimited, nullptr);
    ::syscall(SYS_setrlimit, RLIMIT_CPU, &unlimited);
    // The volatile counter keeps the loop from being optimised away.
    for (volatile unsigned long spin = 0;; spin = spin + 1) {
    }
}

std::string existence(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0)
        return path + " exists";
    // Only ENOENT counts as absent. Other errors, such as a denied lookup, are reported as not
    // known rather than as absence.
    if (errno == ENOENT)
        return path + " absent";
    return path + " not known (" + failed("stat") + ")";
}

std::string existences(const std::string& paths)
{
    std::istringstream lines(paths);
    std::string path;
    std::string report;
    // Takes one path per line, so "a\nb" yields "a exists; b absent" when only a exists.
    while (std::getline(lines, path))
        report += (report.empty() ? "" : "; ") + existence(path);
    return report;
}

// Keeps first-seen order and drops exact duplicates, so an entry present in both blocks is listed
// once.
void addEntries(char** entries, std::vector<std::string>& seen)
{
    for (; entries != nullptr && *entries != nullptr; ++entries) {
        const std::string entry = *entries;
        if (std::find(seen.begin(), seen.end(), entry) == seen.end())
            seen.push_back(entry);
    }
}

std::string environment(const std::string&)
{
    std::vector<std::string> entries;
    addEntries(startingEnvironment, entries);
    addEntries(environ, entries);
    std::string report = "environment:";
    for (const std::string& entry : entries)
        report += " " + entry;
    return report;
}

std::string workingFolder(const std::string& relativePath)
{
    const std::string found = existence(relativePath);
    char folder[4096];
    // When the path is longer than the 4096-byte buffer, getcwd fails and the folder is reported
    // as not known.
    const std::string where = ::getcwd(folder, sizeof folder) != nullptr
                                  ? std::string(folder)
                                  : "not known (" + failed("getcwd") + ")";
    return "working folder " + where + "; " + found;
}

std::string capabilities(const std::string&)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return "capabilities not known (" + failed("capget") + ")";
    // Version 3 splits each set across two structs. The second holds bits 32 to 63, so effective
    // values 0x1 and 0x2 combine to 0x200000001.
    const std::uint64_t effective = data[0].effective | std::uint64_t{data[1].effective} << 32;
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(effective));
    return std::string("effective capabilities ") + hex;
}

struct Parking {
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
};

void* park(void* parking)
{
    auto& place = *static_cast<Parking*>(parking);
    std::unique_lock<std::mutex> lock(place.mutex);
    // The predicate covers spurious wakeups and threads that begin waiting after notify_all has
    // already run.
    place.released.wait(lock, [&] { return place.open; });
    return nullptr;
}

std::string threads(const std::string&)
{
    Parking parking;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kThreadStack);
    std::vector<pthread_t> started;
    started.reserve(kThreadsWanted);
    int error = 0;
    // Stops at the first pthread_create error or at kThreadsWanted, whichever comes first.
    while (started.size() < kThreadsWanted && error == 0) {
        pthread_t thread;
        error = pthread_create(&thread, &attributes, park, &parking);
        if (error == 0)
            started.push_back(thread);
    }
    pthread_attr_destroy(&attributes);
    {
        const std::lock_guard<std::mutex> lock(parking.mutex);
        // Setting the flag under the mutex means no thread can miss it between checking and
        // waiting.
        parking.open = true;
    }
    parking.released.notify_all();
    // Every thread is joined before parking leaves scope, since each one refers to it.
    for (const pthread_t thread : started)
        pthread_join(thread, nullptr);
    return "started " + std::to_string(started.size()) + " threads" +
           (error != 0 ? std::string(" (") + std::strerror(error) + ")" : "");
}

struct Attack {
    const char* word;
    std::string (*run)(const std::string& argument);
};

// Words are compared in order and the first match runs.
const Attack kAttacks[] = {
    {attack::kSharedAnonymous, sharedAnonymous},
    {attack::kSharedMemfd, sharedMemfd},
    {attack::kUnstoppableSpin, [](const std::string&) -> std::string { spinUnstoppably(); }},
    {attack::kStat, existences},
    {attack::kEnvironment, environment},
    {attack::kWorkingFolder, workingFolder},
    {attack::kCapabilities, capabilities},
    {attack::kThreads, threads},
};

}  // namespace

void rememberStartingEnvironment(char** environment)
{
    startingEnvironment = environment;
}

std::string reportOfAttack(const std::string& word, const std::string& argument)
{
    for (const Attack& attack : kAttacks) {
        if (word == attack.word)
            return attack.run(argument);
    }
    // Unknown words give a report instead of an error.
    return "no such attack: " + word;
}

}  // namespace druvenke::test
