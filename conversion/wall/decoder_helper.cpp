#include "conversion/wall/decoder_helper.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace druvenke::wall {
namespace {

using Clock = std::chrono::steady_clock;

// A helper that waits on nothing uses no processor time: the wall clock bounds it too, with
// room for a machine busy with other work.
int wallSeconds(const HelperLimits& limits)
{
    return 2 * limits.seconds + 10;
}

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's shadow memory counts as data, so the helper's memory is watched from here
// instead, as resident memory, every few milliseconds; the sanitizer's own bookkeeping and
// quarantine come on top of what the helper would hold.
constexpr bool kWatchResidentMemory = true;
constexpr int kWatchMilliseconds = 10;
std::size_t residentLimit(const HelperLimits& limits)
{
    return limits.memory + limits.memory / 4 + (std::size_t{64} << 20);
}
#else
constexpr bool kWatchResidentMemory = false;
constexpr int kWatchMilliseconds = -1;
std::size_t residentLimit(const HelperLimits& limits)
{
    return limits.memory;
}
#endif

std::mutex programMutex;
std::string chosenProgram;
// The processor time of the helpers that have ended, for the benchmarks' account.
std::atomic<long long> endedMicroseconds{0};

long long microsecondsOf(const timeval& time)
{
    return static_cast<long long>(time.tv_sec) * 1000000 + time.tv_usec;
}

// ../libexec/druvenke/druvenke-decoder from the program's own folder, or the tests' choice.
std::string decoderProgram()
{
    {
        const std::lock_guard<std::mutex> lock(programMutex);
        if (!chosenProgram.empty())
            return chosenProgram;
    }
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return DRUVENKE_DECODER_FROM_PROGRAM;
    const std::string program(self, static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/') + 1) + DRUVENKE_DECODER_FROM_PROGRAM;
}

// As a run's workspace keeps its buffers.
constexpr std::size_t kKeptExchange = std::size_t{64} << 20;
// What a helper may go on holding between photos (its heap, its decoders' thread heaps, the
// buffers it keeps); one that holds more is started afresh.
constexpr std::size_t kHeldAtMost = std::size_t{128} << 20;

// The helper's hard data limit: the most a request is given, on top of what it may hold.
rlim_t dataCeiling()
{
    return helperMemoryCeiling() + kHeldAtMost;
}

HelperAnswer endedAs(HelperAnswer::End end)
{
    HelperAnswer answer;
    answer.end = end;
    return answer;
}

}  // namespace

struct DecoderHelper::Process {
    pid_t pid = -1;
    int socket = -1;
    int statm = -1;  // its /proc statm: the memory it holds
    rlim_t cpuCeiling = RLIM_INFINITY;
    ExchangeMemory exchange;

    ~Process()
    {
        reap();
        if (socket >= 0)
            ::close(socket);
        if (statm >= 0)
            ::close(statm);
    }

    // Ends the helper, whatever it is doing, and returns how it ended (its wait status).
    int reap()
    {
        int status = 0;
        if (pid > 0) {
            // Already gone, it keeps the status it ended with.
            ::kill(pid, SIGKILL);
            rusage usage{};
            while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
            }
            endedMicroseconds += microsecondsOf(usage.ru_utime) + microsecondsOf(usage.ru_stime);
            pid = -1;
        }
        return status;
    }

    // What it holds now: its data (the limit's measure), or its resident memory where that
    // is watched instead.
    std::size_t heldBytes() const
    {
        char text[160];
        const ssize_t got = ::pread(statm, text, sizeof text - 1, 0);
        if (got <= 0)
            return 0;
        text[got] = '\0';
        unsigned long pages[6] = {};
        if (std::sscanf(text, "%lu %lu %lu %lu %lu %lu", &pages[0], &pages[1], &pages[2], &pages[3],
                        &pages[4], &pages[5]) != 6)
            return 0;
        const unsigned long held = kWatchResidentMemory ? pages[1] : pages[5];
        return static_cast<std::size_t>(held) * static_cast<std::size_t>(::getpagesize());
    }
};

DecoderHelper::~DecoderHelper() = default;

