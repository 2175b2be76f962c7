// Whether a folder can be shown: it exists, is a folder (or a link to one) and may be entered.
#pragma once

#include <QByteArray>

namespace druvenke {

// Throws ConversionError with the I/O error text ("File not found", "Invalid filename" for
// what is no folder, "File access denied", ...) when folder, the file system's bytes, cannot be
// entered.
void requireEnterableFolder(const QByteArray& folder);

}  // namespace druvenke
