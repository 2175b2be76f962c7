// Keyboard focus on the window's own link-like controls (the link labels, the banner): the
// keys that press them, and a 1-pixel dotted outline drawn alternately in the control's own
// colour and white, so that it shows on the sky blue and on any status-bar face.
#pragma once

class QColor;
class QKeyEvent;
class QWidget;

namespace druvenke {

// Space, Enter and Return press a focused control, as they press a focused button.
bool isPressKey(const QKeyEvent& event);

// Paints the outline around widget while it has the focus; call at the end of its paintEvent.
void paintFocusOutline(QWidget& widget, const QColor& colour);

}  // namespace druvenke
