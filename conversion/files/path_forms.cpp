#include "conversion/files/path_forms.h"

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

bool isResultNameAbove(const std::string& name, int count)
{
    const std::string suffix = resultName(0).substr(1);
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(),
                                                     suffix) != 0)
        return false;
    const std::string digits = name.substr(0, name.size() - suffix.size());
    if (digits[0] == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // Compared as decimal texts, so that no number is too long to read.
    const std::string limit = std::to_string(count);
    return digits.size() != limit.size() ? digits.size() > limit.size() : digits > limit;
}

bool isBlankFolder(const std::string& folder)
{
    return std::all_of(folder.begin(), folder.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

bool isBitmapName(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = name.substr(dot);
    // ASCII only: a locale's upper-casing must not change which branch a name takes.
    for (char& c : extension) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return extension == ".BMP";
}

}  // namespace druvenke
