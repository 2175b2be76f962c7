/*
 * Maps format keys to their in-process readers through a table built from the shared format list;
 * the lookup by photo name and the helper's list both follow that list.
 */
#include "conversion/photos/photo_readers.h"

#include <stdexcept>

#include "conversion/photos/format_list.h"
#include "conversion/photos/photo_formats.h"

namespace druvenke {
namespace {

struct ReaderEntry {
    const char* key;
    const PhotoFormat& (*reader)();
};

#define DRUVENKE_READER_ENTRY(signature, reader, name, ...) {name, reader},

const ReaderEntry kReaders[] = {DRUVENKE_PHOTO_FORMATS(DRUVENKE_READER_ENTRY)};

#undef DRUVENKE_READER_ENTRY

}  // namespace

const PhotoFormat& inProcessFormatFor(const std::string& name)
{
    const std::string key = photoFormatKey(name);
    for (const ReaderEntry& entry : kReaders) {
        // An unlisted extension yields the first entry's key, which this table holds too, being
        // built from the same list.
        if (key == entry.key)
            return entry.reader();
    }
    throw std::logic_error("no reader for " + key);
}

std::vector<wall::HelperFormat> walledFormats()
{
    std::vector<wall::HelperFormat> formats;
    for (const ReaderEntry& entry : kReaders)
        formats.push_back({entry.key, &entry.reader()});
    return formats;
}

}  // namespace druvenke
