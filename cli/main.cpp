// druvenke-batch: the window's batch conversion, run from a terminal.
#include "cli/batch_program.h"

int main(int argc, char** argv)
{
    return druvenke::runBatchProgram(argc, argv, DRUVENKE_VERSION);
}
