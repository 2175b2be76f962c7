// What makes the tests' build of the decoder helper misbehave, as a decoder's bug or an
// attacker's code would: a photo holding kMisbehave followed by one of the words below, at
// its end.
#pragma once

namespace druvenke::test {

inline constexpr const char* kMisbehave = "DRUVENKE-TEST-DECODER:";

inline constexpr const char* kCrash = "crash";    // SIGSEGV
inline constexpr const char* kSpin = "spin";      // compute for ever
inline constexpr const char* kSleep = "sleep";    // wait for ever, using no processor time
inline constexpr const char* kOpen = "open";      // open a file; abort if it opens
inline constexpr const char* kSocket = "socket";  // open a socket; abort if it opens
inline constexpr const char* kExec = "exec";      // run a program; abort if it runs

}  // namespace druvenke::test