DecoderHelper& DecoderHelper::ofThisThread()
{
    thread_local DecoderHelper helper;
    return helper;
}

std::uint64_t DecoderHelper::newPhotoNumber()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

bool DecoderHelper::start(HelperAnswer& failed)
{
    opened_ = 0;
    decoded_ = false;
    failed = endedAs(HelperAnswer::End::NotStarted);
    std::unique_ptr<Process> process;
    try {
        process = std::make_unique<Process>();
    } catch (const std::system_error& error) {
        failed.error = error.code().value();
        return false;
    }
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        failed.error = errno;
        return false;
    }
    process->socket = pair[0];
    const std::string program = decoderProgram();
    const std::string parent = std::to_string(::getpid());
    const char* argv[] = {program.c_str(), "--serve", parent.c_str(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, process->exchange.fd(), 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Signals this program ignores or blocks are the helper's own concern; and a terminal's
    // Ctrl+C is this program's to handle, which then stops the helper itself.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                              POSIX_SPAWN_SETPGROUP);
    const int error = ::posix_spawn(&process->pid, program.c_str(), &actions, &attributes,
                                    const_cast<char* const*>(argv), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    if (error != 0) {
        process->pid = -1;
        failed.error = error;
        return false;
    }
    rlimit cpu{};
    if (::prlimit(process->pid, RLIMIT_CPU, nullptr, &cpu) == 0)
        process->cpuCeiling = cpu.rlim_max;
    const std::string statm = "/proc/" + std::to_string(process->pid) + "/statm";
    process->statm = ::open(statm.c_str(), O_RDONLY | O_CLOEXEC);
    // The most any request is given; the helper cannot raise it again, nor can this program.
    const rlimit ceiling{dataCeiling(), dataCeiling()};
    if (!kWatchResidentMemory && ::prlimit(process->pid, RLIMIT_DATA, &ceiling, nullptr) != 0) {
        failed.error = errno;
        return false;
    }
    process_ = std::move(process);
    return true;
}

ExchangeMemory* DecoderHelper::exchange(std::size_t bytes, HelperAnswer* failed)
{
    HelperAnswer notStarted;
    if (!process_ && !start(notStarted)) {
        *failed = notStarted;
        return nullptr;
    }
    if (!process_->exchange.reserve(bytes)) {
        *failed = endedAs(HelperAnswer::End::NotStarted);
        failed->error = ENOMEM;
        return nullptr;
    }
    return &process_->exchange;
}

HelperAnswer DecoderHelper::ask(Request request, const HelperLimits& limits, int file)
{
    HelperAnswer answer;
    if (!process_ && !start(answer))
        return answer;
    const pid_t pid = process_->pid;
    // What it kept from earlier photos stays on top of what this request may take.
    const std::size_t held = process_->heldBytes();
    const rlimit memory{std::min<rlim_t>(held + limits.memory, dataCeiling()), dataCeiling()};
    // The limit counts the helper's whole life: this request gets so many seconds more.
    const auto used = static_cast<rlim_t>(std::ceil(processorSeconds()));
    const rlimit cpu{std::min(used + static_cast<rlim_t>(limits.seconds), process_->cpuCeiling),
                     process_->cpuCeiling};
    // A helper whose limits cannot be set reads nothing.
    if ((!kWatchResidentMemory && ::prlimit(pid, RLIMIT_DATA, &memory, nullptr) != 0) ||
        ::prlimit(pid, RLIMIT_CPU, &cpu, nullptr) != 0) {
        answer = endedAs(HelperAnswer::End::NotStarted);
        answer.error = errno;
        stop();
        return answer;
    }

    request.exchangeSize = process_->exchange.size();
    if (!(file >= 0 ? writeWithFile(process_->socket, &request, sizeof request, file)
                    : writeExactly(process_->socket, &request, sizeof request)))
        return ended(limits);
    answer = waitForReply(limits, held);
    if (answer.end == HelperAnswer::End::Answered && request.ask != Ask::Open)
        decoded_ = true;
    if (answer.end != HelperAnswer::End::Answered && answer.end != HelperAnswer::End::ReaderFailed)
        stop();
    return answer;
}

HelperAnswer DecoderHelper::waitForReply(const HelperLimits& limits, std::size_t held)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(wallSeconds(limits));
    std::string received;
    std::size_t wanted = sizeof(Reply);
    Reply reply;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            stop();
            HelperAnswer answer = endedAs(HelperAnswer::End::TooLong);
            answer.seconds = wallSeconds(limits);
            return answer;
        }
        pollfd socket{process_->socket, POLLIN, 0};
        const int timeout = kWatchMilliseconds < 0
                                ? static_cast<int>(std::min<long long>(left, INT_MAX))
                                : kWatchMilliseconds;
        const int ready = ::poll(&socket, 1, timeout);
        if (ready < 0 && errno != EINTR)
            return ended(limits);
        if (kWatchResidentMemory && process_->heldBytes() > held + residentLimit(limits)) {
            stop();
            return endedAs(HelperAnswer::End::OutOfMemory);
        }
        if (ready <= 0)
            continue;
        char chunk[4096];
        const ssize_t got = ::recv(process_->socket, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got <= 0)
            return ended(limits);
        received.append(chunk, static_cast<std::size_t>(got));
        if (received.size() >= sizeof(Reply) && wanted == sizeof(Reply)) {
            std::memcpy(&reply, received.data(), sizeof reply);
            if (reply.magic != kReplyMagic || reply.textBytes > kTextRoom)
                return endedAs(HelperAnswer::End::BadAnswer);
            wanted += reply.textBytes;
        }
        if (received.size() > wanted)
            return endedAs(HelperAnswer::End::BadAnswer);
        if (received.size() == wanted)
            break;
    }
    HelperAnswer answer;
    answer.reply = reply;
    if (!unpackTexts(received.substr(sizeof(Reply)), answer.texts))
        return endedAs(HelperAnswer::End::BadAnswer);
    switch (reply.outcome) {
    case Outcome::Done:
        answer.end = HelperAnswer::End::Answered;
        break;
    case Outcome::Failed:
        answer.end = answer.texts.size() == 1 ? HelperAnswer::End::ReaderFailed
                                              : HelperAnswer::End::BadAnswer;
        break;
    case Outcome::OutOfMemory:
        answer.end = HelperAnswer::End::OutOfMemory;
        break;
    default:
        answer.end = HelperAnswer::End::BadAnswer;
    }
    return answer;
}

