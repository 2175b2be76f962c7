// The one way every window handler runs: whatever it throws ends the handler and is shown in
// the error box, after which the program carries on. Nothing crosses Qt's event loop.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace druvenke {

// Runs handler; a std::exception (or anything else) it throws is shown by showErrorBox.
void runGuarded(QWidget* owner, const std::function<void()>& handler) noexcept;

// The error box, modal to owner: the message with the full-stop rule, the program's title
// (from the program file's name) as caption, an error icon and OK. Returns when it is closed.
void showErrorBox(QWidget* owner, const std::string& message);

}  // namespace druvenke
