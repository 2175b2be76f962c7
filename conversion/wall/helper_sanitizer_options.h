// The sanitizer runtime's defaults for a build of druvenke-decoder (included by its mains
// only): a crash there is the engine's to name, so the signals reach the kernel as they would
// without the sanitizer; a failed allocation is the limit's answer, not a report; and little
// freed memory is held back, as the engine watches the helper's resident memory.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options()
{
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0:"
           "allocator_may_return_null=1:quarantine_size_mb=16:detect_leaks=0";
}
#endif
