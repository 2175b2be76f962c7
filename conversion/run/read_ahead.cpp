#include "conversion/run/read_ahead.h"

#include "conversion/files/file_io.h"
#include "conversion/files/path_forms.h"
#include "conversion/files/same_folder.h"

namespace druvenke {

ReadAhead::ReadAhead(const RunRequest& request, const std::string& outputFolder)
    : sourceFolder_(request.sourceFolder)
{
    if (!isSameFolder(sourceFolder_, outputFolder))
        return;
    const int count = static_cast<int>(request.photos.size());
    for (int row = 0; row < count; ++row) {
        const std::string& name = request.photos[static_cast<std::size_t>(row)];
        const int replacedBy = resultNumber(name);
        // Photo row becomes result row + 1; an earlier result of this name replaces it first.
        if (replacedBy > 0 && replacedBy <= row) {
            replacedByResult_[replacedBy].push_back({row, name});
            resultReplacing_[row] = replacedBy;
        }
    }
}

std::optional<ByteBuffer> ReadAhead::takeSource(int row)
{
    const auto replacing = resultReplacing_.find(row);
    if (replacing == resultReplacing_.end())
        return std::nullopt;
    const int n = replacing->second;
    resultReplacing_.erase(replacing);
    std::optional<ByteBuffer> bytes;
    const auto kept = kept_.find(row);
    if (kept != kept_.end()) {
        bytes = std::move(kept->second);
        kept_.erase(kept);
        return bytes;
    }
    // Result n is not written yet: read the file while it is still the source.
    std::vector<Source>& sources = replacedByResult_[n];
    for (auto source = sources.begin(); source != sources.end(); ++source) {
        if (source->row != row)
            continue;
        const std::string path = joinPath(sourceFolder_, source->name);
        sources.erase(source);
        try {
            bytes.emplace();
            readWholeFile(path, *bytes);
        } catch (...) {
            // Met one by one, this failure stops the run before result n; so it does here.
            failed_[n] = std::current_exception();
            bytes.reset();
        }
        break;
    }
    return bytes;
}

void ReadAhead::beforeResult(int n)
{
    const auto failed = failed_.find(n);
    if (failed != failed_.end())
        std::rethrow_exception(failed->second);
    const auto found = replacedByResult_.find(n);
    if (found == replacedByResult_.end())
        return;
    for (const Source& source : found->second)
        readWholeFile(joinPath(sourceFolder_, source.name), kept_[source.row]);
    replacedByResult_.erase(found);
}

}  // namespace druvenke
