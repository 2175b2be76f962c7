// The text of the ConversionError an action throws, for checking texts in a table of cases.
#pragma once

#include <functional>
#include <string>

#include "conversion/messages/error_texts.h"

namespace druvenke::test {

// What action's ConversionError says, or "(no error)" when it throws none.
inline std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ConversionError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace druvenke::test
