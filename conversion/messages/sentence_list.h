// A list of words for a sentence: "a, b or c".
#pragma once

#include <string>
#include <vector>

namespace druvenke {

// items separated by ", ", the last joined by " lastJoin " ("or", "and", "ose").
std::string sentenceList(const std::vector<std::string>& items, const std::string& lastJoin);

}  // namespace druvenke
