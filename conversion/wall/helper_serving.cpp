// druvenke-decoder's process: the helper a job starts once, and the child it forks for each
// request. The helper reads requests and never a photo; the child takes its one request, shut
// in further, answers on the socket that came with it and ends.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "conversion/base/run_heap.h"
#include "conversion/messages/error_texts.h"
#include "conversion/wall/decoder_service.h"
#include "conversion/wall/exchange_memory.h"
#include "conversion/wall/helper_sandbox.h"

namespace druvenke::wall {
namespace {

// Set when an allocation failed during the request: a library that turns that into an error
// code of its own still ran out of memory.
std::atomic<bool> allocationFailed{false};

void noteFailedAllocation()
{
    allocationFailed = true;
    throw std::bad_alloc();
}

const PhotoFormat* formatFor(const std::vector<HelperFormat>& formats, const Request& request)
{
    const std::string key(request.key, strnlen(request.key, kKeyRoom));
    for (const HelperFormat& format : formats) {
        if (format.key == key)
            return format.format;
    }
    return nullptr;
}

bool fits(std::uint64_t offset, std::uint64_t bytes, std::size_t size)
{
    return offset <= size && bytes <= size - offset;
}

// The answer to the child's request; a request that makes no sense (the engine never sends
// one) ends the child without a word, and so does a photo that opens at another size than it
// did before (its file changed meanwhile).
Reply answerTo(const Request& request, int file, const std::vector<HelperFormat>& formats,
               ExchangeView& exchange, DecoderService& service, std::vector<std::string>& texts)
{
    const bool inFile = request.photoInFile != 0;
    const PhotoFormat* format = formatFor(formats, request);
    if (!exchange.map(request.exchangeSize) || format == nullptr ||
        (inFile ? request.photoSize == 0 : !fits(0, request.photoSize, exchange.size())))
        std::_Exit(3);
    // The photo's bytes are mapped as the child's own copy, in their file or in the exchange
    // memory alike: a reader that mends them in place changes them for itself alone.
    Reply opened = service.openFile(*format, inFile ? file : kExchangeFd, request.photoSize);
    if (request.ask == Ask::Open)
        return opened;
    if (opened.width != request.width || opened.height != request.height ||
        !fits(request.answerOffset, request.answerRoom, exchange.size()))
        std::_Exit(3);
    std::uint8_t* const answer = exchange.data() + request.answerOffset;
    // The answer's pages mapped at once rather than a fault for each as its rows are written.
    ::madvise(answer, wholePages(request.answerRoom), MADV_POPULATE_WRITE);
    if (request.ask == Ask::Decode)
        return service.decode(request.scaleDenom, request.intermediateQuality, answer,
                              request.answerRoom, texts);
    if (request.ask == Ask::Preview)
        return service.preview(request.box, answer, request.answerRoom);
    std::_Exit(3);
}

void send(int socket, Reply reply, const std::vector<std::string>& texts)
{
    std::string packed = packedTexts(texts);
    if (packed.size() > kTextRoom)
        packed = packedTexts({texts.front().substr(0, 1024)});
    reply.textBytes = static_cast<std::uint32_t>(packed.size());
    std::string message(reinterpret_cast<const char*>(&reply), sizeof reply);
    message += packed;
    writeExactly(socket, message.data(), message.size());
}

// The child: files[0] is the socket its answer goes to, files[1] the photo's file if it came
// as one.
[[noreturn]] void serveRequest(const Request& request, const std::vector<int>& files,
                               const std::vector<HelperFormat>& formats, pid_t helper)
{
    // The helper's socket is gone from the child before anything is read: what the child
    // says goes to the engine alone, and it can never read a later request.
    if (::dup2(files[0], 0) != 0 || ::close(files[0]) != 0 || !followParent(helper) ||
        !shutChildIn(request.memoryLimit, request.seconds))
        std::_Exit(1);
    const int file = files.size() > 1 ? files[1] : -1;
    ExchangeView exchange(kExchangeFd);
    DecoderService service;
    std::vector<std::string> texts;
    Reply reply;
    try {
        reply = answerTo(request, file, formats, exchange, service, texts);
    } catch (const std::bad_alloc&) {
        reply = Reply();
        reply.outcome = Outcome::OutOfMemory;
        texts.clear();
    } catch (const std::exception& failure) {
        reply = Reply();
        reply.outcome = allocationFailed ? Outcome::OutOfMemory : Outcome::Failed;
        texts = {failureText(failure)};
        if (allocationFailed)
            texts.clear();
    }
    send(0, reply, texts);
    // Whatever it holds goes with it.
    std::_Exit(0);
}

void tell(const HelperNotice& notice)
{
    if (!writeExactly(0, &notice, sizeof notice))
        std::_Exit(0);
}

// Forks the child for request and tells the engine of it, then of its end.
void forkFor(const Request& request, const std::vector<int>& files,
             const std::vector<HelperFormat>& formats)
{
    const pid_t helper = ::getpid();
    const pid_t child = ::fork();
    if (child == 0)
        serveRequest(request, files, formats, helper);
    const int forkError = errno;
    for (const int file : files)
        ::close(file);
    HelperNotice forked;
    forked.notice = Notice::Forked;
    forked.pid = child > 0 ? child : 0;
    forked.error = child > 0 ? 0 : forkError;
    tell(forked);
    if (child < 0)
        return;
    HelperNotice ended;
    ended.notice = Notice::Ended;
    ended.pid = child;
    rusage usage{};
    while (::wait4(child, &ended.status, 0, &usage) < 0 && errno == EINTR) {
    }
    const auto micros = [](const timeval& time) {
        return static_cast<std::uint64_t>(time.tv_sec) * 1000000 +
               static_cast<std::uint64_t>(time.tv_usec);
    };
    ended.processorMicroseconds = micros(usage.ru_utime) + micros(usage.ru_stime);
    ended.systemMicroseconds = micros(usage.ru_stime);
    ended.minorFaults = static_cast<std::uint64_t>(usage.ru_minflt);
    ended.majorFaults = static_cast<std::uint64_t>(usage.ru_majflt);
    tell(ended);
}

}  // namespace

int serveDecoding(int argc, char** argv, const std::vector<HelperFormat>& formats)
{
    if (argc != 3 || std::strcmp(argv[1], "--serve") != 0) {
        std::fprintf(stderr, "%s: started by druvenke and druvenke-batch only\n", argv[0]);
        return 2;
    }
    if (!shutIn(formats) || !followParent(static_cast<pid_t>(std::atol(argv[2]))))
        return 1;
    std::set_new_handler(noteFailedAllocation);
    // The children's heap, set up once here so that none of them pays for it: blocks freed
    // while decoding stay for the next of the same photo (a child ends before it would matter),
    // and what a child allocates comes on large pages, a fault for 2 MiB rather than for 4 KiB.
    const RunHeap heap;
    startHeapOnLargePages();
    tell(HelperNotice());
    for (;;) {
        Request request;
        std::vector<int> files;
        if (!readWithFiles(0, &request, sizeof request, files))
            std::_Exit(0);
        // A child's socket, and the photo's file when it is in one; anything else is no
        // request of the engine's.
        if (request.magic != kRequestMagic ||
            files.size() != 1 + (request.photoInFile != 0 ? 1u : 0u))
            std::_Exit(3);
        forkFor(request, files, formats);
    }
}

}  // namespace druvenke::wall
