// The window's pictures (":/pictures/banner.png", ":/pictures/glyph.png") and the program
// icon (":/icons/<size>/org.druvenke.Druvenke.png") are compiled into the static window
// library, whose resources register only when something names them; call this once before
// loading them (more calls do no harm).
#pragma once

namespace druvenke {

void initWindowResources();

}  // namespace druvenke
