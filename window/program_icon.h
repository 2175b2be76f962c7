// The program's icon, the same picture the menu entry shows.
#pragma once

#include <QIcon>

namespace druvenke {

// The desktop id the .desktop file, the metainfo and the icon are named after.
inline constexpr char kDesktopId[] = "org.druvenke.Druvenke";

// The icon of the installed theme when it has one, so the window matches the menu; else the
// PNGs compiled into the program.
QIcon programIcon();

// The compiled-in icon alone, at every size it was rendered at (16 to 256 px).
QIcon bundledProgramIcon();

}  // namespace druvenke
