/*
 * Sends libjpeg's fatal errors to a longjmp into the manager's jump buffer and drops its messages.
 */
#include "conversion/libjpeg_errors.h"

namespace druvenke {
namespace {

[[noreturn]] void jumpBack(j_common_ptr codec)
{
    // The cast holds because pub is the manager's first member.
    std::longjmp(reinterpret_cast<LibjpegErrorManager*>(codec->err)->jump, 1);
}

void ignoreMessage(j_common_ptr, int) {}

}  // namespace

jpeg_error_mgr* installLibjpegErrors(LibjpegErrorManager& manager)
{
    jpeg_error_mgr* err = jpeg_std_error(&manager.pub);
    err->error_exit = jumpBack;
    err->emit_message = ignoreMessage;
    return err;
}

}  // namespace druvenke
