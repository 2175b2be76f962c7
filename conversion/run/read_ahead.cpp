#include "conversion/run/read_ahead.h"

#include "conversion/files/file_io.h"
#include "conversion/files/path_forms.h"
#include "conversion/files/same_folder.h"

namespace druvenke {

ReadAhead::ReadAhead(const ConversionHost& host, const std::string& outputFolder)
    : listFolder_(host.listFolder())
{
    if (!isSameFolder(listFolder_, outputFolder))
        return;
    std::map<std::string, int> resultNames;  // "n.jpg" -> n, for every result of this run
    std::vector<std::pair<int, int>> selected;  // (row, n)
    int n = 0;
    for (int i = 0; i < host.itemCount(); ++i) {
        if (!host.itemSelected(i))
            continue;
        ++n;
        resultNames[resultName(n)] = n;
        selected.emplace_back(i, n);
    }
    for (const auto& [row, ownResult] : selected) {
        const std::string name = host.itemName(row);
        const auto replacedBy = resultNames.find(name);
        if (replacedBy != resultNames.end() && replacedBy->second < ownResult) {
            replacedByResult_[replacedBy->second].push_back({row, name});
            resultReplacing_[row] = replacedBy->second;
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
        const std::string path = joinPath(listFolder_, source->name);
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
        readWholeFile(joinPath(listFolder_, source.name), kept_[source.row]);
    replacedByResult_.erase(found);
}

}  // namespace druvenke
