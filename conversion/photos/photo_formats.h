// The program's table of photo formats (format_list.h): which format a photo is, and the names
// the formats go by. Every format decodes behind the decoder wall; the program itself only
// checks a file's first bytes for a format's signature.
#pragma once

#include <string>
#include <vector>

#include "conversion/reading/photo_format.h"

namespace druvenke {

// The format of the photo named name, decided by its extension (ASCII letters in any case).
// A name of no listed format is read as a JPEG, and fails as one when it is none.
const PhotoFormat& photoFormatFor(const std::string& name);

// The format of the photo named name whose bytes are data[0, size): the format whose
// signature the bytes carry, whatever the name says; else the name's (photoFormatFor), which
// then fails on them with its own text.
const PhotoFormat& photoFormatOf(const std::string& name, const std::uint8_t* data,
                                 std::size_t size);

// The same for the photo named name in file, told from its first bytes, which it reads into
// bytes.
const PhotoFormat& formatOfFile(const std::string& name, const SourceFile& file, ByteBuffer& bytes);

// photoFormatOf(name, data, size).open(data, size).
std::unique_ptr<OpenedPhoto> openPhoto(const std::string& name, std::uint8_t* data,
                                       std::size_t size);

// The name of the format photoFormatFor(name) is ("JPEG", "HEIF", ...): the key by which the
// decoder helper finds its reader.
std::string photoFormatKey(const std::string& name);

// Every format's names as people know them ("JPEG", "BMP", "HEIC", ...), in the table's order.
std::vector<std::string> photoFormatNames();
// Every extension the list shows, with its dot, in upper case (".JPG", ".JPEG", ".BMP", ...).
std::vector<std::string> photoExtensions();
// Every format's media types ("image/jpeg", ...).
std::vector<std::string> photoMimeTypes();

// The photo list's name mask: "*" + each extension of each format, separated by ";", in the
// table's order ("*.JPG;*.JPEG;*.BMP").
std::string photoMask();

// The names for a sentence, the last joined by lastJoin: "JPEG, BMP, ... or WebP".
std::string photoFormatList(const std::string& lastJoin);

}  // namespace druvenke
