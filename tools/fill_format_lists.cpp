// Writes a text file with the photo formats of the engine's table filled in, so that the
// desktop file, the metainfo, the man pages and the bash completion name exactly the formats
// the programs read. Run by the build: fill_format_lists TEMPLATE OUTPUT.
//
// Placeholders, each on one line of the template:
//   {{format-list WORD}}  the names for a sentence, the last joined by WORD: "JPEG, ... or WebP"
//   {{format-names SEP}}  every name, each followed by SEP: "JPEG;BMP;...;"
//   {{mime-types SEP}}    every media type, each followed by SEP
//   {{mediatypes}}        an AppStream <mediatype> element for each, one a line, indented alike
//   {{extension-cases}}   a bash case pattern of the extensions in lower case: "*.jpg | *.bmp"
//   {{extension-list}}    the extensions for a sentence: "*.jpg, *.jpeg, ... and *.webp"
//   {{man-extensions}}    the extensions as roff lines for a sentence, in italics, ending "or"
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/messages/sentence_list.h"
#include "conversion/photos/photo_formats.h"

namespace {

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::vector<std::string> lowerExtensions()
{
    std::vector<std::string> extensions = druvenke::photoExtensions();
    for (std::string& extension : extensions)
        extension = lower(extension);
    return extensions;
}

std::string joined(const std::vector<std::string>& items, const std::string& before,
                   const std::string& after, const std::string& between)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i > 0 ? between : "") + before + items[i] + after;
    return text;
}

std::vector<std::string> extensionPatterns()
{
    std::vector<std::string> patterns = lowerExtensions();
    for (std::string& pattern : patterns)
        pattern = "*" + pattern;
    return patterns;
}

// The extensions in italics, one roff request a line, the last two joined by "or".
std::string manExtensions()
{
    const std::vector<std::string> extensions = lowerExtensions();
    std::string text;
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        if (i + 1 == extensions.size())
            text += (i > 0 ? "or\n" : "") + std::string(".I ") + extensions[i];
        else
            text += (i + 2 == extensions.size() ? ".I " + extensions[i] + "\n"
                                                : ".IR " + extensions[i] + " ,\n");
    }
    return text;
}

// The text for the placeholder key with its argument; indent is what stands before it on its
// line. Throws for a key it does not know.
std::string filled(const std::string& key, const std::string& argument, const std::string& indent)
{
    if (key == "format-list")
        return druvenke::photoFormatList(argument);
    if (key == "format-names")
        return joined(druvenke::photoFormatNames(), "", argument, "");
    if (key == "mime-types")
        return joined(druvenke::photoMimeTypes(), "", argument, "");
    if (key == "mediatypes")
        return joined(druvenke::photoMimeTypes(), "<mediatype>", "</mediatype>", "\n" + indent);
    if (key == "extension-cases")
        return joined(lowerExtensions(), "*", "", " | ");
    if (key == "extension-list")
        return druvenke::sentenceList(extensionPatterns(), "and");
    if (key == "man-extensions")
        return manExtensions();
    throw std::runtime_error("unknown placeholder {{" + key + "}}");
}

std::string fill(const std::string& text)
{
    std::string out;
    std::size_t at = 0;
    for (std::size_t open; (open = text.find("{{", at)) != std::string::npos;) {
        const std::size_t close = text.find("}}", open);
        if (close == std::string::npos)
            throw std::runtime_error("a placeholder without its closing }}");
        const std::string inside = text.substr(open + 2, close - open - 2);
        const std::size_t space = inside.find(' ');
        const std::size_t lineStart = text.rfind('\n', open) + 1;  // npos + 1 is 0
        out += text.substr(at, open - at);
        out += filled(inside.substr(0, space),
                      space == std::string::npos ? "" : inside.substr(space + 1),
                      text.substr(lineStart, open - lineStart));
        at = close + 2;
    }
    return out + text.substr(at);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fill_format_lists TEMPLATE OUTPUT\n");
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!in)
            throw std::runtime_error("cannot read the template");
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << fill(text.str());
        out.close();
        if (!out)
            throw std::runtime_error("cannot write the output");
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "fill_format_lists: %s: %s\n", argv[1], failure.what());
        return 1;
    }
    return 0;
}
