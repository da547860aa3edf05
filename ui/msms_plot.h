// The spectrum plot of a spectrum search: the chosen spectrum as sticks,
// the peaks the picked Results row explains labelled with their ion
// formulas and the others grey, the MS1 envelope beside the candidate's
// theoretical pattern; "Export Annotation..." saves what it shows.
#pragma once

/// Shows the plot window of Results panel `panel` (a spectrum search, see
/// ui/msms_workspace.h) labelled for its 1-based row `row`, or relabels
/// it when it is open. Nothing happens for a panel without a spectrum search.
void showSpectrumPlot(int panel, int row);

/// Hides the plot window (its Results panel left or was discarded).
void hideSpectrumPlot();

/// At the end of the program: the plot window discarded.
void endSpectrumPlot();

/// The plot window's panel and its two graphs (the spectrum, the MS1
/// envelope beside the theoretical pattern); 0 until first shown.
struct SpectrumPlotControls {
    int panel = 0;
    int spectrumGraph = 0;
    int envelopeGraph = 0;
};
SpectrumPlotControls spectrumPlotControls();
