// Which files of a folder the photo list shows, and in which order. Shared by the window's
// file list and druvenke-batch, so that both offer the same rows.
#pragma once

#include <string>
#include <vector>

namespace druvenke {

// The bare names of folder's photos: entries matching photoMask() (photo_format.h, its
// patterns matched with letter case ignored) that are regular files or
// links to one, not hidden (no leading "."), each once. Sorted as file managers sort: runs of
// digits by their value (IMG_9.jpg before IMG_10.jpg), other text with letter case ignored in
// the collation of the user's locale (LC_COLLATE/LC_CTYPE of the environment; the process
// locale is not touched); names still equal (a01, a1) by their collation, then their bytes.
// Throws ConversionError with the I/O error text when folder cannot be read.
std::vector<std::string> listPhotos(const std::string& folder);

// Whether listPhotos lists the file at path (its name is what follows the last "/") for its
// folder. What is no photo, or no longer there, is not.
bool isListedPhoto(const std::string& path);

// Sorts names in the list's order (see above).
void sortPhotoNames(std::vector<std::string>& names);

}  // namespace druvenke
