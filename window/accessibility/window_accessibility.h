// The window's own answers to assistive technology, beyond what Qt gives its widgets: the
// main window is a frame named by its caption; plain panels leave hidden controls out; the
// folder tree and the file list show their rows and nothing else (ItemViewAccessible).
// Interfaces are made once per widget and kept, so this must run before the first of those
// widgets is made; running it again does nothing.
#pragma once

namespace druvenke {

void installWindowAccessibility();

}  // namespace druvenke
