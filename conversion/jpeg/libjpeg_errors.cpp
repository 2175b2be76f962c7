/*
 * Sends libjpeg's fatal errors back to the codec owner's setjmp with a longjmp. Counts warnings
 * and formats only the first one into the manager's text.
 */
#include "conversion/jpeg/libjpeg_errors.h"

namespace druvenke {
namespace {

[[noreturn]] void jumpBack(j_common_ptr codec)
{
    // The cast holds because installLibjpegErrors gives libjpeg the address of pub, the manager's
    // first member.
    std::longjmp(reinterpret_cast<LibjpegErrorManager*>(codec->err)->jump, 1);
}

void noteWarning(j_common_ptr codec, int level)
{
    if (level >= 0)
        return;  // trace messages
    auto* manager = reinterpret_cast<LibjpegErrorManager*>(codec->err);
    // Every warning is counted, but only the one met at count zero is formatted, so firstWarning
    // keeps the earliest.
    if (manager->pub.num_warnings++ == 0)
        (*manager->pub.format_message)(codec, manager->firstWarning);
}

}  // namespace

jpeg_error_mgr* installLibjpegErrors(LibjpegErrorManager& manager)
{
    jpeg_error_mgr* err = jpeg_std_error(&manager.pub);
    err->error_exit = jumpBack;
    err->emit_message = noteWarning;
    manager.firstWarning[0] = '\0';
    return err;
}

void failLibjpeg(j_common_ptr codec, int code)
{
    codec->err->msg_code = code;
    jumpBack(codec);
}

}  // namespace druvenke
