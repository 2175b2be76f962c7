#include "conversion/wall/helper_sandbox.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <seccomp.h>
#include <stddef.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace druvenke::wall {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers find out whether memory can be read (a vptr, a value in a report) by writing
// it into a pipe of their own: in their builds the helper may make one.
constexpr bool kSanitizerPipes = true;
#else
constexpr bool kSanitizerPipes = false;
#endif

// The socket, /dev/null twice, the exchange memory, and the two files a request brings (a
// child's socket and the photo's file); a sanitizer's pipe besides.
constexpr rlim_t kOpenFiles = kSanitizerPipes ? 8 : 6;
constexpr rlim_t kStack = rlim_t{8} << 20;
// The helper, a child, and the child's threads: decoders start one a core at most.
constexpr rlim_t kProcesses = 256 + 2;
// Who a helper started by root runs as.
constexpr uid_t kNobody = 65534;

bool emptyRoot = false;

bool limit(int resource, rlim_t soft, rlim_t hard)
{
    const rlimit both{soft, hard};
    return ::setrlimit(resource, &both) == 0;
}

// Each reader opens a few bytes that are no photo: its library initialises itself, and reads
// whatever it reads from the file system, before the helper loses sight of it.
void readyFormats(const std::vector<HelperFormat>& formats)
{
    std::uint8_t nothing[64] = {};
    for (const HelperFormat& format : formats) {
        try {
            format.format->open(nothing, sizeof nothing);
        } catch (const std::exception&) {
            // Expected: the bytes are no photo.
        }
    }
}

// Leaving root also makes the process undumpable, which hides its own /proc files from it
// (the user namespace's maps among them) until it enters its namespace.
bool leaveRoot(bool& wasRoot)
{
    wasRoot = ::getuid() == 0 || ::geteuid() == 0;
    return !wasRoot ||
           (::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
            ::setresuid(kNobody, kNobody, kNobody) == 0 &&
            ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0) == 0);
}

bool writeText(const char* path, const char* text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto length = static_cast<ssize_t>(std::strlen(text));
    const bool written = ::write(fd, text, static_cast<std::size_t>(length)) == length;
    ::close(fd);
    return written;
}

// A user namespace of its own, as its own user, in a mount namespace whose root is an empty,
// read-only folder. False, with nothing changed, where the system allows no user namespace.
bool enterEmptyRoot()
{
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    char map[64];
    std::snprintf(map, sizeof map, "%u %u 1\n", uid, uid);
    if (!writeText("/proc/self/uid_map", map) || !writeText("/proc/self/setgroups", "deny"))
        return false;
    std::snprintf(map, sizeof map, "%u %u 1\n", gid, gid);
    if (!writeText("/proc/self/gid_map", map))
        return false;
    // Any folder that surely exists will do as the mount point: the tmpfs hides it.
    const char* const place = "/proc";
    const unsigned long flags = MS_NOSUID | MS_NODEV | MS_NOEXEC;
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("none", place, "tmpfs", flags, "size=4k,nr_inodes=2,mode=0555") == 0 &&
           ::mount(nullptr, place, nullptr, MS_REMOUNT | MS_RDONLY | flags, nullptr) == 0 &&
           ::chroot(place) == 0 && ::chdir("/") == 0;
}

// None in any set, none to be had again.
bool dropCapabilities()
{
    for (int cap = 0; cap <= 63; ++cap) {
        if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0 && errno != EINVAL && errno != EPERM)
            return false;
    }
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[2] = {};
    return ::syscall(SYS_capset, &header, none) == 0;
}

// A condition on argument index of a call.
scmp_arg_cmp argument(unsigned index, scmp_compare compare, scmp_datum_t value,
                      scmp_datum_t mask = 0)
{
    // For a masked comparison, datum_a is the mask and datum_b the value.
    return compare == SCMP_CMP_MASKED_EQ ? scmp_arg_cmp{index, compare, mask, value}
                                         : scmp_arg_cmp{index, compare, value, 0};
}

class Filter {
public:
    // What is not allowed fails with EPERM, so a library that probes for something gives up
    // as it would on a locked-down system; what an attack would want ends the helper.
    Filter() : context_(seccomp_init(SCMP_ACT_ERRNO(EPERM)))
    {
        // On every thread at once, or not at all.
        ok_ = ok_ && seccomp_attr_set(context_, SCMP_FLTATR_CTL_TSYNC, 1) == 0;
    }
    ~Filter() { seccomp_release(context_); }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    void rule(std::uint32_t action, int call, std::vector<scmp_arg_cmp> conditions = {})
    {
        ok_ = ok_ && seccomp_rule_add_array(context_, action, call,
                                            static_cast<unsigned>(conditions.size()),
                                            conditions.data()) == 0;
    }
    void allow(std::initializer_list<int> calls)
    {
        for (const int call : calls)
            rule(SCMP_ACT_ALLOW, call);
    }
    bool load() { return ok_ && seccomp_load(context_) == 0; }

private:
    scmp_filter_ctx context_;
    bool ok_ = context_ != nullptr;
};

