/*
 * Joins items into one text, with ", " between them and " lastJoin " before the last.
 */
#include "conversion/messages/sentence_list.h"

namespace druvenke {

std::string sentenceList(const std::vector<std::string>& items, const std::string& lastJoin)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // For {"a", "b", "c"} and "or" this gives "a, b or c"; one item stands alone, and none
        // gives "".
        if (i > 0)
            text += i + 1 == items.size() ? " " + lastJoin + " " : ", ";
        text += items[i];
    }
    return text;
}

}  // namespace druvenke
