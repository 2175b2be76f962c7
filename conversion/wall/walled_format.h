// A photo format whose outside library decodes behind the decoder wall: opening, decoding and
// the preview are each one request to the helper of the calling thread (decoder_helper.h),
// which runs the format's own reader there. What comes back is what the conversion needs and
// nothing the size of the whole picture: the headers' facts, or the picture averaged to the
// fit's scale, alpha onto white and already in sRGB. A failure of the helper, whatever it
// was, is the photo's ConversionError, in the form of the format's other texts.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <sys/types.h>

#include "conversion/reading/photo_format.h"
#include "conversion/wall/process_usage.h"

namespace druvenke {

class WalledFormat final : public PhotoFormat {
public:
    // inProcess: the format's own reader, which the helper runs; key: what the helper finds it
    // by; name: the format in texts ("HEIF").
    WalledFormat(const PhotoFormat& inProcess, std::string key, std::string name);

    bool ownsBytes(const std::uint8_t* data, std::size_t size) const override
    {
        return inProcess_.ownsBytes(data, size);
    }
    std::size_t workOf(std::size_t bytes) const override { return inProcess_.workOf(bytes); }
    std::size_t openingBytes(std::size_t bytes) const override;
    // The helper reads the file itself: its bytes are neither read here nor copied.
    std::unique_ptr<OpenedPhoto> openFile(const SourceFile& file, ByteBuffer& bytes) const override;

    const std::string& key() const { return key_; }
    const std::string& name() const { return name_; }

private:
    std::unique_ptr<OpenedPhoto> openHeaders(std::uint8_t* data, std::size_t size) const override;

    const PhotoFormat& inProcess_;
    std::string key_;
    std::string name_;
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
