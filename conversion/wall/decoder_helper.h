// The engine's side of the decoder wall: the helper process (druvenke-decoder), one a thread
// (so one a job of a run, and one for the window's previews), started at the thread's first
// photo and kept while it lives. The helper never reads a photo: for each request it forks a
// fresh child that takes that request alone, within the limits the request carries, and ends,
// so nothing of one photo's decoding reaches the next. It is started from the folder
// ../libexec/druvenke/ next to the program's own folder, where the installation puts it and
// the build too, with an empty environment, in "/".
//
// Each child runs within limits the engine sets from what it knows: its memory (RLIMIT_DATA, on
// top of what the helper holds; in a sanitizer build, whose shadow memory that limit would
// count, a watch on its resident memory instead), its processor time (RLIMIT_CPU, whose hard
// limit a second later ends it whatever it blocks), and a wall-clock bound for one that waits
// on nothing. The helper's own shutting in is helper_sandbox.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "conversion/wall/exchange_memory.h"
#include "conversion/wall/helper_limits.h"
#include "conversion/wall/process_usage.h"
#include "conversion/wall/wall_protocol.h"

namespace druvenke::wall {

// How a request ended.
struct HelperAnswer {
    enum class End {
        Answered,       // reply holds the answer, texts the photo's warnings
        ReaderFailed,   // texts[0] is the reader's own failure text
        OutOfMemory,    // the child reached its memory limit
        TooLong,        // its processor time, or the wall clock's bound
        Stopped,        // it ended on signal
        BadAnswer,      // it said something that is no answer, or ended without a word
        SystemRefused,  // the system refused a process, a limit or memory: error is the errno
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

    // The helper ready for a request (started if none runs) and its exchange memory at least
    // bytes large. Null with *failed set (End::SystemRefused) when it cannot be started or the
    // memory not grown.
    ExchangeMemory* readyExchange(std::size_t bytes, HelperAnswer* failed);

    // Sends request, with the exchange's size and the limits filled in (and file, when >= 0,
    // along with it), to a fresh child and waits for its answer within limits. A helper that
    // ended while it waited for the request is started afresh and the request goes to the new
    // one: it costs the photo nothing.
    HelperAnswer ask(Request request, const HelperLimits& limits, int file = -1);
    // The exchange memory as it is after the last request: where its answer lies.
    std::uint8_t* exchangeData();

    // Which photo's bytes lie at the exchange's start: a number no other photo, in any helper,
    // ever had; 0 for none.
    std::uint64_t bytesHeld() const { return bytesHeld_; }
    void setBytesHeld(std::uint64_t photo) { bytesHeld_ = photo; }
    static std::uint64_t newPhotoNumber();

    // Stops the helper, if one runs; the next request starts another.
    void stop();
    // Stops it when its exchange memory grew beyond what is kept from photo to photo (a huge
    // photo's answer): a new one starts small.
    void releaseLargeExchange();

    // What the helper holds of its own memory, which each child starts with: a child's memory
    // limit is on top of it. Its data (in a sanitizer build, its resident memory).
    std::size_t heldBytes() const;

    // The helper running now, 0 for none; the child that took its last request, 0 for none;
    // and what the helper and every child it has seen end have used.
    pid_t process() const;
    pid_t lastChild() const;
    ProcessUsage usage();
    // What every helper of this process that has ended used, children included, whichever
    // thread's.
    static ProcessUsage endedUsage();

private:
    struct Process;
    enum class Sent { Answered, HelperGone };
    bool start(HelperAnswer& failed);
    // The helper, running and waiting for a request, started if need be.
    bool readyToAsk(HelperAnswer& failed);
    // Waits for the helper to tell how the last child ended; false when it does not.
    bool settleLastChild();
    Sent send(const Request& request, const HelperLimits& limits, int file, HelperAnswer& answer);
    HelperAnswer waitForReply(int socket, const HelperLimits& limits);
    // Ends the child that went past a limit the engine watches, as end.
    HelperAnswer endChild(HelperAnswer::End end);
    // The child closed its socket without a whole answer: named by how it ended.
    HelperAnswer childEnded(const HelperLimits& limits);

    std::unique_ptr<Process> process_;
    std::uint64_t bytesHeld_ = 0;
};

// For the tests' own builds of the programs only: the helper program to start instead of the
// one beside the program. Call before the first photo is read.
void useDecoderProgram(const std::string& path);

}  // namespace druvenke::wall
