// Keyboard focus on the window's own link-like controls (the link labels, the banner): the
// keys that press them, and a 1-pixel dotted outline drawn alternately in the control's own
// colour and white, so that it shows on the sky blue and on any status-bar face.
#pragma once

class QColor;
class QKeyEvent;
class QPainter;
class QRect;

namespace druvenke {

// Space, Enter and Return press a focused control, as they press a focused button.
bool isPressKey(const QKeyEvent& event);

void drawDottedFocusOutline(QPainter& painter, const QRect& rect, const QColor& colour);

}  // namespace druvenke
