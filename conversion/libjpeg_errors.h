// The error manager every libjpeg call of the conversion uses: an error jumps back to the
// setjmp of the one small function that owns the codec object; warnings are ignored, so
// damaged entropy data decodes (as grey) instead of failing.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace druvenke {

struct LibjpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Installs the manager on a codec object that is about to be created.
jpeg_error_mgr* installLibjpegErrors(LibjpegErrorManager& manager);

}  // namespace druvenke
