/*
 * Lets libtiff read a photo held in memory by serving a TiffSource's bytes through client
 * procedures that read, seek and map them. The same source collects what libtiff reports, through
 * per-open handlers. openTiff wires these together, caps each single allocation at the memory
 * budget and opens from the first byte. Warnings are kept only while the source's decoding flag is
 * set. failTiff turns the first kept error, or a fallback text, into a ConversionError.
 */
#include "conversion/tiff/tiff_source.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "conversion/base/memory_budget.h"
#include "conversion/messages/error_texts.h"

namespace druvenke {
namespace {

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t wanted)
{
    TiffSource& source = *static_cast<TiffSource*>(handle);
    // Reading at or past the end yields 0 bytes, and a negative request reads nothing.
    const std::size_t left = source.at < source.size ? source.size - source.at : 0;
    const std::size_t taken =
        std::min(left, static_cast<std::size_t>(std::max<tmsize_t>(wanted, 0)));
    std::memcpy(buffer, source.data + source.at, taken);
    source.at += taken;
    return static_cast<tmsize_t>(taken);
}

tmsize_t writeProc(thandle_t, void*, tmsize_t)
{
    // The file is opened read-only, so every write reports failure.
    return -1;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    TiffSource& source = *static_cast<TiffSource*>(handle);
    const toff_t base = whence == SEEK_CUR ? source.at : whence == SEEK_END ? source.size : 0;
    // The position is clamped to the end, but the unclamped offset is returned: SEEK_END with
    // offset 10 on 100 bytes leaves at at 100 and returns 110.
    source.at = static_cast<std::size_t>(std::min<toff_t>(base + offset, source.size));
    return base + offset;
}

int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t handle)
{
    return static_cast<TiffSource*>(handle)->size;
}

// Uncompressed strips are then read where they lie, without a copy.
int mapProc(thandle_t handle, void** base, toff_t* size)
{
    TiffSource& source = *static_cast<TiffSource*>(handle);
    *base = const_cast<std::uint8_t*>(source.data);
    *size = source.size;
    return 1;
}

void unmapProc(thandle_t, void*, toff_t)
{
}

// Keeps the first of what libtiff says, formatted.
void keepFirst(std::string& kept, const char* format, va_list args)
{
    if (!kept.empty())
        return;
    char text[512];
    // Messages longer than 511 characters are cut short.
    std::vsnprintf(text, sizeof text, format, args);
    kept = text;
}

int errorProc(TIFF*, void* handle, const char*, const char* format, va_list args)
{
    keepFirst(static_cast<TiffSource*>(handle)->error, format, args);
    return 1;
}

// Warnings about the tags (private ones, odd values) say nothing about the picture; those
// while its pixels are read say that data is damaged.
int warningProc(TIFF*, void* handle, const char*, const char* format, va_list args)
{
    TiffSource& source = *static_cast<TiffSource*>(handle);
    if (source.decoding)
        keepFirst(source.warning, format, args);
    return 1;
}

}  // namespace

[[noreturn]] void failTiff(const TiffSource& source, const char* otherwise)
{
    // An empty error means libtiff reported none, so the caller's text is used.
    throw ConversionError(
        formatErrorText(kTiffFormat, source.error.empty() ? otherwise : source.error));
}

// Nothing libtiff says reaches stderr: its global handlers are silenced once, and these
// files' own go to source.
Tiff openTiff(TiffSource& source)
{
    // Function-local static initialisation clears the global handlers exactly once per process,
    // even with several threads opening at once.
    static const bool silenced = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    static_cast<void>(silenced);
    const std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(
        TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    // The options allocator reports failure as null, which is raised as an allocation failure.
    if (!options)
        throw std::bad_alloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(kMemoryBudget));
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), errorProc, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), warningProc, &source);
    // libtiff reads the header from offset 0, so a source used by an earlier open starts over.
    source.at = 0;
    Tiff tiff(TIFFClientOpenExt("photo", "r", &source, readProc, writeProc, seekProc, closeProc,
                                sizeProc, mapProc, unmapProc, options.get()));
    if (!tiff)
        failTiff(source, text::kNotTiff);
    return tiff;
}

}  // namespace druvenke
