#include "conversion/wall/decoder_helper.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

#include "conversion/files/owned_fd.h"

namespace druvenke::wall {
namespace {

using Clock = std::chrono::steady_clock;

// A child that waits on nothing uses no processor time: the wall clock bounds it too, with
// room for a machine busy with other work.
int wallSeconds(const HelperLimits& limits)
{
    return 2 * limits.seconds + 10;
}

// A helper loads every decoding library before it says it is ready; a child that has answered
// has only to end.
constexpr int kStartSeconds = 30;
constexpr int kEndSeconds = 5;

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's shadow memory counts as data, so a child's memory is watched from here
// instead, as resident memory, every few milliseconds; the sanitizer's own bookkeeping and
// quarantine come on top of what the child would hold.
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
// What the helpers that have ended used, their children included, for the benchmarks' account.
std::mutex endedMutex;
ProcessUsage endedHelpers;

// What a child used, as its helper tells it.
ProcessUsage usageOf(const HelperNotice& ended)
{
    ProcessUsage used;
    used.processorSeconds = static_cast<double>(ended.processorMicroseconds) / 1e6;
    used.systemSeconds = static_cast<double>(ended.systemMicroseconds) / 1e6;
    used.minorFaults = ended.minorFaults;
    used.majorFaults = ended.majorFaults;
    return used;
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
// What the helper may hold itself (its libraries' data, its heap): a child's limit is on top.
constexpr std::size_t kHeldAtMost = std::size_t{128} << 20;

// The helper's hard data limit, which its children inherit: the most a request is given, on
// top of what the helper may hold.
rlim_t dataCeiling()
{
    return helperMemoryCeiling() + kHeldAtMost;
}

HelperAnswer endedAs(HelperAnswer::End end, int error = 0)
{
    HelperAnswer answer;
    answer.end = end;
    answer.error = error;
    return answer;
}

// The helper's environment: nothing of the program's, but the C library's heap on large pages,
// which a fresh child then faults in a few at a time rather than page by page, and every
// library's symbols bound when it starts, once, rather than by each child as it first calls
// them (each binding a lookup through every library and a copied page).
char kTunables[] = "GLIBC_TUNABLES=glibc.malloc.hugetlb=1";
char kBindNow[] = "LD_BIND_NOW=1";
char* kEnvironment[] = {kTunables, kBindNow, nullptr};

// Whether the socket has something to read (or its peer closed it) within milliseconds.
bool readable(int socket, int milliseconds)
{
    pollfd wanted{socket, POLLIN, 0};
    int ready;
    while ((ready = ::poll(&wanted, 1, milliseconds)) < 0 && errno == EINTR) {
    }
    return ready > 0;
}

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

}  // namespace

struct DecoderHelper::Process {
    pid_t pid = -1;  // also its process group, which its children share
    OwnedFd socket;
    OwnedFd statm;           // its /proc statm: the memory it holds
    pid_t child = 0;         // the child of the last request
    bool childLive = false;  // whose end the helper has yet to tell
    ProcessUsage children;   // what the children it told the end of used
    ExchangeMemory exchange;

    ~Process() { reap(); }

    // Ends the helper and its child, whatever they are doing.
    void reap()
    {
        if (pid <= 0)
            return;
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        rusage usage{};
        int status = 0;
        while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        // Its children's use is in its own, as it waited for them.
        const std::lock_guard<std::mutex> lock(endedMutex);
        endedHelpers += usageOf(usage);
        pid = -1;
    }

    // Reads one notice of the helper's within the deadline; false when none came whole.
    bool notice(HelperNotice& notice, Clock::time_point deadline) const
    {
        return readable(socket.get(), millisecondsUntil(deadline)) &&
               readExactly(socket.get(), &notice, sizeof notice) && notice.magic == kNoticeMagic;
    }

