// druvenke-decoder: the helper process in which the engine's outside libraries decode photos,
// shut in and limited (conversion/wall/). Started by druvenke and druvenke-batch only.
#include "conversion/photos/photo_readers.h"
#include "conversion/wall/decoder_service.h"
#include "conversion/wall/helper_sanitizer_options.h"

int main(int argc, char** argv)
{
    return druvenke::wall::serveDecoding(argc, argv, druvenke::walledFormats());
}
