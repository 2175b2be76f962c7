// The window's fixed colours; the rest come from the desktop's palette.
#pragma once

#include <QColor>

namespace druvenke::colours {

inline const QColor kSkyBlue{166, 202, 240};
inline const QColor kNavy{0, 0, 128};
inline const QColor kBlue{0, 0, 255};
inline const QColor kRed{255, 0, 0};
inline const QColor kPurple{128, 0, 128};

}  // namespace druvenke::colours
