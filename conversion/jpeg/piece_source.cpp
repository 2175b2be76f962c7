/*
 * Feeds libjpeg a stream stored as consecutive pieces. Each refill hands over the next whole piece
 * without copying it, and skips cross piece borders. Past the last piece, every refill gives a
 * warning and an end-of-image marker, so libjpeg ends its work instead of asking again.
 */
#include "conversion/jpeg/piece_source.h"

#include <jerror.h>

namespace druvenke {
namespace {

const JOCTET kEndMarker[] = {0xFF, JPEG_EOI};

PieceSource& sourceOf(j_decompress_ptr codec)
{
    return *reinterpret_cast<PieceSource*>(codec->src);
}

void startSource(j_decompress_ptr)
{
}

void endSource(j_decompress_ptr)
{
}

boolean nextPiece(j_decompress_ptr codec)
{
    PieceSource& source = sourceOf(codec);
    if (source.next == source.end) {
        WARNMS(codec, JWRN_JPEG_EOF);
        source.pub.next_input_byte = kEndMarker;
        source.pub.bytes_in_buffer = sizeof kEndMarker;
        return TRUE;
    }
    source.pub.next_input_byte = source.next->data;
    source.pub.bytes_in_buffer = source.next->size;
    ++source.next;
    return TRUE;
}

void skipBytes(j_decompress_ptr codec, long count)
{
    // A zero or negative skip is ignored.
    if (count <= 0)
        return;
    PieceSource& source = sourceOf(codec);
    auto remaining = static_cast<std::size_t>(count);
    // Example: skipping 10 with 4 bytes in hand and a 20-byte next piece drops the 4, loads the
    // piece, then moves 6 into it. Past the end, each 2-byte end marker is consumed the same way.
    while (remaining > source.pub.bytes_in_buffer) {
        remaining -= source.pub.bytes_in_buffer;
        nextPiece(codec);
    }
    source.pub.next_input_byte += remaining;
    source.pub.bytes_in_buffer -= remaining;
}

}  // namespace

void readFromPieces(jpeg_decompress_struct* codec, PieceSource& source,
                    const std::vector<StreamPiece>& pieces)
{
    source.pub.init_source = startSource;
    source.pub.fill_input_buffer = nextPiece;
    source.pub.skip_input_data = skipBytes;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = endSource;
    // With nothing in hand, libjpeg's first read calls nextPiece.
    source.pub.next_input_byte = nullptr;
    source.pub.bytes_in_buffer = 0;
    source.next = pieces.data();
    source.end = pieces.data() + pieces.size();
    codec->src = &source.pub;
}

}  // namespace druvenke
