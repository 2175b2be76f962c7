/*
 * Finds the selected sources that results written into the list's own folder would overwrite
 * before their rows are converted, and keeps their bytes in memory. The constructor builds that
 * plan once, beforeResult acts on it before each result is written, and keptSource answers for
 * each row.
 */
#include "conversion/read_ahead.h"

#include "conversion/file_io.h"
#include "conversion/path_forms.h"
#include "conversion/same_folder.h"

namespace druvenke {

ReadAhead::ReadAhead(const ConversionHost& host, const std::string& outputFolder)
    : listFolder_(host.listFolder())
{
    // When the list shows another folder, both maps stay empty, so beforeResult does nothing and
    // keptSource always gives null.
    if (!isSameFolder(listFolder_, outputFolder))
        return;
    std::map<std::string, int> resultNames;  // "n.jpg" -> n, for every result of this run
    std::vector<std::pair<int, int>> selected;  // (row, n)
    int n = 0;
    for (int i = 0; i < host.itemCount(); ++i) {
        if (!host.itemSelected(i))
            continue;
        ++n;
        // Results are numbered from 1 in the order of the selected rows.
        resultNames[resultName(n)] = n;
        selected.emplace_back(i, n);
    }
    for (const auto& [row, ownResult] : selected) {
        const std::string name = host.itemName(row);
        const auto replacedBy = resultNames.find(name);
        // Only an earlier result counts. With rows 1.jpg, 10.jpg and 2.jpg as results 1 to 3,
        // 1.jpg matches result 1, its own, and is read first. 2.jpg matches result 2, which is
        // below 3, so it is recorded under 2.
        if (replacedBy != resultNames.end() && replacedBy->second < ownResult)
            replacedByResult_[replacedBy->second] = {row, name};
    }
}

void ReadAhead::beforeResult(int n)
{
    const auto found = replacedByResult_.find(n);
    if (found != replacedByResult_.end())
        kept_[found->second.row] = readWholeFile(joinPath(listFolder_, found->second.name));
}

const std::vector<std::uint8_t>* ReadAhead::keptSource(int row) const
{
    const auto found = kept_.find(row);
    return found == kept_.end() ? nullptr : &found->second;
}

}  // namespace druvenke
