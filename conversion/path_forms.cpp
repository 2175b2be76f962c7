/*
 * Builds the run's paths and result names and sorts folder and photo names by plain string tests,
 * without touching the file system.
 */
#include "conversion/path_forms.h"

#include <algorithm>

namespace druvenke {

std::string joinPath(const std::string& folder, const std::string& name)
{
    return folder + "/" + name;
}

std::string outputFolder(const std::string& photoFolder)
{
    return photoFolder + "/Foto per Tarvoleni/";
}

std::string resultName(int n)
{
    return std::to_string(n) + ".jpg";
}

bool isBlankFolder(const std::string& folder)
{
    // This is also true for an empty string, since all_of over nothing holds; bytes above 127 are
    // not blank.
    return std::all_of(folder.begin(), folder.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

bool isBitmapName(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    // The extension keeps its dot, so "x.bmp" gives ".BMP"; a name with no dot is never a bitmap.
    std::string extension = name.substr(dot);
    // ASCII only: a locale's upper-casing must not change which branch a name takes.
    for (char& c : extension) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return extension == ".BMP";
}

}  // namespace druvenke
