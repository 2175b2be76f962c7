/*
 * Makes a uniquely named folder with mkdtemp and removes it, with everything inside, when the
 * TempFolder goes; writeFile writes a whole file at once.
 */
#include "support/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <stdlib.h>

namespace druvenke::test {

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "druvenke-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // Errors go into ignored rather than being thrown, so a folder that cannot be removed does not
    // throw from the destructor.
    std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // flush also reports earlier failures: a path that could not be opened leaves the stream
    // failed.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

}  // namespace druvenke::test
