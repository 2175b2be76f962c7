/*
 * Keeps one temporary home for the whole process, with HOME and XDG_DATA_HOME pointing into it,
 * and lets tests empty, block or list the Trash there. entries() pairs each file in Trash/files
 * with its .trashinfo in Trash/info.
 */
#include "tests/support/private_trash.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace druvenke::test {
namespace {

// %XX escapes of a .trashinfo Path, as in a URI.
std::string unescaped(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A % is read as hex only with two characters after it: "a%20b" gives "a b", while "a%2"
        // keeps the % as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

PrivateTrash& PrivateTrash::instance()
{
    // A function-local static, made on the first call and destroyed at exit, which removes the
    // folder.
    static PrivateTrash trash;
    return trash;
}

PrivateTrash::PrivateTrash()
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "druvenke-home-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, hence the writable data().
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary home");
    home_ = pattern;
    ::setenv("HOME", home_.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home_ + "/data").c_str(), 1);
}

PrivateTrash::~PrivateTrash()
{
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
}

std::string PrivateTrash::folder() const
{
    return home_ + "/data/Trash";
}

void PrivateTrash::empty() const
{
    std::filesystem::remove_all(folder());
}

void PrivateTrash::block() const
{
    empty();
    // The data folder must exist before the plain file can be written where the Trash folder would
    // go.
    std::filesystem::create_directories(home_ + "/data");
    std::ofstream(folder()) << "not a folder\n";
}

std::vector<PrivateTrash::Entry> PrivateTrash::entries() const
{
    std::vector<Entry> entries;
    const std::filesystem::path files = folder() + "/files";
    if (!std::filesystem::is_directory(files))
        return entries;
    for (const auto& file : std::filesystem::directory_iterator(files)) {
        Entry entry{file.path().filename().string(), "", false};
        std::ifstream info(folder() + "/info/" + entry.name + ".trashinfo");
        if (!info)
            continue;
        // The last Path= line wins, and any DeletionDate= line sets the flag.
        for (std::string line; std::getline(info, line);) {
            if (line.rfind("Path=", 0) == 0)
                entry.originalPath = unescaped(line.substr(5));
            entry.hasDeletionDate |= line.rfind("DeletionDate=", 0) == 0;
        }
        entries.push_back(entry);
    }
    // directory_iterator gives no set order, hence the sort.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

}  // namespace druvenke::test
