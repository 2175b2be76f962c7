// The helper's side of the decoder wall: what druvenke-decoder does with each request, and
// the process around it. The work of a request is a library function of its own, so that the
// fuzzers run exactly what the helper runs, in their own process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "conversion/base/decoding_limits.h"
#include "conversion/base/rgb_picture.h"
#include "conversion/reading/photo_format.h"
#include "conversion/wall/exchange_memory.h"
#include "conversion/wall/wall_protocol.h"

namespace druvenke::wall {

// A format the helper decodes, by the key the engine names it with.
struct HelperFormat {
    std::string key;
    const PhotoFormat* format;
};

// One photo at a time, opened by its format's reader in this process and decoded as the
// engine asks. Failures are the reader's ConversionError and std::bad_alloc.
class DecoderService {
public:
    explicit DecoderService(const DecodingLimits& limits = {}) : limits_(limits) {}

    // Reads the headers of the photo in data[0, size), which must outlive the photo: its
    // stored size, turn, and what decoding it holds at each scale.
    Reply open(const PhotoFormat& format, std::uint8_t* data, std::size_t size);
    // The same for the photo in the open file fd, size bytes, mapped while the photo is open.
    Reply openFile(const PhotoFormat& format, int fd, std::size_t size);
    // The open photo reduced to 1/scaleDenom (1, 2, 4 or 8), alpha onto white, in sRGB, as
    // rows of three bytes a pixel at answer (room bytes, which it must fit). A photo that
    // pre-converts (a bitmap) is first encoded into a JPEG at intermediateQuality, which is
    // decoded in its place, as a run in a process converts it. Its warnings (for a bitmap,
    // those of its pre-conversion) are added to warnings. The photo is closed after it,
    // whatever happens.
    Reply decode(int scaleDenom, int intermediateQuality, std::uint8_t* answer, std::size_t room,
                 std::vector<std::string>& warnings);
    // The open photo's preview fitted into box x box, the same way, and closed after it.
    Reply preview(int box, std::uint8_t* answer, std::size_t room);

    // Buffers up to this size are kept from photo to photo, as a run's workspace keeps them;
    // one that leaves the next photo short of memory is gone with the helper that photo is
    // tried again in.
    static constexpr std::size_t kKeptBetweenPhotos = std::size_t{64} << 20;

private:
    struct Closing {
        DecoderService& service;
        ~Closing() { service.close(); }
    };

    OpenedPhoto& opened();
    RowDecodedPhoto& rowsOf(OpenedPhoto& photo, int intermediateQuality,
                            std::vector<std::string>& warnings);
    Reply openOn(const PhotoFormat& format, std::uint8_t* data, std::size_t size);
    void close();

    DecodingLimits limits_;
    std::unique_ptr<OpenedPhoto> photo_;
    std::unique_ptr<OpenedPhoto> intermediate_;  // the open photo pre-converted, in memory_
    PhotoFileView file_;                         // the open photo's file, when it came as one
    ReaderMemory memory_;
    RgbPicture decoded_;
};

// druvenke-decoder's main: "--serve PARENT_PID", with its socket as standard input and the
// exchange memory as file 3, as the engine starts it. Shuts itself in (helper_sandbox.h) once
// every format has been readied, says it is ready, then forks a child for each request until
// the engine goes (helper_serving.cpp).
int serveDecoding(int argc, char** argv, const std::vector<HelperFormat>& formats);

}  // namespace druvenke::wall
