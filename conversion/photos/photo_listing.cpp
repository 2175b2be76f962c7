#include "conversion/photos/photo_listing.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fnmatch.h>
#include <locale.h>
#include <sys/stat.h>
#include <utility>
#include <wchar.h>
#include <wctype.h>

#include "conversion/messages/error_texts.h"
#include "conversion/photos/directory_entry.h"
#include "conversion/photos/photo_formats.h"

namespace druvenke {
namespace {

std::vector<std::string> maskPatterns()
{
    std::vector<std::string> patterns;
    const std::string mask = photoMask();
    std::size_t start = 0;
    for (std::size_t end; (end = mask.find(';', start)) != std::string::npos; start = end + 1)
        patterns.push_back(mask.substr(start, end - start));
    patterns.push_back(mask.substr(start));
    return patterns;
}

bool matchesMask(const char* name, const std::vector<std::string>& patterns)
{
    return std::any_of(patterns.begin(), patterns.end(), [name](const std::string& p) {
        return ::fnmatch(p.c_str(), name, FNM_CASEFOLD) == 0;
    });
}

// The user's locale, read once; the C locale when the environment names none that exists.
locale_t userLocale()
{
    static const locale_t locale = [] {
        locale_t l = ::newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, "", locale_t(nullptr));
        return l ? l : ::newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, "C", locale_t(nullptr));
    }();
    return locale;
}

// The name lower-cased as wide characters; a byte that is no character of the locale's
// encoding stands for itself, so that every name still gets a key.
std::wstring foldedName(const std::string& name, locale_t locale)
{
    std::wstring folded;
    mbstate_t state{};
    const char* p = name.data();
    const char* end = p + name.size();
    const locale_t previous = ::uselocale(locale);
    while (p < end) {
        wchar_t c = 0;
        std::size_t used = ::mbrtowc(&c, p, static_cast<std::size_t>(end - p), &state);
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
            c = static_cast<wchar_t>(static_cast<unsigned char>(*p));
            used = 1;
            state = mbstate_t{};
        } else if (used == 0) {
            used = 1;
        }
        folded.push_back(static_cast<wchar_t>(::towlower_l(static_cast<wint_t>(c), locale)));
        p += used;
    }
    ::uselocale(previous);
    return folded;
}

std::wstring collationKey(const std::string& name, locale_t locale)
{
    const std::wstring folded = foldedName(name, locale);
    std::wstring key(folded.size() * 4 + 16, L'\0');
    std::size_t length = ::wcsxfrm_l(key.data(), folded.c_str(), key.size(), locale);
    if (length >= key.size()) {
        key.resize(length + 1);
        length = ::wcsxfrm_l(key.data(), folded.c_str(), key.size(), locale);
    }
    key.resize(length);
    return key;
}

}  // namespace

void sortPhotoNames(std::vector<std::string>& names)
{
    const locale_t locale = userLocale();
    std::vector<std::pair<std::wstring, std::string>> keyed;
    keyed.reserve(names.size());
    for (std::string& name : names)
        keyed.emplace_back(collationKey(name, locale), std::move(name));
    // Names equal but for letter case (a.jpg, A.JPG) are different files here; the raw
    // bytes break the tie so that the order never depends on the directory's order.
    std::sort(keyed.begin(), keyed.end());
    for (std::size_t i = 0; i < keyed.size(); ++i)
        names[i] = std::move(keyed[i].second);
}

std::vector<std::string> listPhotos(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        throw ConversionError(ioErrorText(errno));
    const std::vector<std::string> patterns = maskPatterns();
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.' && matchesMask(entry->d_name, patterns) &&
            entryIsOfType(::dirfd(dir), *entry, S_IFREG))
            names.emplace_back(entry->d_name);
        errno = 0;
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0)
        throw ConversionError(ioErrorText(readError));
    sortPhotoNames(names);
    return names;
}

}  // namespace druvenke
