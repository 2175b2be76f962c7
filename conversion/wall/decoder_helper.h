// The engine's side of the decoder wall: the helper process (druvenke-decoder) that decodes
// the photos of outside libraries, one a thread (so one a job of a run, and one for the
// window's previews), kept from photo to photo and started again after a failure. It is
// started from the folder ../libexec/druvenke/ next to the program's own folder, where the
// installation puts it and the build too.
//
// Each request runs within limits the engine sets from outside: the helper's memory
// (RLIMIT_DATA, on top of what it kept from earlier photos; in a sanitizer build, whose
// shadow memory that limit would count, a watch on its resident memory instead), its
// processor time (RLIMIT_CPU), and a wall-clock bound for a helper that waits on nothing. The
// helper sets its other limits itself before it reads anything, and the system filter that keeps it
// from opening files, sockets or programs (helper_sandbox.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "conversion/wall/exchange_memory.h"
#include "conversion/wall/helper_limits.h"
#include "conversion/wall/wall_protocol.h"

namespace druvenke::wall {

// How a request ended.
struct HelperAnswer {
    enum class End {
        Answered,      // reply holds the answer, texts the photo's warnings
        ReaderFailed,  // texts[0] is the reader's own failure text
        OutOfMemory,   // the helper reached its memory limit
        TooLong,       // its processor time, or the wall clock's bound
        Stopped,       // it ended on signal
        BadAnswer,     // it said something that is no answer, or ended without a word
        NotStarted,    // it could not be started: error is the errno
    };
    End end = End::BadAnswer;
    Reply reply;
    std::vector<std::string> texts;
    int signal = 0;
    int error = 0;
    int seconds = 0;  // TooLong: the bound it went past
};

class DecoderHelper {
public:
    DecoderHelper() = default;
    // Stops the helper.
    ~DecoderHelper();
    DecoderHelper(const DecoderHelper&) = delete;
    DecoderHelper& operator=(const DecoderHelper&) = delete;

    // The helper of the calling thread; it ends with the thread.
    static DecoderHelper& ofThisThread();

    // The exchange memory, at least bytes large; the helper is started if it is not running.
    // Null with *failed set (End::NotStarted) when it cannot be started or the memory not
    // grown.
    ExchangeMemory* exchange(std::size_t bytes, HelperAnswer* failed);

    // Sends request, with the exchange's size filled in (and file, when >= 0, along with it),
    // and waits for its answer within limits. After any end but Answered and ReaderFailed the
    // helper is stopped; the next request starts another.
    HelperAnswer ask(Request request, const HelperLimits& limits, int file = -1);

    // Which photo the helper holds open: a number no other opening, in any helper, ever had;
    // 0 for none. Set after an Open answered.
    std::uint64_t openedPhoto() const { return opened_; }
    void setOpenedPhoto(std::uint64_t photo) { opened_ = photo; }
    static std::uint64_t newPhotoNumber();

    // Whether the helper running now has decoded a photo before: what an earlier photo left
    // in its heap may then have counted against the present one.
    bool hasDecoded() const { return decoded_; }

    // Stops the helper, if one runs; the next request starts another.
    void stop();
    // Stops it when its exchange memory grew beyond what is kept from photo to photo (a huge
    // photo's answer): a new one starts small.
    void releaseLargeExchange();

    // What the helper holds now of its own memory, kept from earlier photos: each request's
    // memory limit is on top of it. Its data (in a sanitizer build, its resident memory).
    std::size_t heldBytes() const;
    // Stops it when it holds more than a helper should keep between photos.
    void lighten();

    // The helper running now, 0 for none, and the processor time it has used.
    pid_t process() const;
    double processorSeconds() const;
    // What every helper of this process that has ended used, whichever thread's.
    static double endedProcessorSeconds();

private:
    struct Process;
    bool start(HelperAnswer& failed);
    // held: what it held when the request was sent.
    HelperAnswer waitForReply(const HelperLimits& limits, std::size_t held);
    // The helper closed its end: it is reaped, and named by how it ended.
    HelperAnswer ended(const HelperLimits& limits);

    std::unique_ptr<Process> process_;
    std::uint64_t opened_ = 0;
    bool decoded_ = false;
};

// For the tests' own builds of the programs only: the helper program to start instead of the
// one beside the program. Call before the first photo is read.
void useDecoderProgram(const std::string& path);

}  // namespace druvenke::wall
