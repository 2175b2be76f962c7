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

// The name alone decides this much; the file's type is left to the caller.
bool hasListedName(const char* name, const std::vector<std::string>& patterns)
{
    return name[0] != '.' && matchesMask(name, patterns);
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

std::wstring collationKey(const std::wstring& folded, locale_t locale)
{
    std::wstring key(folded.size() * 4 + 16, L'\0');
    std::size_t length = ::wcsxfrm_l(key.data(), folded.c_str(), key.size(), locale);
    if (length >= key.size()) {
        key.resize(length + 1);
        length = ::wcsxfrm_l(key.data(), folded.c_str(), key.size(), locale);
    }
    key.resize(length);
    return key;
}

// A name is cut into runs: a dot alone, ASCII digits, or other text. A digit run counts by its
// value (its digits without leading zeros: longer is larger), other text by the locale's
// collation. A dot comes before everything and digits before other text, so "a.jpg",
// "a1.jpg", "a2.jpg", "a10.jpg", "ab.jpg" come in that order, as in file managers.
enum class RunKind { Dot, Number, Text };

RunKind kindOf(wchar_t c)
{
    if (c == L'.')
        return RunKind::Dot;
    return c >= L'0' && c <= L'9' ? RunKind::Number : RunKind::Text;
}

struct NameKey {
    struct Run {
        RunKind kind;
        std::wstring key;
    };
    std::vector<Run> runs;
    std::wstring whole;  // the whole name's collation key: a01 and a1 are told apart by it
    std::string name;    // and the bytes last, so the order is total
};

NameKey nameKey(std::string name, locale_t locale)
{
    NameKey key;
    const std::wstring folded = foldedName(name, locale);
    for (std::size_t at = 0; at < folded.size();) {
        const RunKind kind = kindOf(folded[at]);
        std::size_t end = at + 1;
        while (kind != RunKind::Dot && end < folded.size() && kindOf(folded[end]) == kind)
            ++end;
        std::wstring run = folded.substr(at, end - at);
        if (kind == RunKind::Number)
            run.erase(0, std::min(run.find_first_not_of(L'0'), run.size() - 1));
        else if (kind == RunKind::Text)
            run = collationKey(run, locale);
        key.runs.push_back({kind, std::move(run)});
        at = end;
    }
    key.whole = collationKey(folded, locale);
    key.name = std::move(name);
    return key;
}

int compareRuns(const NameKey::Run& a, const NameKey::Run& b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.kind == RunKind::Number && a.key.size() != b.key.size())
        return a.key.size() < b.key.size() ? -1 : 1;
    return a.key.compare(b.key);
}

bool precedes(const NameKey& a, const NameKey& b)
{
    const std::size_t runs = std::min(a.runs.size(), b.runs.size());
    for (std::size_t i = 0; i < runs; ++i) {
        if (const int order = compareRuns(a.runs[i], b.runs[i]))
            return order < 0;
    }
    if (a.runs.size() != b.runs.size())
        return a.runs.size() < b.runs.size();
    if (a.whole != b.whole)
        return a.whole < b.whole;
    return a.name < b.name;
}

}  // namespace

void sortPhotoNames(std::vector<std::string>& names)
{
    const locale_t locale = userLocale();
    std::vector<NameKey> keyed;
    keyed.reserve(names.size());
    for (std::string& name : names)
        keyed.push_back(nameKey(std::move(name), locale));
    std::sort(keyed.begin(), keyed.end(), precedes);
    for (std::size_t i = 0; i < keyed.size(); ++i)
        names[i] = std::move(keyed[i].name);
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
        if (hasListedName(entry->d_name, patterns) && entryIsOfType(::dirfd(dir), *entry, S_IFREG))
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

bool isListedPhoto(const std::string& path)
{
    const std::string name = path.substr(path.rfind('/') + 1);
    struct stat st {};
    return hasListedName(name.c_str(), maskPatterns()) && ::stat(path.c_str(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

}  // namespace druvenke
