// druvenke-batch's standard streams when they are closed or cannot take what is written.
#pragma once

#include <string>

namespace druvenke {

// Puts /dev/null in place of a standard stream the program was started without: otherwise
// the next file it opens would get that number, and the completion message could land in a
// result. Standard output gets it read-only, so that writing there still fails (and is
// reported by finishStandardOutput).
void occupyClosedStandardStreams();

// "Cannot write to standard output. <system text>".
std::string standardOutputFailureText(int errnum);

// Flushes standard output and throws ConversionError standardOutputFailureText when that
// fails.
void flushStandardOutput();

// Flushes standard output. When that or any earlier write to it failed, says so on stderr
// as an error box would and returns 1; otherwise returns exitCode.
int finishStandardOutput(int exitCode);

}  // namespace druvenke
