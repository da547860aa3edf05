#include "ui/msms_workspace.h"

#include "resources/molvex.h"
#include "ui/toolkit/toolkit.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

std::map<int, SpectrumSearch>& searches() {
    static std::map<int, SpectrumSearch> byPanel;
    return byPanel;
}

} // namespace

void rememberSpectrumSearch(int panel, SpectrumSearch search) {
    searches()[panel] = std::move(search);
}

const SpectrumSearch* spectrumSearchOf(int panel) {
    const auto at = searches().find(panel);
    return at == searches().end() ? nullptr : &at->second;
}

// The Results table's count columns follow its four value columns, one per
// element row searched, in the rows' order: a row is found by its counts.
const molvex::RankedCandidate* candidateOfResultsRow(int panel, int row) {
    const SpectrumSearch* search = spectrumSearchOf(panel);
    if (search == nullptr || search->rows.empty())
        return nullptr;
    const molvex::ResultTable& table = search->table;
    const auto width = static_cast<std::size_t>(table.elementCount);
    std::vector<int> counts(width);
    if (GetTableRowValues(panel, RESULTS_TABLE, row, 5, counts.data(), width) < 0)
        return nullptr;
    for (const molvex::RankedCandidate& candidate : search->ranking.ranked)
        if (std::equal(counts.begin(), counts.end(),
                       table.counts.begin() + static_cast<std::ptrdiff_t>(candidate.row * width)))
            return &candidate;
    return nullptr;
}

void forgetSpectrumSearch(int panel) {
    searches().erase(panel);
}

void forgetSpectrumSearches() {
    searches().clear();
}
