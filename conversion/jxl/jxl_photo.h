// JPEG XL photos (.jxl) behind the photo format seam, read by libjxl on the run's own thread
// (no threads of its own: the run's jobs take the cores). The first frame of an animation;
// grey pictures as grey; alpha onto white; the orientation as the codestream says it, turned
// by the seam as a JPEG's EXIF; colours as the pixels come out of the decoder, through their
// ICC profile, or for PQ and HLG through the same tone curve as a HEIF's nclx numbers. A JPEG
// recompressed into JPEG XL decodes like any other.
#pragma once

#include "conversion/reading/photo_format.h"

namespace druvenke {

const PhotoFormat& jxlFormat();

}  // namespace druvenke