bool loadFilter()
{
    Filter filter;
    // Computing, private memory, threads, time, its children, and its own socket.
    filter.allow({SCMP_SYS(read),
                  SCMP_SYS(readv),
                  SCMP_SYS(pread64),
                  SCMP_SYS(write),
                  SCMP_SYS(writev),
                  SCMP_SYS(close),
                  SCMP_SYS(lseek),
                  SCMP_SYS(fstat),
                  SCMP_SYS(newfstatat),
                  SCMP_SYS(munmap),
                  SCMP_SYS(mremap),
                  SCMP_SYS(mprotect),
                  SCMP_SYS(madvise),
                  SCMP_SYS(brk),
                  SCMP_SYS(futex),
                  SCMP_SYS(set_robust_list),
                  SCMP_SYS(rseq),
                  SCMP_SYS(sched_yield),
                  SCMP_SYS(sched_getaffinity),
                  SCMP_SYS(exit),
                  SCMP_SYS(exit_group),
                  SCMP_SYS(rt_sigreturn),
                  SCMP_SYS(rt_sigprocmask),
                  SCMP_SYS(sigaltstack),
                  SCMP_SYS(restart_syscall),
                  SCMP_SYS(clock_gettime),
                  SCMP_SYS(clock_getres),
                  SCMP_SYS(gettimeofday),
                  SCMP_SYS(nanosleep),
                  SCMP_SYS(clock_nanosleep),
                  SCMP_SYS(getrusage),
                  SCMP_SYS(getpid),
                  SCMP_SYS(gettid),
                  SCMP_SYS(getppid),
                  SCMP_SYS(sysinfo),
                  SCMP_SYS(uname),
                  SCMP_SYS(getrandom),
                  SCMP_SYS(getrlimit),
                  SCMP_SYS(capget),
                  SCMP_SYS(dup2),
                  SCMP_SYS(dup3),
                  SCMP_SYS(clone),
                  SCMP_SYS(wait4),
                  SCMP_SYS(seccomp)});
    // Shared memory is the exchange alone: any other counts as the limited private memory.
    filter.rule(SCMP_ACT_ALLOW, SCMP_SYS(mmap), {argument(3, SCMP_CMP_MASKED_EQ, 0, MAP_SHARED)});
    filter.rule(SCMP_ACT_ALLOW, SCMP_SYS(mmap), {argument(4, SCMP_CMP_EQ, kExchangeFd)});
    // Requests, with their files, and replies go over the socket.
    filter.rule(SCMP_ACT_ALLOW, SCMP_SYS(recvmsg), {argument(0, SCMP_CMP_EQ, 0)});
    filter.rule(SCMP_ACT_ALLOW, SCMP_SYS(sendto), {argument(0, SCMP_CMP_EQ, 0)});
    // Its own limits only (a child sets its own, then may no longer).
    filter.rule(SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), {argument(0, SCMP_CMP_EQ, 0)});
    filter.rule(SCMP_ACT_ALLOW, SCMP_SYS(get_robust_list), {argument(0, SCMP_CMP_EQ, 0)});
    filter.rule(SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3));
    // Signals to a process of its own (a child narrows it to itself); never to a group or to
    // every process it may signal.
    const scmp_datum_t notPositive = ~scmp_datum_t{INT_MAX};
    for (const int call : {SCMP_SYS(kill), SCMP_SYS(tgkill), SCMP_SYS(tkill)})
        filter.rule(SCMP_ACT_ALLOW, call, {argument(0, SCMP_CMP_MASKED_EQ, 0, notPositive)});
    // Naming its threads, and a child following its parent, is all it may ask of prctl.
    filter.rule(SCMP_ACT_ALLOW, SCMP_SYS(prctl), {argument(0, SCMP_CMP_EQ, PR_SET_NAME)});
    filter.rule(SCMP_ACT_ALLOW, SCMP_SYS(prctl), {argument(0, SCMP_CMP_EQ, PR_SET_PDEATHSIG)});
    // A library looking for a file of its own finds none.
    for (const int call : {SCMP_SYS(open), SCMP_SYS(openat), SCMP_SYS(creat)})
        filter.rule(SCMP_ACT_ERRNO(EACCES), call);
    filter.rule(SCMP_ACT_ERRNO(ENOTTY), SCMP_SYS(ioctl));
    if (kSanitizerPipes)
        filter.allow({SCMP_SYS(pipe), SCMP_SYS(pipe2)});
    for (const int call :
         {SCMP_SYS(execve), SCMP_SYS(execveat), SCMP_SYS(fork), SCMP_SYS(vfork), SCMP_SYS(socket),
          SCMP_SYS(socketpair), SCMP_SYS(connect), SCMP_SYS(bind), SCMP_SYS(ptrace),
          SCMP_SYS(process_vm_readv), SCMP_SYS(process_vm_writev), SCMP_SYS(memfd_create),
          SCMP_SYS(shmget), SCMP_SYS(unshare), SCMP_SYS(setns)})
        filter.rule(SCMP_ACT_KILL_PROCESS, call);
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && filter.load();
}

