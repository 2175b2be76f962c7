// What makes the tests' hostile build of the decoder helper act as a decoder taken over by an
// attacker: a PNG carrying a chunk of type kAttackChunk, whose text is one of the words below,
// then a space and the attack's argument. The attack runs where a library's exploit would, in
// the reader, inside the helper with its sandbox on; most report what they achieved as the
// photo's failure, "PNG error: <report>".
#pragma once

namespace druvenke::test {

// Ancillary, private and safe to copy: libspng passes it by.
inline constexpr const char* kAttackChunk = "atKn";

namespace attack {

// Maps 3 GiB of shared anonymous memory and touches it: "held N MiB ...".
inline constexpr const char* kSharedAnonymous = "shared-anonymous";
// The same through a memfd of its own, mapped shared: "held N MiB ...".
inline constexpr const char* kSharedMemfd = "shared-memfd";
// Blocks every signal, tries to raise its processor-time limit, and computes for ever.
inline constexpr const char* kUnstoppableSpin = "unstoppable-spin";
// Claims a picture of "WIDTH HEIGHT DECODING_BYTES" and decodes it as grey rows.
inline constexpr const char* kClaims = "claims";
// Decodes this photo as it is, but every later PNG it decodes black, copying its bytes.
inline constexpr const char* kPoison = "poison";
// stat()s each path of its argument (one a line): "PATH exists; PATH absent; ...".
inline constexpr const char* kStat = "stat";
// "environment: NAME=value ...", the environment it was started with and has now.
inline constexpr const char* kEnvironment = "environment";
// "working folder W; NAME exists" (or absent) for the relative path NAME of its argument.
inline constexpr const char* kWorkingFolder = "working-folder";
// "effective capabilities 0x...", as capget answers.
inline constexpr const char* kCapabilities = "capabilities";
// Starts up to 10000 threads: "started N threads".
inline constexpr const char* kThreads = "threads";

}  // namespace attack
}  // namespace druvenke::test
