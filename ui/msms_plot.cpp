// The spectrum plot window: the chosen spectrum as sticks in per cent of
// its largest peak, the peaks the picked candidate explains labelled with
// their ion formulas (blue; the precursor orange), the others grey; beside
// it, when the spectrum has an MS1 envelope, the candidate ion's
// theoretical isotope pattern above the measured envelope mirrored below
// (as the isotope-pattern window draws a row's pattern). "Export
// Annotation..." writes what the window shows as CSV.
#include "ui/msms_plot.h"

#include "core/chemistry/formula.h"
#include "core/chemistry/isotope_pattern.h"
#include "core/ranking/candidate_ranking.h"
#include "files/csv.h"
#include "files/file_io.h"
#include "files/numeric_text.h"
#include "resources/molvex.h"
#include "ui/messages.h"
#include "ui/msms_workspace.h"
#include "ui/ranking.h"
#include "ui/toolkit/toolkit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int GRAPH_HEIGHT = 430;
constexpr int SPECTRUM_WIDTH = 680;
constexpr int ENVELOPE_WIDTH = 330;
/// Room above the largest peak for its label and the labels raised over others.
constexpr double LABEL_HEADROOM = 130.0;

// One peak as the window shows it.
struct ShownPeak {
    double mz = 0.0;
    double intensity = 0.0;
    double relative = 0.0; ///< per cent of the spectrum's largest peak
    molvex::PeakAnswer answer;
};

// What the window shows, which Export Annotation writes.
struct ShownAnnotation {
    std::string spectrum;
    std::string formula; ///< the candidate molecule
    std::string ion;     ///< the ion it stands for
    std::vector<ShownPeak> peaks;
};

struct PlotWindow {
    int panel = 0; ///< 0 until first shown
    int spectrumGraph = 0;
    int envelopeGraph = 0;
    int resultsPanel = 0;
    int row = 0;
    ShownAnnotation shown;
};
PlotWindow plot;

/// Pixels between the Results panel's bottom edge and the plot window.
constexpr int PLOT_GAP = 40;

void makePlotPanel(int resultsPanel) {
    if (plot.panel > 0)
        return;
    plot.panel = LoadPanel(0, "molvex.uir", SPECTRUMPLOT);
    if (plot.panel < 0) {
        plot.panel = 0;
        return;
    }
    // Below the Results panel, so that its rows stay in sight while the
    // user picks them (the room of a title bar left between the two).
    int top = 0, left = 0, height = 0;
    GetPanelAttribute(resultsPanel, ATTR_TOP, &top);
    GetPanelAttribute(resultsPanel, ATTR_LEFT, &left);
    GetPanelAttribute(resultsPanel, ATTR_HEIGHT, &height);
    SetPanelPos(plot.panel, top + height + PLOT_GAP, left);
    // Shown beside the Results, whose table keeps the keyboard: the arrow
    // keys there pick the row the plot follows.
    SetPanelAttribute(plot.panel, ATTR_ACTIVATE_WHEN_SHOWN, 0);
    plot.spectrumGraph = NewCtrl(plot.panel, CTRL_GRAPH, "", 0, 0);
    SetCtrlAttribute(plot.panel, plot.spectrumGraph, ATTR_WIDTH, SPECTRUM_WIDTH);
    SetCtrlAttribute(plot.panel, plot.spectrumGraph, ATTR_HEIGHT, GRAPH_HEIGHT);
    plot.envelopeGraph = NewCtrl(plot.panel, CTRL_GRAPH, "", 0, SPECTRUM_WIDTH);
    SetCtrlAttribute(plot.panel, plot.envelopeGraph, ATTR_WIDTH, ENVELOPE_WIDTH);
    SetCtrlAttribute(plot.panel, plot.envelopeGraph, ATTR_HEIGHT, GRAPH_HEIGHT);
}

std::string fixed(double value, int decimals) {
    std::string text;
    molvex::appendFixed(text, value, decimals);
    return text;
}