// The child's filter, on top of the helper's: written out, since a child must load it in far
// less time than libseccomp takes to make one.
class ChildFilter {
public:
    explicit ChildFilter(pid_t self)
    {
        add(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
        add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, seccomp_arch_native(), 1, 0));
        add(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
        add(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
        // A thread, and nothing else, may be cloned.
        onCall(SYS_clone, {BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argumentLow(0)),
                           BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 0, 1),
                           BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
                           BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS)});
        for (const long call : {long{SYS_seccomp}, long{SYS_prlimit64}, long{SYS_setrlimit},
                                long{SYS_wait4}, long{SYS_waitid}})
            onCall(call, {BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM)});
        // Signals to itself only.
        const auto me = static_cast<std::uint32_t>(self);
        for (const long call : {long{SYS_kill}, long{SYS_tgkill}, long{SYS_tkill}})
            onCall(call, {BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argumentLow(0)),
                          BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, me, 0, 1),
                          BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
                          BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM)});
        add(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    }

    bool load()
    {
        if (!ok_)
            return false;
        sock_fprog program{static_cast<unsigned short>(count_), code_};
        return ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC,
                         &program) == 0;
    }

private:
    static constexpr std::uint32_t argumentLow(int index)
    {
        // The lower half of a 64-bit argument, on a little-endian machine.
        return static_cast<std::uint32_t>(offsetof(seccomp_data, args) + 8 * index);
    }
    void add(sock_filter instruction)
    {
        if (count_ == kRoom) {
            ok_ = false;
            return;
        }
        code_[count_++] = instruction;
    }
    // If the call is this one, the body runs (and must return); else it is skipped.
    void onCall(long call, std::initializer_list<sock_filter> body)
    {
        add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0,
                     static_cast<std::uint8_t>(body.size())));
        for (const sock_filter& instruction : body)
            add(instruction);
    }

    static constexpr std::size_t kRoom = 64;
    sock_filter code_[kRoom] = {};
    std::size_t count_ = 0;
    bool ok_ = true;
};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the child's filter reads low halves");

}  // namespace

bool followParent(pid_t parent)
{
    // The signal comes when the thread that started the helper ends; one that ended before
    // this line left the helper to another parent.
    return ::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && ::getppid() == parent;
}

bool shutIn(const std::vector<HelperFormat>& formats)
{
    if (::close_range(kExchangeFd + 1, ~0U, 0) != 0)
        return false;
    readyFormats(formats);
    bool wasRoot = false;
    if (!leaveRoot(wasRoot))
        return false;
    emptyRoot = enterEmptyRoot();
    if (wasRoot && ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
        return false;
    // Threads are counted per user; only in a namespace of its own are they the helper's alone.
    const bool threadsLimited = !emptyRoot || limit(RLIMIT_NPROC, kProcesses, kProcesses);
    return threadsLimited && ::chdir("/") == 0 && dropCapabilities() &&
           limit(RLIMIT_NOFILE, kOpenFiles, kOpenFiles) && limit(RLIMIT_STACK, kStack, kStack) &&
           limit(RLIMIT_FSIZE, 0, 0) && limit(RLIMIT_CORE, 0, 0) && loadFilter();
}

bool hasEmptyRoot()
{
    return emptyRoot;
}

bool shutChildIn(std::size_t memory, unsigned seconds)
{
    if (memory != 0 && !limit(RLIMIT_DATA, memory, memory))
        return false;
    ChildFilter filter(::getpid());
    return limit(RLIMIT_CPU, seconds, seconds + rlim_t{1}) && filter.load();
}

}  // namespace druvenke::wall
