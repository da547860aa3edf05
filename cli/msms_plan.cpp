/*
 * Turns the spectrum files of a run into queries, one per spectrum and ion, that share one batch
 * per distinct ion. makeSpectrumPlan reads every file first, then checks each spectrum and picks
 * its ions, and builds the batches last, because their size depends on the counts and largest m/z
 * gathered over all queries. Input that fails a check on the way leaves as a thrown BadInput, so
 * no partial plan is returned. rankingQueryOf is called later, per query, to combine the plan's
 * shared settings with one spectrum's peaks.
 */
#include "cli/msms_plan.h"

#include <algorithm>
#include <cmath>

#include "cli/plan.h"

namespace molvex::cli {
namespace {

[[noreturn]] void fail(Failure failure) {
    throw BadInput{std::move(failure)};
}

// Names a spectrum in messages by its number and, when it has one, its quoted title, cut to 60
// bytes with "..." after it.
std::string spectrumItem(const Spectrum& spectrum) {
    return spectrum.title.empty() ? "spectrum " + std::to_string(spectrum.number)
                                  : "spectrum " + std::to_string(spectrum.number) + " \"" +
                                        spectrum.title.substr(0, 60) +
                                        (spectrum.title.size() > 60 ? "..." : "") + "\"";
}

/// Every spectrum of one file, in order.
void readSpectra(const SpectrumSource& source, std::vector<Spectrum>& spectra) {
    const std::unique_ptr<SpectrumReader> reader = openSpectrumReader(source.format, source.path);
    Spectrum spectrum;
    for (;;) {
        const SpectrumReader::Status status = reader->next(spectrum);
        if (status == SpectrumReader::Status::end)
            return;
        if (status == SpectrumReader::Status::failed)
            fail(reader->failure());
        spectra.push_back(std::move(spectrum));
        // The move leaves the old contents unspecified, so the next read starts from a fresh
        // spectrum and no field carries over.
        spectrum = Spectrum();
    }
}

} // namespace

std::vector<const Adduct*> spectrumIons(const Spectrum& spectrum, const std::string& file,
                                        const std::vector<const Adduct*>& given) {
    // The given ions replace the spectrum's own adduct and charge, and are the one case that can
    // return several ions.
    if (!given.empty())
        return given;
    if (!spectrum.adduct.empty()) {
        const Adduct* adduct = findAdductAsWritten(spectrum.adduct);
        if (adduct == nullptr)
            fail({"unknown adduct \"" + spectrum.adduct.substr(0, 60) + "\"", file, spectrum.line,
                  spectrumItem(spectrum)});
        return {adduct};
    }
    if (const Adduct* adduct = usualAdductOfCharge(spectrum.charge))
        return {adduct};
    fail({spectrum.charge == 0 ? "no adduct and no charge: give --adduct"
                               : "no adduct, and no usual ion of charge " +
                                     std::to_string(spectrum.charge) + ": give --adduct",
          file, spectrum.line, spectrumItem(spectrum)});
}

SpectrumPlan makeSpectrumPlan(const Options& options, const std::vector<ElementRow>& rows,
                              const SearchSettings& settings, unsigned threads) {
    SpectrumPlan plan;
    std::vector<std::size_t> fileOf; // the source of each spectrum
    for (std::size_t f = 0; f < options.spectrumFiles.size(); ++f) {
        readSpectra(options.spectrumFiles[f], plan.spectra);
        // Only the entries just added get the value f: with 3 spectra in file 0 and 2 in file 1,
        // fileOf becomes 0, 0, 0, 1, 1.
        fileOf.resize(plan.spectra.size(), f);
    }
    plan.columns = columnElements(rows);
    for (const ElementRow& row : rows)
        plan.names.push_back(row.name);
    // The second value is given in thousandths, so the default 2.0 is stored as 0.002.
    plan.fragments.tolerance = {options.msmsPpm.value_or(10.0),
                                options.msmsMda.value_or(2.0) / 1000.0};
    plan.useMs1 = !options.noMs1;
    plan.annotateFile = options.annotateFile;

    // Each spectrum's ions, checked, and the largest m/z searched as each.
    std::vector<double> largest;
    for (std::size_t s = 0; s < plan.spectra.size(); ++s) {
        const Spectrum& spectrum = plan.spectra[s];
        const std::string& file = options.spectrumFiles[fileOf[s]].path;
        SearchSettings one = settings;
        // The shared settings carry no spectrum's mass, so each precursor is validated in its own
        // copy.
        one.massMz = spectrum.precursorMz;
        if (const std::string why = validateSearch(rows, one); !why.empty())
            fail({why, file, spectrum.line, spectrumItem(spectrum)});
        for (const Adduct* adduct : spectrumIons(spectrum, file, options.adducts)) {
            const auto at = std::find(plan.adducts.begin(), plan.adducts.end(), adduct);
            // Taken before the push_back below, which invalidates `at`; for a new ion it equals
            // the old size, the index the ion is about to get.
            const std::size_t batch = static_cast<std::size_t>(at - plan.adducts.begin());
            if (at == plan.adducts.end()) {
                plan.adducts.push_back(adduct);
                largest.push_back(0.0);
            }
            largest[batch] = std::max(largest[batch], spectrum.precursorMz);
            plan.queries.push_back({s, adduct, batch});
        }
    }
    // A batch per ion, sized for the searches each thread runs.
    plan.batches.reserve(plan.adducts.size());
    for (std::size_t a = 0; a < plan.adducts.size(); ++a) {
        const std::size_t searches = static_cast<std::size_t>(
            std::count_if(plan.queries.begin(), plan.queries.end(),
                          [&](const SpectrumQuery& q) { return q.batch == a; }));
        SearchSettings top = settings;
        top.massMz = largest[a];
        // Searches per thread, rounded up: 100 searches on 16 threads give (100 + 15) / 16 = 7.
        // `threads` must not be 0. The largest m/z of the ion stands for all its spectra, since
        // they share this batch.
        plan.batches.emplace_back(rows, adductNeutralSettings(top, *plan.adducts[a]),
                                  std::max<std::size_t>(1, (searches + threads - 1) / threads));
    }
    return plan;
}

RankingQuery rankingQueryOf(const SpectrumPlan& plan, const SpectrumQuery& query,
                            const Tolerance& window) {
    const Spectrum& spectrum = plan.spectra[query.spectrum];
    RankingQuery ranking;
    ranking.columns = plan.columns;
    ranking.names = plan.names;
    ranking.adduct = query.adduct;
    ranking.precursorMz = spectrum.precursorMz;
    ranking.window = window;
    ranking.peaks = spectrum.peaks;
    ranking.fragments = plan.fragments;
    // Otherwise the envelope keeps its default; the thread count is likewise left for the caller
    // to set.
    if (plan.useMs1)
        ranking.envelope = spectrum.ms1Envelope;
    return ranking;
}

} // namespace molvex::cli
