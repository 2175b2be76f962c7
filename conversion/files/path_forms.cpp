#include "conversion/files/path_forms.h"

#include <algorithm>
#include <climits>

namespace druvenke {
namespace {

constexpr const char* kResultSuffix = ".jpg";

// The decimal number of a result name ("12" of "12.jpg"), or "" when name is none: digits
// only, no leading zero.
std::string resultDigits(const std::string& name)
{
    const std::string suffix = kResultSuffix;
    if (name.size() <= suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return {};
    const std::string digits = name.substr(0, name.size() - suffix.size());
    if (digits[0] == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    return digits;
}

// Compared as decimal texts without leading zeros, so that no number is too long to read.
bool numberAbove(const std::string& digits, const std::string& limit)
{
    return digits.size() != limit.size() ? digits.size() > limit.size() : digits > limit;
}

}  // namespace

std::string joinPath(const std::string& folder, const std::string& name)
{
    return folder + "/" + name;
}

std::string outputFolder(const std::string& photoFolder)
{
    return photoFolder + "/Foto per Tarvoleni/";
}

std::string resultPath(const std::string& outputFolder, const std::string& name)
{
    return outputFolder + name;
}

std::string resultName(int n)
{
    return std::to_string(n) + kResultSuffix;
}

int resultNumber(const std::string& name)
{
    const std::string digits = resultDigits(name);
    if (digits.empty() || numberAbove(digits, std::to_string(INT_MAX)))
        return 0;
    return std::stoi(digits);
}

bool isResultNameAbove(const std::string& name, int count)
{
    const std::string digits = resultDigits(name);
    return !digits.empty() && numberAbove(digits, std::to_string(count));
}

bool isBlankFolder(const std::string& folder)
{
    return std::all_of(folder.begin(), folder.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

}  // namespace druvenke
