// A photo format as the engine sees it: every photo is decoded behind the decoder wall, and
// the engine itself only checks a file's signature. Opening, decoding and the preview are each
// one request to the helper of the calling thread (decoder_helper.h), which runs the format's
// reader there. What comes back is what the conversion needs and nothing the size of the whole
// picture: the headers' facts, or the picture reduced to the fit's scale, alpha onto white and
// already in sRGB. A failure of the helper, whatever it was, is the photo's ConversionError, in
// the form of the format's other texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

#include "conversion/reading/photo_format.h"
#include "conversion/wall/process_usage.h"

namespace druvenke {

class WalledFormat final : public PhotoFormat {
public:
    // Whether a file's first bytes are the format's: all the engine reads of a photo itself.
    using Signature = bool (*)(const std::uint8_t* data, std::size_t size);

    // name: the format in texts ("HEIF"), and the key the helper finds its reader by;
    // bytesPerWork: how many of its bytes take the work of one byte of a JPEG.
    WalledFormat(std::string name, Signature signature, std::size_t bytesPerWork);

    bool ownsBytes(const std::uint8_t* data, std::size_t size) const override
    {
        return signature_(data, size);
    }
    std::size_t workOf(std::size_t bytes) const override { return bytes / bytesPerWork_; }
    std::size_t openingBytes(std::size_t bytes) const override;
    // The helper reads the file itself: its bytes are neither read here nor copied.
    std::unique_ptr<OpenedPhoto> openFile(const SourceFile& file, ByteBuffer& bytes) const override;

    const std::string& name() const { return name_; }

private:
    std::unique_ptr<OpenedPhoto> openHeaders(std::uint8_t* data, std::size_t size) const override;

    std::string name_;
    Signature signature_;
    std::size_t bytesPerWork_;
};

namespace wall {
// The decoder helper of the calling thread, for the tests and the benchmarks: its process, 0
// when none runs, and what it, its children and the helpers that ended before it have used
// so far (it is another process's).
pid_t helperProcess();
// The child that took the helper's last request, 0 for none.
pid_t helperLastChild();
ProcessUsage helperUsage();
}  // namespace wall

}  // namespace druvenke
