/*
 * Turns what the kernel reports of a process into ProcessUsage. usageOf converts the rusage that
 * wait4 or getrusage fill in for a finished process. ownUsageOf reads a live process's own faults
 * and system ticks from /proc/pid/stat, and its exact processor time from its CPU clock. Results
 * can be summed with +=.
 */
#include "conversion/wall/process_usage.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "conversion/files/owned_fd.h"

namespace druvenke::wall {
namespace {

// Seconds and microseconds become fractional seconds: {2, 500000} gives 2.5.
double secondsOf(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// The fields of /proc/pid/stat after the process's name, which may hold anything.
bool statFields(pid_t pid, std::string& fields)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const OwnedFd stat(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    char text[1024];
    // One byte is kept free for the zero that ends the text.
    const ssize_t got = stat.valid() ? ::read(stat.get(), text, sizeof text - 1) : -1;
    if (got <= 0)
        return false;
    text[got] = '\0';
    // The name sits in parentheses and may itself hold ')' or spaces, so the last ')' marks where
    // the numeric fields begin.
    const char* afterName = std::strrchr(text, ')');
    if (afterName == nullptr)
        return false;
    fields = afterName + 1;
    return true;
}

}  // namespace

ProcessUsage& ProcessUsage::operator+=(const ProcessUsage& other)
{
    processorSeconds += other.processorSeconds;
    systemSeconds += other.systemSeconds;
    minorFaults += other.minorFaults;
    majorFaults += other.majorFaults;
    return *this;
}

ProcessUsage usageOf(const rusage& usage)
{
    ProcessUsage used;
    used.systemSeconds = secondsOf(usage.ru_stime);
    // processorSeconds counts user and system time together, so the system part is added to the
    // user part.
    used.processorSeconds = secondsOf(usage.ru_utime) + used.systemSeconds;
    used.minorFaults = static_cast<std::uint64_t>(usage.ru_minflt);
    used.majorFaults = static_cast<std::uint64_t>(usage.ru_majflt);
    return used;
}

ProcessUsage ownUsageOf(pid_t pid)
{
    ProcessUsage used;
    std::string fields;
    // Unless all three of minflt, majflt and stime scan, the result stays wholly empty.
    unsigned long minor = 0, major = 0, systemTicks = 0;
    // state ppid pgrp session tty_nr tpgid flags minflt cminflt majflt cmajflt utime stime
    if (!statFields(pid, fields) ||
        std::sscanf(fields.c_str(), " %*c %*d %*d %*d %*d %*d %*u %lu %*u %lu %*u %*u %lu", &minor,
                    &major, &systemTicks) != 3)
        return used;
    clockid_t clock;
    timespec time{};
    // The process's CPU clock gives processor time to the nanosecond, which is finer than stat's
    // ticks; if the clock cannot be read, nothing is reported.
    if (::clock_getcpuclockid(pid, &clock) != 0 || ::clock_gettime(clock, &time) != 0)
        return used;
    used.processorSeconds =
        static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
    // stime is in clock ticks: 250 ticks at 100 ticks a second make 2.5 seconds.
    used.systemSeconds =
        static_cast<double>(systemTicks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    used.minorFaults = minor;
    used.majorFaults = major;
    return used;
}

}  // namespace druvenke::wall
