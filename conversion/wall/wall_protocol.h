// What the engine and its decoder helper say to each other across the wall. The helper is a
// process a job starts once (it never reads a photo); each request it forks a fresh child,
// which takes that one request, answers it and ends. Small fixed messages go over sockets: the
// helper's own, for the requests and what the helper tells of its children, and one a request
// for the child's answer. The photo's bytes (when not its file) and the answer's pixels lie
// in the exchange memory (exchange_memory.h). Neither helper nor child is trusted: the engine
// checks every number of an answer before it uses it. Every message is a struct without
// padding, so no byte of it is left unset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace druvenke::wall {

inline constexpr std::uint32_t kRequestMagic = 0x44525651;  // "DRVQ"
inline constexpr std::uint32_t kReplyMagic = 0x44525641;    // "DRVA"
inline constexpr std::uint32_t kNoticeMagic = 0x4452564E;   // "DRVN"
// Raised whenever a message changes: a helper of another build is refused at its first word.
inline constexpr std::uint32_t kProtocolVersion = 3;

// The longest key a format is looked up by on the helper's side.
inline constexpr std::size_t kKeyRoom = 16;
// The most text a reply may carry: a few warnings, or one failure.
inline constexpr std::size_t kTextRoom = 16 << 10;

// The scales a photo may be decoded at, 1/1 to 1/8, in this order in an Open reply.
inline constexpr int kScales[] = {1, 2, 4, 8};
int scaleIndex(int scaleDenom);

enum class Ask : std::uint32_t {
    Open = 1,     // read the photo's headers
    Decode = 2,   // the photo averaged to 1/scaleDenom, in sRGB
    Preview = 3,  // the photo's preview fitted into box x box
};

// Each request names its photo whole (its format, and its bytes at the exchange's start or
// its file sent along), so a fresh child can take it; the limits are the engine's.
struct Request {
    std::uint32_t magic = kRequestMagic;
    Ask ask = Ask::Open;
    std::uint64_t exchangeSize = 0;  // the exchange memory's size now
    std::uint64_t photoSize = 0;     // the photo's bytes, at the exchange's start or in its file
    std::uint64_t answerOffset = 0;  // where an answer's pixels go in the exchange
    std::uint64_t answerRoom = 0;    // and how many bytes they may take
    std::uint64_t memoryLimit = 0;   // the child's data, in bytes (0: watched from outside)
    std::uint64_t seconds = 0;       // the child's processor time
    std::int32_t scaleDenom = 1;     // Decode
    std::int32_t box = 0;            // Preview
    std::int32_t width = 0;          // Decode and Preview: the size the photo opened with
    std::int32_t height = 0;
    std::int32_t intermediateQuality = 100;  // Decode: of a photo that pre-converts first
    std::uint32_t photoInFile = 0;           // 1 when the photo is the file sent with the request
    char key[kKeyRoom] = {};                 // which format reads the photo
};

enum class Outcome : std::uint32_t {
    Done = 0,
    Failed = 1,       // the reader's own text follows
    OutOfMemory = 2,  // an allocation failed: the child's memory limit was reached
};

// A child's answer, on the socket sent with its request.
struct Reply {
    std::uint32_t magic = kReplyMagic;
    Outcome outcome = Outcome::Done;
    // Open: the photo as stored and its turn, and what decoding it in a process holds at each
    // of kScales.
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t orientation = 1;
    // Decode and Preview: the picture's size; its rows, three bytes a pixel without padding,
    // lie at the request's answerOffset.
    std::int32_t pictureWidth = 0;
    std::int32_t pictureHeight = 0;
    // Preview: the photo's own size, upright.
    std::int32_t photoWidth = 0;
    std::int32_t photoHeight = 0;
    // The texts that follow the reply, each ended by a zero byte: the photo's warnings, or the
    // failure's one text.
    std::uint32_t textBytes = 0;
    std::uint64_t decodingBytes[4] = {};
};

// What the helper says on its own socket: once that it is ready, then for each request the
// child it forked and how that child ended.
enum class Notice : std::uint32_t {
    Ready = 1,   // version: the protocol it speaks
    Forked = 2,  // pid: the child taking the request; error: errno when none could be forked
    Ended = 3,   // pid, status (as wait gives it), and what it used of the machine
};

struct HelperNotice {
    std::uint32_t magic = kNoticeMagic;
    Notice notice = Notice::Ready;
    std::uint32_t version = kProtocolVersion;
    std::int32_t pid = 0;
    std::int32_t status = 0;
    std::int32_t error = 0;
    std::uint64_t processorMicroseconds = 0;  // user and system
    std::uint64_t systemMicroseconds = 0;
    std::uint64_t minorFaults = 0;
    std::uint64_t majorFaults = 0;
};

static_assert(std::has_unique_object_representations_v<Request> &&
                  std::has_unique_object_representations_v<Reply> &&
                  std::has_unique_object_representations_v<HelperNotice>,
              "a message with padding would carry bytes nobody set");

// Texts as they follow a reply, and back; unpackTexts is false for bytes that are no such
// texts.
std::string packedTexts(const std::vector<std::string>& texts);
bool unpackTexts(const std::string& packed, std::vector<std::string>& texts);

// Reads or writes exactly size bytes on the socket, going on after interruptions and short
// transfers. False at the end of the stream or on an error. Writing to a closed socket raises
// no SIGPIPE.
bool readExactly(int fd, void* data, std::size_t size);
bool writeExactly(int fd, const void* data, std::size_t size);

// The most files that go with one message.
inline constexpr int kMostFiles = 2;

// The same with open files sent along (SCM_RIGHTS), at most kMostFiles. Reading, files gets
// what came with the bytes, in order; false also when more came than fit.
bool writeWithFiles(int fd, const void* data, std::size_t size, const std::vector<int>& files);
bool readWithFiles(int fd, void* data, std::size_t size, std::vector<int>& files);

}  // namespace druvenke::wall
