// Whether two folder paths lead to the same folder, through links or other spellings.
#pragma once

#include <string>

namespace druvenke {

// True when both paths exist and are the same folder (device and inode).
bool isSameFolder(const std::string& a, const std::string& b);

// Throws a FolderFailure with outputIsPhotoFolderText when the output folder of photoFolder
// is that photo folder itself (a "Foto per Tarvoleni" linked back to it): results named
// 1.jpg, 2.jpg would replace the user's photos of those names.
void refuseOutputFolderInPlaceOfPhotos(const std::string& photoFolder);

}  // namespace druvenke