    // What a process holds now by its statm: its data (the limit's measure), or its resident
    // memory where that is watched instead.
    static std::size_t heldBy(int statm)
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
    bytesHeld_ = 0;
    std::unique_ptr<Process> process;
    try {
        process = std::make_unique<Process>();
    } catch (const std::system_error& error) {
        failed = endedAs(HelperAnswer::End::SystemRefused, error.code().value());
        return false;
    }
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        failed = endedAs(HelperAnswer::End::SystemRefused, errno);
        return false;
    }
    process->socket = OwnedFd(pair[0]);
    const OwnedFd helperEnd(pair[1]);
    const std::string program = decoderProgram();
    const std::string parent = std::to_string(::getpid());
    const char* argv[] = {program.c_str(), "--serve", parent.c_str(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, helperEnd.get(), 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, process->exchange.fd(), 3);
    posix_spawn_file_actions_addchdir_np(&actions, "/");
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
                                    const_cast<char* const*>(argv), kEnvironment);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        process->pid = -1;
        failed = endedAs(HelperAnswer::End::SystemRefused, error);
        return false;
    }
    const std::string statm = "/proc/" + std::to_string(process->pid) + "/statm";
    process->statm = OwnedFd(::open(statm.c_str(), O_RDONLY | O_CLOEXEC));
    // The most any child is given; neither the helper nor its children can raise it again.
    const rlimit ceiling{dataCeiling(), dataCeiling()};
    if (!kWatchResidentMemory && ::prlimit(process->pid, RLIMIT_DATA, &ceiling, nullptr) != 0) {
        failed = endedAs(HelperAnswer::End::SystemRefused, errno);
        return false;
    }
    // It speaks first, once shut in: a helper of another build, or one that cannot shut itself
    // in, reads nothing.
    HelperNotice ready;
    if (!process->notice(ready, Clock::now() + std::chrono::seconds(kStartSeconds)) ||
        ready.notice != Notice::Ready || ready.version != kProtocolVersion) {
        failed = endedAs(HelperAnswer::End::SystemRefused, EPROTO);
        return false;
    }
    process_ = std::move(process);
    return true;
}

bool DecoderHelper::settleLastChild()
{
    Process& process = *process_;
    if (!process.childLive)
        return true;
    HelperNotice ended;
    if (!process.notice(ended, Clock::now() + std::chrono::seconds(kEndSeconds)) ||
        ended.notice != Notice::Ended || ended.pid != process.child)
        return false;
    process.childLive = false;
    process.children += usageOf(ended);
    return true;
}

bool DecoderHelper::readyToAsk(HelperAnswer& failed)
{
    // A child that lingers after its answer, or a helper that ended or speaks out of turn
    // while it waited, is stopped: the next one starts clean.
    if (process_ && (!settleLastChild() || readable(process_->socket.get(), 0)))
        stop();
    return process_ || start(failed);
}

ExchangeMemory* DecoderHelper::readyExchange(std::size_t bytes, HelperAnswer* failed)
{
    if (!readyToAsk(*failed))
        return nullptr;
    if (!process_->exchange.reserve(bytes)) {
        *failed = endedAs(HelperAnswer::End::SystemRefused, ENOMEM);
        return nullptr;
    }
    return &process_->exchange;
}

HelperAnswer DecoderHelper::ask(Request request, const HelperLimits& limits, int file)
{
    for (int attempt = 0;; ++attempt) {
        HelperAnswer answer;
        if (!readyToAsk(answer))
            return answer;
        // A helper gone before it forked took nothing of this photo with it. The photo's bytes
        // went with its exchange memory, so only a photo in its file goes again.
        if (send(request, limits, file, answer) == Sent::Answered)
            return answer;
        stop();
        if (attempt > 0 || file < 0)
            return endedAs(HelperAnswer::End::BadAnswer);
    }
}

DecoderHelper::Sent DecoderHelper::send(const Request& sent, const HelperLimits& limits, int file,
                                        HelperAnswer& answer)
{
    Process& process = *process_;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        answer = endedAs(HelperAnswer::End::SystemRefused, errno);
        return Sent::Answered;
    }
    const OwnedFd child(pair[0]);
    OwnedFd childEnd(pair[1]);
    Request request = sent;
    // A helper started afresh for this request has its exchange memory to grow again.
    if (!process.exchange.reserve(request.answerOffset + request.answerRoom)) {
        answer = endedAs(HelperAnswer::End::SystemRefused, ENOMEM);
        return Sent::Answered;
    }
    request.exchangeSize = process.exchange.size();
    request.memoryLimit = kWatchResidentMemory
                              ? 0
                              : std::min<std::size_t>(heldBytes() + limits.memory, dataCeiling());
    request.seconds = static_cast<std::uint32_t>(limits.seconds);
    std::vector<int> files{childEnd.get()};
    if (file >= 0)
        files.push_back(file);
    if (!writeWithFiles(process.socket.get(), &request, sizeof request, files))
        return Sent::HelperGone;
    childEnd = OwnedFd();
    HelperNotice forked;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(kEndSeconds);
    if (!process.notice(forked, deadline))
        return Sent::HelperGone;
    if (forked.notice != Notice::Forked || forked.pid <= 0) {
        answer = forked.notice == Notice::Forked
                     ? endedAs(HelperAnswer::End::SystemRefused, forked.error)
                     : endedAs(HelperAnswer::End::BadAnswer);
        if (answer.end == HelperAnswer::End::BadAnswer)
            stop();
        return Sent::Answered;
    }
    process.child = forked.pid;
    process.childLive = true;
    answer = waitForReply(child.get(), limits);
    return Sent::Answered;
}

