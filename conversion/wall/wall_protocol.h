// What the engine and its decoder helper say to each other across the wall. Small fixed
// messages go over a socket pair; the photo's bytes and the answer's pixels lie in the
// exchange memory (exchange_memory.h), which both processes map. The helper is not trusted:
// the engine checks every number of an answer before it uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace druvenke::wall {

inline constexpr std::uint32_t kRequestMagic = 0x44525651;  // "DRVQ"
inline constexpr std::uint32_t kReplyMagic = 0x44525641;    // "DRVA"

// The longest key a format is looked up by on the helper's side.
inline constexpr std::size_t kKeyRoom = 16;
// The most text a reply may carry: a few warnings, or one failure.
inline constexpr std::size_t kTextRoom = 16 << 10;

// The scales a photo may be decoded at, 1/1 to 1/8, in this order in an Open reply.
inline constexpr int kScales[] = {1, 2, 4, 8};
int scaleIndex(int scaleDenom);

enum class Ask : std::uint32_t {
    Open = 1,     // read the headers of the photo at the exchange's start, or in the file sent
    Decode = 2,   // the opened photo averaged to 1/scaleDenom, in sRGB
    Preview = 3,  // the opened photo's preview fitted into box x box
};

struct Request {
    std::uint32_t magic = kRequestMagic;
    Ask ask = Ask::Open;
    std::uint64_t exchangeSize = 0;  // the exchange memory's size now
    std::uint64_t photoSize = 0;     // Open: the photo's bytes, at the exchange's start
    std::uint64_t answerOffset = 0;  // where an answer's pixels go in the exchange
    std::uint64_t answerRoom = 0;    // and how many bytes they may take
    std::int32_t scaleDenom = 1;     // Decode
    std::int32_t box = 0;            // Preview
    std::uint32_t photoInFile = 0;   // Open: 1 when the photo is the file sent with the request
    char key[kKeyRoom] = {};         // Open: which format reads the photo
    std::int32_t intermediateQuality = 100;  // Decode: of a photo that pre-converts first
};
// Sent as it lies in memory: no byte of it may be padding.
static_assert(std::has_unique_object_representations_v<Request>);

enum class Outcome : std::uint32_t {
    Done = 0,
    Failed = 1,       // the reader's own text follows
    OutOfMemory = 2,  // an allocation failed: the helper's memory limit was reached
};

struct Reply {
    std::uint32_t magic = kReplyMagic;
    Outcome outcome = Outcome::Done;
    // Open: the photo as stored and its turn, and what decoding it in a process holds at each
    // of kScales.
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t orientation = 1;
    std::uint64_t decodingBytes[4] = {};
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
};

// Texts as they follow a reply, and back; unpackTexts is false for bytes that are no such
// texts.
std::string packedTexts(const std::vector<std::string>& texts);
bool unpackTexts(const std::string& packed, std::vector<std::string>& texts);

// Reads or writes exactly size bytes on the socket, going on after interruptions and short
// transfers. False at the end of the stream or on an error. Writing to a closed socket raises
// no SIGPIPE.
bool readExactly(int fd, void* data, std::size_t size);
bool writeExactly(int fd, const void* data, std::size_t size);

// The same with an open file sent along (SCM_RIGHTS), file >= 0. Reading, *file is what came
// with the bytes, -1 for none; false also when more than one came or one did not fit.
bool writeWithFile(int fd, const void* data, std::size_t size, int file);
bool readWithFile(int fd, void* data, std::size_t size, int* file);

}  // namespace druvenke::wall