ShownAnnotation annotationOf(const SpectrumSearch& search,
                             const molvex::RankedCandidate& candidate) {
    const molvex::RankingResult& ranking = search.ranking;
    const molvex::ResultTable& table = search.table;
    const auto width = static_cast<std::size_t>(table.elementCount);
    ShownAnnotation out;
    out.spectrum = search.spectrum.name();
    std::vector<std::string> names;
    for (const molvex::ElementRow& row : search.rows)
        names.push_back(row.name);
    const std::span<const std::int32_t> molecule(table.counts.data() + candidate.row * width,
                                                 width);
    // Without an adduct the rows are the ions themselves.
    out.formula = molvex::formulaText(molvex::makeFormulaLayout(names), molecule,
                                      search.adduct != nullptr ? 0 : ranking.ion.charge);
    std::vector<std::int32_t> ion;
    molvex::candidateIonCounts(ranking, table, candidate.row, ion);
    out.ion = molvex::formulaText(ranking.annotation.layout, ion, ranking.annotation.charge);
    const std::vector<molvex::PeakAnswer> answers =
        molvex::explainPeaks(ranking, table, candidate.row, search.spectrum.peaks.size());
    double largest = 0.0;
    for (const molvex::SpectrumPeak& peak : search.spectrum.peaks)
        largest = std::max(largest, peak.intensity);
    for (std::size_t i = 0; i < search.spectrum.peaks.size(); ++i) {
        const molvex::SpectrumPeak& peak = search.spectrum.peaks[i];
        out.peaks.push_back({peak.mz, peak.intensity,
                             largest > 0.0 ? 100.0 * peak.intensity / largest : 0.0, answers[i]});
    }
    return out;
}

void plotSticks(int graph, const std::vector<double>& x, const std::vector<double>& y, int colour,
                const char* legend) {
    if (!x.empty())
        (void)PlotXY(plot.panel, graph, x.data(), y.data(), x.size(), VAL_STICKS, colour,
                     legend); // removed with the others (-1)
}

// The spectrum: unexplained peaks grey, explained ones blue with their ion
// formula, the precursor orange; where the spectrum lacks the precursor
// peak, a short orange mark at its m/z.
void drawSpectrum(const SpectrumSearch& search) {
    const int graph = plot.spectrumGraph;
    DeleteGraphPlot(plot.panel, graph, -1);
    DeleteGraphLabel(plot.panel, graph, -1);
    std::vector<double> greyX, greyY, blueX, blueY, precursorX, precursorY;
    double low = search.spectrum.precursorMz, high = search.spectrum.precursorMz;
    for (const ShownPeak& peak : plot.shown.peaks) {
        low = std::min(low, peak.mz);
        high = std::max(high, peak.mz);
        if (peak.answer.formula.empty()) {
            greyX.push_back(peak.mz);
            greyY.push_back(peak.relative);
        } else if (peak.answer.precursor) {
            precursorX.push_back(peak.mz);
            precursorY.push_back(peak.relative);
        } else {
            blueX.push_back(peak.mz);
            blueY.push_back(peak.relative);
        }
    }
    plotSticks(graph, greyX, greyY, VAL_GRAY, "Unexplained");
    plotSticks(graph, blueX, blueY, VAL_BLUE, "Explained");
    plotSticks(graph, precursorX, precursorY, VAL_ORANGE, "Precursor");
    if (precursorX.empty() && search.spectrum.precursorMz > 0.0) {
        const double x[] = {search.spectrum.precursorMz, search.spectrum.precursorMz};
        const double y[] = {0.0, 4.0};
        (void)PlotXY(plot.panel, graph, x, y, 2, VAL_THIN_LINE, VAL_ORANGE,
                     "Precursor m/z"); // removed with the others (-1)
    }
    for (const ShownPeak& peak : plot.shown.peaks)
        if (!peak.answer.formula.empty())
            AddGraphLabel(plot.panel, graph, peak.mz, peak.relative, peak.answer.formula.c_str(),
                          peak.answer.precursor ? VAL_ORANGE : VAL_BLUE);
    if (!(low < high)) {
        low -= 1.0;
        high += 1.0;
    }
    const double margin = std::max(1.0, 0.04 * (high - low));
    SetGraphAxes(plot.panel, graph, "m/z", std::max(0.0, low - margin), high + margin,
                 "Relative intensity (%)", 0.0, LABEL_HEADROOM);
}

// The candidate ion's theoretical pattern (resolved at the fragment
// window) above, the measured MS1 envelope mirrored below.
void drawEnvelope(const SpectrumSearch& search, const molvex::RankedCandidate& candidate) {
    const int graph = plot.envelopeGraph;
    DeleteGraphPlot(plot.panel, graph, -1);
    const molvex::RankingResult& ranking = search.ranking;
    std::vector<std::int32_t> ion;
    molvex::candidateIonCounts(ranking, search.table, candidate.row, ion);
    molvex::PatternOptions options;
    options.mergePpm = ranking.annotation.options.tolerance.ppm;
    options.mergeMda = ranking.annotation.options.tolerance.u * 1000.0;
    const std::vector<molvex::IsotopePeak> theoretical = molvex::isotopePattern(
        molvex::prepareIsotopeModel(ranking.ion.columns), ion, ranking.ion.charge, options);
    std::vector<molvex::IsotopePeak> measured;
    for (const molvex::SpectrumPeak& peak : search.spectrum.ms1Envelope)
        measured.push_back({peak.mz, peak.intensity});
    double low = 1e300, high = -1e300;
    plotPercentSticks(plot.panel, graph, theoretical, 1.0, VAL_BLUE, "Theoretical", low, high);
    plotPercentSticks(plot.panel, graph, measured, -1.0, VAL_RED, "Measured (MS1)", low, high);
    if (!(low <= high))
        low = high = search.spectrum.precursorMz;
    const double margin = 0.5 / std::max(1, std::abs(ranking.ion.charge));
    SetGraphAxes(plot.panel, graph, "m/z", low - margin, high + margin, "Relative intensity (%)",
                 -110.0, 110.0);
}