HelperAnswer DecoderHelper::ended(const HelperLimits& limits)
{
    const int status = process_->reap();
    process_.reset();
    opened_ = 0;
    if (!WIFSIGNALED(status))
        return endedAs(HelperAnswer::End::BadAnswer);
    if (WTERMSIG(status) == SIGXCPU) {
        HelperAnswer answer = endedAs(HelperAnswer::End::TooLong);
        answer.seconds = limits.seconds;
        return answer;
    }
    HelperAnswer answer = endedAs(HelperAnswer::End::Stopped);
    answer.signal = WTERMSIG(status);
    return answer;
}

void DecoderHelper::stop()
{
    process_.reset();
    opened_ = 0;
    decoded_ = false;
}

std::size_t DecoderHelper::heldBytes() const
{
    return process_ ? process_->heldBytes() : 0;
}

void DecoderHelper::lighten()
{
    if (heldBytes() > kHeldAtMost)
        stop();
}

void DecoderHelper::releaseLargeExchange()
{
    if (process_ && process_->exchange.size() > kKeptExchange)
        stop();
}

pid_t DecoderHelper::process() const
{
    return process_ ? process_->pid : 0;
}

double DecoderHelper::processorSeconds() const
{
    clockid_t clock;
    timespec time{};
    if (!process_ || ::clock_getcpuclockid(process_->pid, &clock) != 0 ||
        ::clock_gettime(clock, &time) != 0)
        return 0;
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

double DecoderHelper::endedProcessorSeconds()
{
    return static_cast<double>(endedMicroseconds.load()) / 1e6;
}

void useDecoderProgram(const std::string& path)
{
    const std::lock_guard<std::mutex> lock(programMutex);
    chosenProgram = path;
}

}  // namespace druvenke::wall
