// druvenke-batch as the tests build it: DRUVENKE_TEST_STOP_AFTER_PHOTO=n stops it (SIGSTOP)
// once photo n is reported, so that an end-to-end test can change the output folder between
// two photos, deterministically, and then let the run go on. Never installed.
#include <csignal>
#include <cstdlib>

#include "cli/batch_program.h"

int main(int argc, char** argv)
{
    const char* after = std::getenv("DRUVENKE_TEST_STOP_AFTER_PHOTO");
    const int stopAfter = after != nullptr ? std::atoi(after) : 0;
    return druvenke::runBatchProgram(argc, argv, DRUVENKE_VERSION, [stopAfter](int n) {
        if (n == stopAfter)
            std::raise(SIGSTOP);
    });
}
