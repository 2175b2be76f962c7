#include "conversion/jpeg/profile_markers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace druvenke {
namespace {

constexpr int kApp2 = JPEG_APP0 + 2;
constexpr char kIccSignature[] = "ICC_PROFILE";  // with its terminating 0, 12 bytes
constexpr long kSignatureLength = sizeof kIccSignature;
// The signature, then the piece's number and the count of pieces.
constexpr long kPieceHeaderLength = kSignatureLength + 2;

// Copies count bytes of the input to out (or drops them when out is null).
bool readInput(j_decompress_ptr codec, JOCTET* out, long count)
{
    jpeg_source_mgr* source = codec->src;
    while (count > 0) {
        if (source->bytes_in_buffer == 0 && !(*source->fill_input_buffer)(codec))
            return false;
        const long n = std::min(count, static_cast<long>(source->bytes_in_buffer));
        if (out != nullptr) {
            std::memcpy(out, source->next_input_byte, static_cast<std::size_t>(n));
            out += n;
        }
        source->next_input_byte += n;
        source->bytes_in_buffer -= static_cast<std::size_t>(n);
        count -= n;
    }
    return true;
}

// Links marker in at the end of the list, walking from the last one kept: walking the whole
// list for each would cost the square of the number of pieces.
void append(j_decompress_ptr codec, ProfileMarkers& markers, jpeg_saved_marker_ptr marker)
{
    jpeg_saved_marker_ptr* end =
        markers.lastKept != nullptr ? &markers.lastKept->next : &codec->marker_list;
    while (*end != nullptr)
        end = &(*end)->next;
    *end = marker;
    markers.lastKept = marker;
}

// Whether a piece of length bytes (header included) is kept; notes why when it is not.
bool keepPiece(ProfileMarkers& markers, long length)
{
    const auto profileBytes = static_cast<std::size_t>(std::max(length - kPieceHeaderLength, 0L));
    if (profileBytes > markers.bytesLeft) {
        markers.skipped = true;
        return false;
    }
    if (markers.piecesKept == kMostProfilePieces) {
        markers.tooMany = true;
        return false;
    }
    markers.bytesLeft -= profileBytes;
    ++markers.piecesKept;
    return true;
}

// libjpeg's marker processor for APP2. Holds nothing with a destructor: libjpeg's errors
// jump out of it.
boolean keepProfileMarker(j_decompress_ptr codec)
{
    auto* markers = static_cast<ProfileMarkers*>(codec->client_data);
    JOCTET lengthBytes[2];
    if (!readInput(codec, lengthBytes, 2))
        return FALSE;
    const long length = (lengthBytes[0] << 8 | lengthBytes[1]) - 2;
    JOCTET head[kSignatureLength];
    const long headLength = std::clamp(length, 0L, kSignatureLength);
    if (!readInput(codec, head, headLength))
        return FALSE;
    const bool profilePiece =
        headLength == kSignatureLength && std::memcmp(head, kIccSignature, kSignatureLength) == 0;
    if (!profilePiece || !keepPiece(*markers, length))
        return readInput(codec, nullptr, length - headLength) ? TRUE : FALSE;
    const auto size = static_cast<std::size_t>(length);
    auto* marker = static_cast<jpeg_saved_marker_ptr>((*codec->mem->alloc_large)(
        reinterpret_cast<j_common_ptr>(codec), JPOOL_IMAGE, sizeof(jpeg_marker_struct) + size));
    marker->next = nullptr;
    marker->marker = kApp2;
    marker->original_length = static_cast<unsigned>(size);
    marker->data_length = static_cast<unsigned>(size);
    marker->data = reinterpret_cast<JOCTET*>(marker + 1);
    std::memcpy(marker->data, head, kSignatureLength);
    if (!readInput(codec, marker->data + kSignatureLength, length - kSignatureLength))
        return FALSE;
    append(codec, *markers, marker);
    return TRUE;
}

}  // namespace

void keepProfileMarkers(j_decompress_ptr codec, ProfileMarkers& markers)
{
    codec->client_data = &markers;
    jpeg_set_marker_processor(codec, kApp2, keepProfileMarker);
}

ProfileTaken takeProfile(j_decompress_ptr codec, const ProfileMarkers& markers,
                         std::vector<std::uint8_t>& profile)
{
    if (markers.skipped)
        return ProfileTaken::TooLarge;
    if (markers.tooMany)
        return ProfileTaken::Damaged;
    if (markers.piecesKept == 0)
        return ProfileTaken::None;
    JOCTET* data = nullptr;
    unsigned size = 0;
    if (!jpeg_read_icc_profile(codec, &data, &size))
        return ProfileTaken::Damaged;
    ProfileTaken taken = ProfileTaken::Taken;
    try {
        profile.assign(data, data + size);
    } catch (const std::bad_alloc&) {
        taken = ProfileTaken::OutOfMemory;
    }
    std::free(data);
    return taken;
}

}  // namespace druvenke