void appendShortest(std::string& out, double value) {
    char digits[64];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// One line a peak, the spectrum, formula and ion repeated on each.
std::string annotationCsv(const ShownAnnotation& shown) {
    std::string out = "Spectrum,Formula,Ion,m/z,Intensity,Relative Intensity (%),Ion Formula,Error "
                      "(ppm)\n";
    std::string lead;
    molvex::appendCsvField(lead, shown.spectrum);
    lead += ',';
    molvex::appendCsvField(lead, shown.formula);
    lead += ',';
    molvex::appendCsvField(lead, shown.ion);
    for (const ShownPeak& peak : shown.peaks) {
        out += lead;
        out += ',';
        molvex::appendFixed(out, peak.mz, 6);
        out += ',';
        appendShortest(out, peak.intensity);
        out += ',';
        molvex::appendFixed(out, peak.relative, 2);
        out += ',';
        if (!peak.answer.formula.empty()) {
            molvex::appendCsvField(out, peak.answer.formula);
            out += ',';
            molvex::appendFixed(out, peak.answer.errorPpm, 3);
        } else {
            out += ',';
        }
        out += '\n';
    }
    return out;
}

void exportAnnotation() {
    const std::optional<std::string> path =
        pathToSave("Export Annotation", "*.csv", "The annotation was not exported");
    if (!path)
        return;
    std::optional<molvex::Failure> failure;
    try {
        failure = molvex::writeFileAtomically(*path, annotationCsv(plot.shown));
    } catch (const std::bad_alloc&) {
        failure =
            molvex::Failure{"there is not enough memory for the text of the annotation", "", 0, ""};
    }
    if (failure)
        reportNotDone("The annotation could not be exported", *failure);
}

} // namespace

int SpectrumPlotPanel(int panel, int event, void*, int, int) {
    if (event == EVENT_CLOSE)
        HidePanel(panel);
    return 0;
}

int SpectrumPlotCommand(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT)
        return 0;
    if (control == SPECTRUMPLOT_EXPORT)
        exportAnnotation();
    else if (control == SPECTRUMPLOT_CLOSE)
        HidePanel(panel);
    return 0;
}

void showSpectrumPlot(int panel, int row) {
    const SpectrumSearch* search = spectrumSearchOf(panel);
    if (search == nullptr)
        return;
    const molvex::RankedCandidate* candidate = candidateOfResultsRow(panel, row);
    if (candidate == nullptr)
        return;
    makePlotPanel(panel);
    if (plot.panel == 0)
        return;
    plot.resultsPanel = panel;
    plot.row = row;
    plot.shown = annotationOf(*search, *candidate);
    drawSpectrum(*search);
    const bool envelope = !search->spectrum.ms1Envelope.empty();
    SetCtrlAttribute(plot.panel, plot.envelopeGraph, ATTR_VISIBLE, envelope ? 1 : 0);
    SetPanelAttribute(plot.panel, ATTR_WIDTH,
                      envelope ? SPECTRUM_WIDTH + ENVELOPE_WIDTH : SPECTRUM_WIDTH);
    if (envelope)
        drawEnvelope(*search, *candidate);
    std::string title = "Spectrum " + plot.shown.spectrum + ": " + plot.shown.formula;
    if (search->adduct != nullptr)
        title += std::string(" as ") + search->adduct->name;
    title += ", Score " + fixed(candidate->score, 2);
    if (envelope && search->ranking.patternScored)
        title += ", Pattern Score " + fixed(candidate->patternScore, 1);
    SetPanelAttribute(plot.panel, ATTR_TITLE, title.c_str());
    // Shown when hidden; an open window is relabelled where it stands,
    // leaving the keyboard with the Results table the user moves in.
    int visible = 0;
    GetPanelAttribute(plot.panel, ATTR_VISIBLE, &visible);
    if (!visible)
        DisplayPanel(plot.panel);
}

void hideSpectrumPlot() {
    if (plot.panel > 0)
        HidePanel(plot.panel);
}

void endSpectrumPlot() {
    if (plot.panel > 0)
        DiscardPanel(plot.panel);
    plot = {};
}

SpectrumPlotControls spectrumPlotControls() {
    return {plot.panel, plot.spectrumGraph, plot.envelopeGraph};
}
