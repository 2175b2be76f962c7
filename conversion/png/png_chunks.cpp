#include "conversion/png/png_chunks.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <spng.h>
#include <zlib.h>

#include "conversion/colour/colour_profile.h"
#include "conversion/messages/error_texts.h"

namespace druvenke {
namespace {

constexpr std::size_t kSignatureSize = 8;
constexpr std::size_t kChunkOverhead = 12;  // length, type and CRC

std::uint32_t big32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

bool isType(const std::uint8_t* type, const char* name)
{
    return std::memcmp(type, name, 4) == 0;
}

std::uint32_t crcOf(const std::uint8_t* chunk, std::size_t length)
{
    return static_cast<std::uint32_t>(crc32(0, chunk + 4, static_cast<uInt>(length + 4)));
}

// Gives the chunk at chunk (length bytes of data) a type no reader knows, ancillary and safe to
// copy, so that libspng passes it by as it does any unknown chunk.
void hide(std::uint8_t* chunk, std::size_t length)
{
    std::memcpy(chunk + 4, "drVk", 4);
    const std::uint32_t crc = crcOf(chunk, length);
    for (int i = 0; i < 4; ++i)
        chunk[8 + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
}

// The profile of an iCCP chunk's data: a name of 1 to 79 bytes and its 0, the compression
// method 0, then zlib data. Inflates no more than the profile limit allows.
void readProfile(const std::uint8_t* data, std::size_t length, PngColourChunks& chunks)
{
    chunks.hasProfile = true;
    const void* end = std::memchr(data, 0, std::min<std::size_t>(length, 80));
    const std::size_t start =
        end == nullptr ? length : static_cast<const std::uint8_t*>(end) - data + 2;
    if (end == nullptr || start > length || data[start - 1] != 0) {
        chunks.profileWarning = colourProfileIgnoredText(text::kProfileUnreadable);
        return;
    }
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        throw std::bad_alloc();
    stream.next_in = const_cast<std::uint8_t*>(data + start);
    stream.avail_in = static_cast<uInt>(length - start);
    chunks.profile.resize(kColourProfileLimit + 1);
    stream.next_out = chunks.profile.data();
    stream.avail_out = static_cast<uInt>(chunks.profile.size());
    const int status = inflate(&stream, Z_FINISH);
    chunks.profile.resize(stream.total_out);
    inflateEnd(&stream);
    if (status == Z_MEM_ERROR)
        throw std::bad_alloc();
    if (status != Z_STREAM_END) {
        chunks.profileWarning = colourProfileIgnoredText(
            stream.avail_out == 0 ? profileTooLargeText(kColourProfileLimit)
                                  : text::kProfileUnreadable);
        chunks.profile.clear();
    }
}

bool isTaken(const std::uint8_t* type)
{
    return isType(type, "cICP") || isType(type, "iCCP") || isType(type, "eXIf");
}

// Takes what the reader needs of one whole chunk of the file. A damaged chunk is left to
// libspng, which fails on it as before. Colour chunks count only before the pixel data, as
// PNG has them. Only the chunks taken are checked: the pixel data's CRCs, most of the file,
// are libspng's to check as it decodes them.
void take(std::uint8_t* chunk, std::size_t length, bool afterData, PngColourChunks& chunks)
{
    const std::uint8_t* type = chunk + 4;
    if (!isTaken(type) || crcOf(chunk, length) != big32(chunk + 8 + length))
        return;
    if (isType(type, "cICP") && length == 4 && chunk[10] == 0 && chunk[11] == 1 &&
        !chunks.hasCicp && !afterData) {
        chunks.hasCicp = true;
        chunks.primaries = chunk[8];
        chunks.transfer = chunk[9];
    } else if (isType(type, "iCCP")) {
        if (!chunks.hasProfile && !afterData)
            readProfile(chunk + 8, length, chunks);
        hide(chunk, length);
    } else if (isType(type, "eXIf") && length == 0) {
        hide(chunk, length);
    }
}

}  // namespace

PngColourChunks readColourChunks(std::uint8_t* data, std::size_t size, std::size_t limit)
{
    PngColourChunks chunks;
    bool afterData = false;
    for (std::size_t at = kSignatureSize; at < size && size - at >= kChunkOverhead;) {
        std::uint8_t* chunk = data + at;
        const std::size_t length = big32(chunk);
        if (length > size - at - kChunkOverhead) {
            // Cut short. The last 4 bytes there stand in for the CRC that was cut off.
            if (isType(chunk + 4, "IDAT") && size - at > kChunkOverhead) {
                const std::size_t there = size - at - kChunkOverhead;
                for (int i = 0; i < 4; ++i)
                    chunk[i] = static_cast<std::uint8_t>(there >> (24 - 8 * i));
                chunks.cutPixelData = true;
            }
            break;
        }
        if (isType(chunk + 4, "IEND"))
            break;
        if (length > limit && !isType(chunk + 4, "IDAT"))
            throw ConversionError(formatErrorText("PNG", spng_strerror(SPNG_ECHUNK_LIMITS)));
        take(chunk, length, afterData, chunks);
        afterData = afterData || isType(chunk + 4, "IDAT");
        at += kChunkOverhead + length;
    }
    return chunks;
}

}  // namespace druvenke
