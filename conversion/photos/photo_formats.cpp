#include "conversion/photos/photo_formats.h"

#include <deque>

#include "conversion/messages/sentence_list.h"
#include "conversion/photos/format_list.h"
#include "conversion/wall/walled_format.h"

namespace druvenke {
namespace {

struct FormatEntry {
    WalledFormat::Signature signature;
    const char* name;  // in the wall's texts, and its reader's key
    std::size_t bytesPerWork;
    std::vector<const char*> names;       // as people know them
    std::vector<const char*> extensions;  // with their dot, in upper case
    std::vector<const char*> mimeTypes;   // as shared-mime-info names them
};

#define DRUVENKE_PROGRAM_ENTRY(signature, reader, name, bytesPerWork, names, extensions,           \
                               mimeTypes)                                                          \
    {signature,                                                                                    \
     name,                                                                                         \
     bytesPerWork,                                                                                 \
     DRUVENKE_FORMAT_ITEMS names,                                                                  \
     DRUVENKE_FORMAT_ITEMS extensions,                                                             \
     DRUVENKE_FORMAT_ITEMS mimeTypes},

// The list's mask, both programs' help, the desktop file, the metainfo, the man pages and the
// bash completion are all made from it.
const FormatEntry kFormats[] = {DRUVENKE_PHOTO_FORMATS(DRUVENKE_PROGRAM_ENTRY)};

#undef DRUVENKE_PROGRAM_ENTRY

// Each entry's format as a run, a preview and the tests use it: behind the decoder wall.
const PhotoFormat& walledFormatOf(const FormatEntry& entry)
{
    static const std::deque<WalledFormat> walled = [] {
        std::deque<WalledFormat> formats;
        for (const FormatEntry& each : kFormats)
            formats.emplace_back(each.name, each.signature, each.bytesPerWork);
        return formats;
    }();
    return walled[static_cast<std::size_t>(&entry - kFormats)];
}

// The extension from the last ".", ASCII upper-cased: a locale's upper-casing must not change
// which reader a name gets.
std::string extensionOf(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string extension = name.substr(dot);
    for (char& c : extension) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return extension;
}

template <typename Field>
std::vector<std::string> everyEntry(Field field)
{
    std::vector<std::string> all;
    for (const FormatEntry& entry : kFormats) {
        for (const char* value : entry.*field)
            all.emplace_back(value);
    }
    return all;
}

const FormatEntry& entryFor(const std::string& name)
{
    const std::string extension = extensionOf(name);
    for (const FormatEntry& entry : kFormats) {
        for (const char* known : entry.extensions) {
            if (extension == known)
                return entry;
        }
    }
    return kFormats[0];
}

// The format whose signature data[0, size) carries; null for none.
const PhotoFormat* signedFormat(const std::uint8_t* data, std::size_t size)
{
    for (const FormatEntry& entry : kFormats) {
        if (entry.signature(data, size))
            return &walledFormatOf(entry);
    }
    return nullptr;
}

}  // namespace

const PhotoFormat& photoFormatFor(const std::string& name)
{
    return walledFormatOf(entryFor(name));
}

std::string photoFormatKey(const std::string& name)
{
    return entryFor(name).name;
}

const PhotoFormat& photoFormatOf(const std::string& name, const std::uint8_t* data,
                                 std::size_t size)
{
    const PhotoFormat* format = signedFormat(data, size);
    return format != nullptr ? *format : photoFormatFor(name);
}

const PhotoFormat& formatOfFile(const std::string& name, const SourceFile& file, ByteBuffer& bytes)
{
    // Signatures lie at the start; only a HEIF's list of brands may reach further.
    constexpr std::size_t kSignatureBytes = 64 << 10;
    file.readStart(kSignatureBytes, bytes);
    if (signedFormat(bytes.data(), bytes.size()) == nullptr && bytes.size() < file.size())
        file.readWhole(bytes);
    return photoFormatOf(name, bytes.data(), bytes.size());
}

std::unique_ptr<OpenedPhoto> openPhoto(const std::string& name, std::uint8_t* data,
                                       std::size_t size)
{
    return photoFormatOf(name, data, size).open(data, size);
}

std::vector<std::string> photoFormatNames()
{
    return everyEntry(&FormatEntry::names);
}

std::vector<std::string> photoExtensions()
{
    return everyEntry(&FormatEntry::extensions);
}

std::vector<std::string> photoMimeTypes()
{
    return everyEntry(&FormatEntry::mimeTypes);
}

std::string photoMask()
{
    std::string mask;
    for (const std::string& extension : photoExtensions())
        mask += (mask.empty() ? "*" : ";*") + extension;
    return mask;
}

std::string photoFormatList(const std::string& lastJoin)
{
    return sentenceList(photoFormatNames(), lastJoin);
}

}  // namespace druvenke
