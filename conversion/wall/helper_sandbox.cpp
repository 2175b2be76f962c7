#include "conversion/wall/helper_sandbox.h"

#include <cerrno>
#include <csignal>
#include <exception>
#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace druvenke::wall {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers find out whether memory can be read (a vptr, a value in a report) by writing
// it into a pipe of their own: in their builds the helper may make one.
constexpr bool kSanitizerPipes = true;
#else
constexpr bool kSanitizerPipes = false;
#endif

// The socket, /dev/null twice, the exchange memory and a photo's file while it is received
// (and a sanitizer's pipe).
constexpr rlim_t kOpenFiles = kSanitizerPipes ? 7 : 5;
constexpr rlim_t kStack = rlim_t{8} << 20;

bool limit(int resource, rlim_t value)
{
    const rlimit both{value, value};
    return ::setrlimit(resource, &both) == 0;
}

// Each reader opens a few bytes that are no photo: its library initialises itself, and reads
// whatever it reads from the file system, before the filter forbids it.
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
    Filter() : context_(seccomp_init(SCMP_ACT_ERRNO(EPERM))) {}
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
    // Computing, memory, threads, time, and its own socket.
    filter.allow({SCMP_SYS(read),           SCMP_SYS(readv),           SCMP_SYS(pread64),
                  SCMP_SYS(write),          SCMP_SYS(writev),          SCMP_SYS(close),
                  SCMP_SYS(lseek),          SCMP_SYS(fstat),           SCMP_SYS(newfstatat),
                  SCMP_SYS(mmap),           SCMP_SYS(munmap),          SCMP_SYS(mremap),
                  SCMP_SYS(mprotect),       SCMP_SYS(madvise),         SCMP_SYS(brk),
                  SCMP_SYS(futex),          SCMP_SYS(set_robust_list), SCMP_SYS(get_robust_list),
                  SCMP_SYS(rseq),           SCMP_SYS(sched_yield),     SCMP_SYS(sched_getaffinity),
                  SCMP_SYS(exit),           SCMP_SYS(exit_group),      SCMP_SYS(rt_sigreturn),
                  SCMP_SYS(rt_sigprocmask), SCMP_SYS(sigaltstack),     SCMP_SYS(restart_syscall),
                  SCMP_SYS(clock_gettime),  SCMP_SYS(clock_getres),    SCMP_SYS(gettimeofday),
                  SCMP_SYS(nanosleep),      SCMP_SYS(clock_nanosleep), SCMP_SYS(getrusage),
                  SCMP_SYS(getpid),         SCMP_SYS(gettid),          SCMP_SYS(getppid),
                  SCMP_SYS(sysinfo),        SCMP_SYS(uname),           SCMP_SYS(getrandom),
                  SCMP_SYS(getrlimit)});
    const auto self = static_cast<scmp_datum_t>(::getpid());
    // Requests, with a photo's file, and replies go over the socket; limits are read, never
    // set (the engine sets them).
    filter.rule(SCMP_ACT_ALLOW, SCMP_SYS(recvmsg), {argument(0, SCMP_CMP_EQ, 0)});
    filter.rule(SCMP_ACT_ALLOW, SCMP_SYS(sendto), {argument(0, SCMP_CMP_EQ, 0)});
    filter.rule(SCMP_ACT_ALLOW, SCMP_SYS(prlimit64),
                {argument(0, SCMP_CMP_EQ, 0), argument(2, SCMP_CMP_EQ, 0)});
    // Threads, never processes; signals to itself only (raise, abort).
    filter.rule(SCMP_ACT_ALLOW, SCMP_SYS(clone),
                {argument(0, SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)});
    filter.rule(SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3));
    filter.rule(SCMP_ACT_ALLOW, SCMP_SYS(tgkill), {argument(0, SCMP_CMP_EQ, self)});
    filter.rule(SCMP_ACT_ALLOW, SCMP_SYS(kill), {argument(0, SCMP_CMP_EQ, self)});
    // Naming its threads is all it may ask of prctl.
    filter.rule(SCMP_ACT_ALLOW, SCMP_SYS(prctl), {argument(0, SCMP_CMP_EQ, PR_SET_NAME)});
    // A library looking for a file of its own finds none.
    for (const int call : {SCMP_SYS(open), SCMP_SYS(openat), SCMP_SYS(creat)})
        filter.rule(SCMP_ACT_ERRNO(EACCES), call);
    filter.rule(SCMP_ACT_ERRNO(ENOTTY), SCMP_SYS(ioctl));
    if (kSanitizerPipes)
        filter.allow({SCMP_SYS(pipe), SCMP_SYS(pipe2)});
    for (const int call :
         {SCMP_SYS(execve), SCMP_SYS(execveat), SCMP_SYS(fork), SCMP_SYS(vfork), SCMP_SYS(socket),
          SCMP_SYS(socketpair), SCMP_SYS(connect), SCMP_SYS(bind), SCMP_SYS(ptrace),
          SCMP_SYS(process_vm_readv), SCMP_SYS(process_vm_writev)})
        filter.rule(SCMP_ACT_KILL_PROCESS, call);
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && filter.load();
}

}  // namespace

bool followParent(pid_t parent)
{
    // The signal comes when the thread that started the helper ends; one that ended before
    // this line left the helper to another parent.
    return ::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && ::getppid() == parent;
}

bool shutIn(const std::vector<HelperFormat>& formats)
{
    if (::close_range(4, ~0U, 0) != 0)
        return false;
    readyFormats(formats);
    return limit(RLIMIT_NOFILE, kOpenFiles) && limit(RLIMIT_STACK, kStack) &&
           limit(RLIMIT_FSIZE, 0) && limit(RLIMIT_CORE, 0) && loadFilter();
}

}  // namespace druvenke::wall
