/*
 * escapeControls walks the text one UTF-8 sequence at a time: sequenceLength checks the sequence
 * at the cursor, isControl picks out C0, DEL and C1 controls among valid ones, and appendEscaped
 * writes each rejected byte as \xNN. An invalid sequence escapes only its first byte and resumes
 * at the next.
 */
#include "cli/terminal_text.h"

#include <cstdio>

namespace druvenke {
namespace {

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at text[at] (1 for ASCII), or 0 when it is invalid.
std::size_t sequenceLength(const std::string& text, std::size_t at)
{
    const auto byte = [&](std::size_t i) {
        // Past the end reads as 0, which fails every range check, so a sequence cut short at the
        // end is invalid rather than read out of bounds.
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0;
    };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // Only the second byte's range depends on the lead: 0xE0 0x9F is refused as overlong, while
    // later bytes need only be continuations.
    if (byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!isContinuation(byte(i)))
            return 0;
    }
    return length;
}

bool isControl(const std::string& text, std::size_t at, std::size_t length)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (length == 1)
        return lead < 0x20 || lead == 0x7F;
    // U+0080 to U+009F: 0xC2 0x80 to 0xC2 0x9F.
    return length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

void appendEscaped(std::string& out, unsigned char c)
{
    char escaped[5];
    // Five bytes hold the four characters of an escape such as "\x9B" and the terminator.
    std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
    out += escaped;
}

}  // namespace

std::string escapeControls(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceLength(text, at);
        if (length == 0 || isControl(text, at, length)) {
            const std::size_t bad = length == 0 ? 1 : length;
            for (std::size_t i = 0; i < bad; ++i)
                appendEscaped(out, static_cast<unsigned char>(text[at + i]));
            at += bad;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

}  // namespace druvenke
