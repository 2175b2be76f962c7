// For the start-up benchmark: with DRUVENKE_REPORT_FIRST_PAINT set in the environment, the
// window's first paint prints "painted" on stdout and ends the program. Otherwise nothing.
#pragma once

class QWidget;

namespace druvenke {

void reportFirstPaintIfAsked(QWidget* window);

}  // namespace druvenke
