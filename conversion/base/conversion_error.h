// The exceptions a conversion fails with. Each carries the exact text the user sees (the
// texts themselves are in messages/error_texts.h); front ends add nothing but the error
// box's closing full stop (errorBoxText).
#pragma once

#include <cstddef>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace druvenke {

// A failure of the conversion; what() is the exact text the user sees.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const std::string& text) : std::runtime_error(text) {}
};

// A failure of one photo of a run: what() is the same text, and the photo is named, so that a
// front end can say which photo failed. n is its sequence number, name its bare file name.
class PhotoFailure : public ConversionError {
public:
    PhotoFailure(int n, std::string name, const std::string& text)
        : ConversionError(text), n_(n), name_(std::move(name))
    {
    }
    int n() const { return n_; }
    const std::string& name() const { return name_; }

private:
    int n_;
    std::string name_;
};

// A failure of a folder rather than of a photo (the photo folder cannot be read, the output
// folder cannot be made or used): what() is the text, and the folder is named, so that a
// front end can say which folder failed.
class FolderFailure : public ConversionError {
public:
    FolderFailure(std::string folder, const std::string& text)
        : ConversionError(text), folder_(std::move(folder))
    {
    }
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};

}  // namespace druvenke
