// The whole of druvenke-batch, so that a build for the tests can run it with a hook.
#pragma once

#include <functional>

namespace druvenke {

// Runs the program on its arguments and returns its exit status. afterPhoto, when set, is
// called once photo n is reported.
int runBatchProgram(int argc, char** argv, const char* version,
                    const std::function<void(int)>& afterPhoto = {});

}  // namespace druvenke
