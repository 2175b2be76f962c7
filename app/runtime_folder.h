// A runtime folder for a session that has none (a root shell, a container, ssh without a
// login manager), so that Qt does not warn "QStandardPaths: XDG_RUNTIME_DIR not set".
#pragma once

namespace druvenke {

// When XDG_RUNTIME_DIR is unset or empty, sets it for this process to the folder Qt would
// fall back to, $TMPDIR (else /tmp) + "/runtime-" + the user's name, made when missing.
// Only a folder of the user's own, not a link, that no one else may enter (mode 0700) is
// taken; otherwise the variable stays unset and Qt deals with it as before, warning.
void provideRuntimeFolder();

}  // namespace druvenke
