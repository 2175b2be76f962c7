#include "conversion/reading/photo_format.h"

#include "conversion/messages/error_texts.h"

namespace druvenke {
namespace {

// An empty file of any format. A run fails on it in the fit of its 0 x 0 size, before it
// decodes; a preview fails with the same text.
class EmptyPhoto final : public RowDecodedPhoto {
public:
    PhotoGeometry geometry() const override { return {0, 0, 1}; }
    std::size_t decodingBytes(int) const override { return 0; }
    void decodeRows(int, DecodedRowSink&, ReaderMemory*, const DecodingLimits&,
                    std::vector<std::string>*) override
    {
        throw ConversionError(text::kInvalidFloatOperation);
    }
    void convertToSrgb(RgbPicture&) const override {}
    PhotoPreview preview(int) override { throw ConversionError(text::kInvalidFloatOperation); }
};

}  // namespace

std::unique_ptr<OpenedPhoto> PhotoFormat::open(std::uint8_t* data, std::size_t size) const
{
    if (size == 0)
        return std::make_unique<EmptyPhoto>();
    return openHeaders(data, size);
}

std::unique_ptr<OpenedPhoto> PhotoFormat::openFile(const SourceFile& file, ByteBuffer& bytes) const
{
    file.readWhole(bytes);
    return open(bytes.data(), bytes.size());
}

}  // namespace druvenke