HelperAnswer DecoderHelper::waitForReply(int socket, const HelperLimits& limits)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(wallSeconds(limits));
    OwnedFd childStatm;
    if (kWatchResidentMemory) {
        const std::string path = "/proc/" + std::to_string(process_->child) + "/statm";
        childStatm = OwnedFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    }
    std::string received;
    std::size_t wanted = sizeof(Reply);
    Reply reply;
    for (;;) {
        const int left = millisecondsUntil(deadline);
        if (left <= 0) {
            HelperAnswer answer = endChild(HelperAnswer::End::TooLong);
            answer.seconds = wallSeconds(limits);
            return answer;
        }
        const bool ready =
            readable(socket, kWatchMilliseconds < 0 ? left : std::min(left, kWatchMilliseconds));
        if (kWatchResidentMemory && Process::heldBy(childStatm.get()) > residentLimit(limits))
            return endChild(HelperAnswer::End::OutOfMemory);
        if (!ready)
            continue;
        char chunk[4096];
        const ssize_t got = ::recv(socket, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got <= 0)
            return childEnded(limits);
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

HelperAnswer DecoderHelper::endChild(HelperAnswer::End end)
{
    // The helper tells of its end as of any child's; one that does not is stopped with it.
    ::kill(process_->child, SIGKILL);
    if (!settleLastChild())
        stop();
    return endedAs(end);
}

HelperAnswer DecoderHelper::childEnded(const HelperLimits& limits)
{
    Process& process = *process_;
    HelperNotice ended;
    if (!process.notice(ended, Clock::now() + std::chrono::seconds(kEndSeconds)) ||
        ended.notice != Notice::Ended || ended.pid != process.child) {
        stop();
        return endedAs(HelperAnswer::End::BadAnswer);
    }
    process.childLive = false;
    process.children += usageOf(ended);
    const int status = ended.status;
    if (!WIFSIGNALED(status))
        return endedAs(HelperAnswer::End::BadAnswer);
    // At its soft limit a child gets SIGXCPU; one that blocks it, SIGKILL at the hard limit.
    const long long limit = static_cast<long long>(limits.seconds) * 1000000;
    const int signal = WTERMSIG(status);
    if (signal == SIGXCPU ||
        (signal == SIGKILL && static_cast<long long>(ended.processorMicroseconds) >= limit)) {
        HelperAnswer answer = endedAs(HelperAnswer::End::TooLong);
        answer.seconds = limits.seconds;
        return answer;
    }
    HelperAnswer answer = endedAs(HelperAnswer::End::Stopped);
    answer.signal = signal;
    return answer;
}

void DecoderHelper::stop()
{
    process_.reset();
    bytesHeld_ = 0;
}

std::size_t DecoderHelper::heldBytes() const
{
    return process_ ? Process::heldBy(process_->statm.get()) : 0;
}

void DecoderHelper::releaseLargeExchange()
{
    if (process_ && process_->exchange.size() > kKeptExchange)
        stop();
}

std::uint8_t* DecoderHelper::exchangeData()
{
    return process_ ? process_->exchange.data() : nullptr;
}

pid_t DecoderHelper::process() const
{
    return process_ ? process_->pid : 0;
}

pid_t DecoderHelper::lastChild() const
{
    return process_ ? process_->child : 0;
}

ProcessUsage DecoderHelper::usage()
{
    if (process_ && !settleLastChild())
        stop();
    if (!process_)
        return {};
    ProcessUsage used = ownUsageOf(process_->pid);
    used += process_->children;
    return used;
}

ProcessUsage DecoderHelper::endedUsage()
{
    const std::lock_guard<std::mutex> lock(endedMutex);
    return endedHelpers;
}

void useDecoderProgram(const std::string& path)
{
    const std::lock_guard<std::mutex> lock(programMutex);
    chosenProgram = path;
}

}  // namespace druvenke::wall
