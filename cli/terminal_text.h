// Text from outside (file names, paths in error texts) made safe to print on a terminal.
#pragma once

#include <string>

namespace druvenke {

// text with every control character written as \xNN, so that a file name cannot move the
// cursor, change colours or retitle the terminal: C0 controls, DEL, the C1 controls encoded in
// UTF-8, and every byte that is not part of valid UTF-8 (a Latin-1 terminal would take a lone
// 0x9B as a control sequence). Everything else, letters of any script included, is kept.
std::string escapeControls(const std::string& text);

}  // namespace druvenke
