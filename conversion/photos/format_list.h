// The one list of photo formats, in the order every list of them shows. It is expanded twice:
// into the program's table (photo_formats.cpp: names, extensions, media types, signatures),
// and into the decoder helper's (photo_readers.cpp: each format's reader), so that a format is
// still one entry. Each entry is
//     FORMAT(signature, reader, name, bytesPerWork, (names), (extensions), (media types))
// - signature: the check of a file's first bytes (<format>_signature.h), all the program itself
//   reads of a photo;
// - reader: the PhotoFormat that decodes it (<format>_photo.h), which only the helper, the
//   tests, the fuzzers and the benchmarks link;
// - name: the format in the wall's texts ("HEIF error: ..."), and the key the engine asks the
//   helper for its reader by;
// - bytesPerWork: how many of its bytes take the work of one byte of a JPEG, for a run's
//   estimate before the file is read (a bitmap's bytes are pixels as they are);
// - the names people know it by, its extensions (with their dot, upper case) and its media
//   types as shared-mime-info names them.
// The first is also the format of names with no listed extension.
#pragma once

#include "conversion/bmp/bitmap_photo.h"
#include "conversion/bmp/bitmap_signature.h"
#include "conversion/heif/heif_photo.h"
#include "conversion/heif/heif_signature.h"
#include "conversion/jpeg/jpeg_photo.h"
#include "conversion/jpeg/jpeg_signature.h"
#include "conversion/jxl/jxl_photo.h"
#include "conversion/jxl/jxl_signature.h"
#include "conversion/png/png_photo.h"
#include "conversion/png/png_signature.h"
#include "conversion/tiff/tiff_photo.h"
#include "conversion/tiff/tiff_signature.h"
#include "conversion/webp/webp_photo.h"
#include "conversion/webp/webp_signature.h"

// clang-format off
#define DRUVENKE_PHOTO_FORMATS(FORMAT)                                                            \
    FORMAT(jpegSignature, jpegFormat, "JPEG", 1, ("JPEG"),                                        \
           (".JPG", ".JPEG", ".JFIF", ".JPE", ".JIF"), ("image/jpeg"))                            \
    FORMAT(bitmapSignature, bitmapFormat, "BMP", 3, ("BMP"), (".BMP"), ("image/bmp"))             \
    FORMAT(heifSignature, heifFormat, "HEIF", 1, ("HEIC", "HEIF", "AVIF"),                        \
           (".HEIC", ".HEIF", ".HIF", ".AVIF"), ("image/heic", "image/heif", "image/avif"))       \
    FORMAT(pngSignature, pngFormat, "PNG", 1, ("PNG"), (".PNG"), ("image/png"))                   \
    FORMAT(webpSignature, webpFormat, "WebP", 1, ("WebP"), (".WEBP"), ("image/webp"))             \
    FORMAT(tiffSignature, tiffFormat, "TIFF", 1, ("TIFF"), (".TIF", ".TIFF"), ("image/tiff"))     \
    FORMAT(jxlSignature, jxlFormat, "JPEG XL", 1, ("JPEG XL"), (".JXL"), ("image/jxl"))

// A parenthesised list of an entry as the braces that initialise a vector.
#define DRUVENKE_FORMAT_ITEMS(...) {__VA_ARGS__}
// clang-format on
