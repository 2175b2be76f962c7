#!/usr/bin/env bash
# Every photo is decoded in the decoder helper: the programs link no decoding library (nor
# lcms2, which only the readers use), and the helper links them all. libjpeg stays in the
# programs, which write the results.
# Usage: linked_libraries_test.sh HELPER PROGRAM...
set -u
decoders='lib(heif|de265|dav1d|aom|x265|spng|webp[a-z]*|tiff|jxl[a-z_]*|exif|lcms2)\.so'
helper=$1
shift
failed=0

helper_libraries=$(ldd "$helper") || { echo "ldd $helper failed"; exit 1; }
for library in libheif libspng libwebp libtiff libjxl libexif liblcms2 libjpeg; do
    if ! grep -q "$library\.so" <<<"$helper_libraries"; then
        echo "FAIL: $helper does not link $library, so this test would miss it in a program"
        failed=1
    fi
done

for program in "$@"; do
    libraries=$(ldd "$program") || { echo "ldd $program failed"; exit 1; }
    if found=$(grep -E "$decoders" <<<"$libraries"); then
        echo "FAIL: $program links decoding libraries:"
        echo "$found"
        failed=1
    fi
    if ! grep -q 'libjpeg\.so' <<<"$libraries"; then
        echo "FAIL: $program does not link libjpeg, which writes its results"
        failed=1
    fi
done
exit $failed
