// druvenke-decoder as the tests build it: the real helper, but a photo holding
// test::kMisbehave and a word makes it crash, compute for ever, or try to get out of its
// sandbox while it decodes (crash_marker.h). Never installed; stoppable_batch_main.cpp starts
// it when told to.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <variant>
#include <vector>

#include "conversion/photos/photo_readers.h"
#include "conversion/wall/decoder_service.h"
#include "conversion/wall/helper_sanitizer_options.h"
#include "tests/cli/crash_marker.h"

namespace druvenke {
namespace {

// The word after the marker, which ends the file; "" without the marker.
std::string faultIn(const std::uint8_t* data, std::size_t size)
{
    // memmem finds the first occurrence of the marker. The word runs from just after it to the end
    // of the data, so the marker must come last. For data ending in the marker and "spin", the
    // result is "spin"; any byte after the word, such as a newline, would keep it from matching.
    const std::size_t length = std::strlen(test::kMisbehave);
    const void* found = memmem(data, size, test::kMisbehave, length);
    if (found == nullptr)
        return {};
    const char* word = static_cast<const char*>(found) + length;
    return std::string(word, reinterpret_cast<const char*>(data) + size);
}

// Each branch acts only for its own word, so an empty or unknown word falls through and the photo
// decodes as usual. The open and socket cases abort only if the call succeeds; when the call is
// refused, the function returns and decoding goes on.
void misbehave(const std::string& fault)
{
    if (fault == test::kCrash)
        std::raise(SIGSEGV);
    // The counter is volatile so that the loop is kept and keeps using processor time.
    for (volatile unsigned long spin = 0; fault == test::kSpin; spin = spin + 1) {
    }
    while (fault == test::kSleep)
        ::sleep(1000);
    if (fault == test::kOpen && ::open("/etc/passwd", O_RDONLY | O_CLOEXEC) >= 0)
        std::abort();
    if (fault == test::kSocket && ::socket(AF_UNIX, SOCK_STREAM, 0) >= 0)
        std::abort();
    if (fault == test::kExec) {
        // If execv returns, the program did not run; abort is reached only when it did run and
        // failed to replace this process.
        char* const argv[] = {const_cast<char*>("true"), nullptr};
        ::execv("/bin/true", argv);
        std::abort();
    }
}

// Wraps a photo that decodes by rows. rows_ refers into photo_, so photo_ must be declared before
// rows_, since members are initialised in declaration order. Every call is passed through, except
// that decodeRows misbehaves first.
class MisbehavingPhoto final : public RowDecodedPhoto {
public:
    MisbehavingPhoto(std::unique_ptr<OpenedPhoto> photo, std::string fault)
        : photo_(std::move(photo)), rows_(*std::get<RowDecodedPhoto*>(photo_->reading())),
          fault_(std::move(fault))
    {
    }
    PhotoGeometry geometry() const override { return photo_->geometry(); }
    std::size_t decodingBytes(int scaleDenom) const override
    {
        return photo_->decodingBytes(scaleDenom);
    }
    PhotoPreview preview(int box) override { return photo_->preview(box); }
    void decodeRows(int scaleDenom, DecodedRowSink& sink, ReaderMemory* memory,
                    const DecodingLimits& limits, std::vector<std::string>* warnings) override
    {
        // The misbehaviour comes before any row reaches the sink, so a photo that crashes here
        // delivers no rows at all.
        misbehave(fault_);
        rows_.decodeRows(scaleDenom, sink, memory, limits, warnings);
    }
    void convertToSrgb(RgbPicture& picture) const override { rows_.convertToSrgb(picture); }

private:
    std::unique_ptr<OpenedPhoto> photo_;
    RowDecodedPhoto& rows_;
    std::string fault_;
};

class MisbehavingFormat final : public PhotoFormat {
public:
    explicit MisbehavingFormat(const PhotoFormat& format) : format_(format) {}

    bool ownsBytes(const std::uint8_t* data, std::size_t size) const override
    {
        return format_.ownsBytes(data, size);
    }

private:
    // Only photos read by rows are wrapped; any other kind of reading is returned unchanged and
    // never misbehaves.
    std::unique_ptr<OpenedPhoto> openHeaders(std::uint8_t* data, std::size_t size) const override
    {
        std::unique_ptr<OpenedPhoto> photo = format_.open(data, size);
        // A bitmap, which pre-converts, behaves.
        if (!std::holds_alternative<RowDecodedPhoto*>(photo->reading()))
            return photo;
        return std::make_unique<MisbehavingPhoto>(std::move(photo), faultIn(data, size));
    }

    const PhotoFormat& format_;
};

}  // namespace
}  // namespace druvenke

// The wrappers in misbehaving are owned by this vector, while formats keeps raw pointers to them.
// Both are locals of main, so the wrappers outlive serveDecoding.
int main(int argc, char** argv)
{
    using namespace druvenke;
    std::vector<std::unique_ptr<MisbehavingFormat>> misbehaving;
    std::vector<wall::HelperFormat> formats = walledFormats();
    for (wall::HelperFormat& format : formats) {
        misbehaving.push_back(std::make_unique<MisbehavingFormat>(*format.format));
        format.format = misbehaving.back().get();
    }
    return wall::serveDecoding(argc, argv, formats);
}
