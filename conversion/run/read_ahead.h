// Sources that a run would replace before reading them. After a run the list shows the
// output folder; a new run from there writes n.jpg into the folder it reads from, so with
// the rows 1.jpg, 10.jpg and 2.jpg selected, 10.jpg's result would replace 2.jpg before
// 2.jpg is converted. Such a source is read into memory before its file is replaced: when
// its row is queued, or, if the replacing result is written first, just before that.
//
// Used on the run's own thread only.
#pragma once

#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "conversion/base/byte_buffer.h"
#include "conversion/run/run_request.h"

namespace druvenke {

class ReadAhead {
public:
    // Looks at the request's photos once; does nothing unless they are read from
    // outputFolder. A row is a photo's index in request.photos.
    ReadAhead(const RunRequest& request, const std::string& outputFolder);

    // When row's photo is queued: the bytes of its source if a result of this run replaces
    // that file first, else nothing (the photo reads its own file). A source that cannot be
    // read gives nothing here; beforeResult then throws for it.
    std::optional<ByteBuffer> takeSource(int row);

    // Before result n is written: keeps the source that result n replaces if its row has not
    // been queued yet. Throws ConversionError "Cannot open file ..." when that source cannot
    // be read (now, or when its row was queued).
    void beforeResult(int n);

private:
    struct Source {
        int row;
        std::string name;
    };
    std::string sourceFolder_;
    // result n -> the later rows' sources it replaces (one, unless a name is given twice)
    std::map<int, std::vector<Source>> replacedByResult_;
    std::map<int, int> resultReplacing_;        // row -> the result that replaces its source
    std::map<int, ByteBuffer> kept_;            // row -> its source's bytes, until it is queued
    std::map<int, std::exception_ptr> failed_;  // result n -> why its source could not be read
};

}  // namespace druvenke
