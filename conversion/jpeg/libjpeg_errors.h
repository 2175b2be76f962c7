// The error manager every libjpeg call of the conversion uses: an error jumps back to the
// setjmp of the one small function that owns the codec object. Warnings (damaged data, which
// still decodes: mid-grey where it is missing) are counted and the first is kept as text, so
// that a front end can name the damaged photo; trace messages are ignored.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace druvenke {

struct LibjpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char firstWarning[JMSG_LENGTH_MAX];  // empty until a warning is emitted
};

// Installs the manager on a codec object that is about to be created.
jpeg_error_mgr* installLibjpegErrors(LibjpegErrorManager& manager);

// Ends the codec's work with message code `code` as if libjpeg had raised it, for a limit of
// our own: the jump lands at the owner's setjmp, where pub.msg_code tells which it was.
[[noreturn]] void failLibjpeg(j_common_ptr codec, int code);

}  // namespace druvenke
