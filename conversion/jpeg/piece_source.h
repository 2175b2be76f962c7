// A libjpeg data source that reads a stream held in memory as several pieces, one after the
// other, as if they were one buffer.
#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "conversion/jpeg/ac_scan_skipping.h"

namespace druvenke {

struct PieceSource {
    jpeg_source_mgr pub;
    const StreamPiece* next;
    const StreamPiece* end;
};

// Makes codec read pieces (which must outlive the decoding) through source. Past the last
// piece it acts as jpeg_mem_src does at the end of its buffer: a warning and an end marker.
void readFromPieces(jpeg_decompress_struct* codec, PieceSource& source,
                    const std::vector<StreamPiece>& pieces);

}  // namespace druvenke
