// The readers of the formats of the table (format_list.h), decoding in this process: what the
// decoder helper runs, and the tests, the fuzzers and the benchmarks. Only they link this part
// of the engine and its decoding libraries; the programs never do.
#pragma once

#include <string>
#include <vector>

#include "conversion/reading/photo_format.h"
#include "conversion/wall/decoder_service.h"

namespace druvenke {

// The reader of the format photoFormatFor(name) decodes behind the wall.
const PhotoFormat& inProcessFormatFor(const std::string& name);

// Every format's reader, by the key the engine's requests name it with: what the decoder
// helper serves.
std::vector<wall::HelperFormat> walledFormats();

}  // namespace druvenke
