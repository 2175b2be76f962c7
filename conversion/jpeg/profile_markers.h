// The APP2 markers that carry a JPEG's ICC profile, kept within a limit while libjpeg reads
// the header, and the profile taken from them with libjpeg-turbo's jpeg_read_icc_profile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "conversion/colour/colour_profile.h"

namespace druvenke {

// A profile's pieces are numbered in one byte, from 1: no profile has more.
inline constexpr int kMostProfilePieces = 255;

// What was met of the profile's markers while reading a header.
struct ProfileMarkers {
    std::size_t bytesLeft = kColourProfileLimit;  // of the profile itself, headers not counted
    int piecesKept = 0;
    jpeg_saved_marker_ptr lastKept = nullptr;  // where the next one is linked in
    bool skipped = false;                      // some were skipped, since the limit was reached
    bool tooMany = false;                      // more pieces came than a profile can have
};

// Makes codec keep the APP2 markers that start as ICC profile pieces do, as jpeg_save_markers
// would, while their profile bytes (without the 14-byte piece headers) fit in
// markers.bytesLeft and there are at most kMostProfilePieces of them; later ones, and APP2
// markers of other kinds, are skipped unread. The work and memory this takes grow with the
// file's size alone. Uses codec->client_data, which must point at markers until the header is
// read. Only for a memory source, which never suspends.
void keepProfileMarkers(j_decompress_ptr codec, ProfileMarkers& markers);

enum class ProfileTaken { None, Taken, TooLarge, Damaged, OutOfMemory };

// After jpeg_read_header: copies the profile the kept markers hold into profile: TooLarge when
// pieces were skipped for the limit, Damaged when there were too many or they do not fit
// together. May jump out
// through libjpeg's error manager, as libjpeg's own calls do; throws nothing.
ProfileTaken takeProfile(j_decompress_ptr codec, const ProfileMarkers& markers,
                         std::vector<std::uint8_t>& profile);

}  // namespace druvenke
