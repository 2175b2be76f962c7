// The title the error box carries, taken from the program file's name.
#pragma once

#include <QString>

namespace druvenke {

// The file name without its folder, cut at its first ".", its first character in upper case
// and the rest in lower case: "/opt/ABC.Def" gives "Abc", "druvenke" gives "Druvenke".
QString programTitle(const QString& programFile);

}  // namespace druvenke
