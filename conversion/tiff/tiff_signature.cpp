/*
 * Checks a TIFF header: "II" with the version's low byte first, or "MM" with it last.
 */
#include "conversion/tiff/tiff_signature.h"

namespace druvenke {

bool tiffSignature(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return false;
    return (data[0] == 'I' && data[1] == 'I' && (data[2] == 42 || data[2] == 43) && data[3] == 0) ||
           (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && (data[3] == 42 || data[3] == 43));
}

}  // namespace druvenke
