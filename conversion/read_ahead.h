// Sources that a run would replace before reading them. After a run the list shows the
// output folder; a new run from there writes n.jpg into the folder it reads from, so with
// the rows 1.jpg, 10.jpg and 2.jpg selected, 10.jpg's result would replace 2.jpg before
// 2.jpg is converted. Such a source is read into memory just before its file is replaced.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "conversion/conversion_host.h"

namespace druvenke {

class ReadAhead {
public:
    // Looks at the host's rows once; does nothing unless the list shows outputFolder.
    ReadAhead(const ConversionHost& host, const std::string& outputFolder);

    // Before result n is written: keeps the source that result n replaces if a later row
    // still needs it. Throws ConversionError "Cannot open file ..." when it cannot be read.
    void beforeResult(int n);

    // The kept bytes of the source of row i, or null when it is read from its file.
    const std::vector<std::uint8_t>* keptSource(int row) const;

private:
    std::string listFolder_;
    struct Source {
        int row;
        std::string name;
    };
    std::map<int, Source> replacedByResult_;  // result n -> the later row's source it replaces
    std::map<int, std::vector<std::uint8_t>> kept_;  // row -> its source's bytes
};

}  // namespace druvenke
