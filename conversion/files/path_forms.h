// The path forms of a run, built by plain text joining: a folder ending in "/" (the root)
// gives a doubled separator in joinPath, which still names the same file. Paths are never cut.
#pragma once

#include <string>

namespace druvenke {

// folder + "/" + name.
std::string joinPath(const std::string& folder, const std::string& name);

// The output folder of a photo folder: folder + "/Foto per Tarvoleni/", trailing "/" included.
std::string outputFolder(const std::string& photoFolder);

// The file called name in an output folder as outputFolder gives it (ending in "/").
std::string resultPath(const std::string& outputFolder, const std::string& name);

// The name of result n: n + ".jpg".
std::string resultName(int n);

// n when name is resultName(n) for some n that an int holds, else 0.
int resultNumber(const std::string& name);

// True when name is resultName(n) for some n above count, however many digits n has.
bool isResultNameAbove(const std::string& name, int count);

// True when nothing but characters with codes 0 to 32 remain after trimming: such a folder
// text names no folder.
bool isBlankFolder(const std::string& folder);

}  // namespace druvenke
