// druvenke-batch as the tests build it: DRUVENKE_TEST_STOP_AFTER_PHOTO=n stops it (SIGSTOP)
// once photo n is reported, so that an end-to-end test can change the output folder between
// two photos, deterministically, and then let the run go on; DRUVENKE_TEST_DECODER=PATH
// starts that decoder helper instead of the one beside it. Never installed.
#include <csignal>
#include <cstdlib>

#include "cli/batch_program.h"
#include "conversion/wall/decoder_helper.h"

int main(int argc, char** argv)
{
    const char* after = std::getenv("DRUVENKE_TEST_STOP_AFTER_PHOTO");
    const int stopAfter = after != nullptr ? std::atoi(after) : 0;
    if (const char* decoder = std::getenv("DRUVENKE_TEST_DECODER"))
        druvenke::wall::useDecoderProgram(decoder);
    return druvenke::runBatchProgram(argc, argv, DRUVENKE_VERSION, [stopAfter](int n) {
        if (n == stopAfter)
            std::raise(SIGSTOP);
    });
}
