// The window's fixed colours; the rest come from the desktop's palette.
#pragma once

#include <QColor>

namespace druvenke::colours {

inline const QColor kSkyBlue{166, 202, 240};
inline const QColor kNavy{0, 0, 128};
inline const QColor kBlue{0, 0, 255};
inline const QColor kRed{255, 0, 0};
inline const QColor kPurple{128, 0, 128};
// Texts on the fixed backgrounds are drawn in these, never in the desktop's palette: black
// text, and the recessed style's button highlight and shadow as the classic desktop had them.
inline const QColor kBlack{0, 0, 0};
inline const QColor kWhite{255, 255, 255};
inline const QColor kButtonShadow{128, 128, 128};
// The splitter grip's dots.
inline const QColor kDarkShadow{64, 64, 64};

}  // namespace druvenke::colours
