// The Results panel's ways out: Back to the main panel, Mini to the mini
// panel, and Recalculate, which searches again (Go) with a new experimental
// mass. Go's search fills the Results panel through ui/results.h; the panel
// itself never calls the search, so the dependency runs one way only:
// here -> ui/search_command.cpp -> ui/results.h.
#include "ui/callbacks.h"

#include "resources/molvex.h"
#include "ui/msms_plot.h"
#include "ui/msms_workspace.h"
#include "ui/ranking.h"

namespace {
// What a spectrum search's Results panel leaves behind when it goes.
void leaveSpectrumSearch(int panel) {
    forgetSpectrumSearch(panel);
    hideSpectrumPlot();
}
} // namespace

int ResultsCallback(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT)
        return 0;
    switch (control) {
    case RESULTS_BACK:
        BackCallback(RES_MENU, RES_MENU_MENU1_ITEM2, nullptr, state.panels.results_panel);
        break;
    case RESULTS_MINI:
        GoMini(RES_MENU, RES_MENU_MENU1_ITEM1, nullptr, state.panels.results_panel);
        break;
    case RESULTS_RECAL: {
        double mass = 0;
        GetCtrlVal(panel, RESULTS_NEWMASS, &mass);
        SetCtrlVal(state.panels.mini_panel, MINI_PANEL_MASS, mass);
        Mini_Mode_Callback(state.panels.mini_panel, MINI_PANEL_MASS, EVENT_COMMIT, nullptr, 0, 0);
        leaveSpectrumSearch(state.panels.results_panel);
        DiscardPanel(state.panels.results_panel);
        state.panels.results_panel = 0;
        Go(state.panels.mini_panel, MINI_PANEL_GO, EVENT_COMMIT, nullptr, 0, 0);
        // A search that ends without a new Results panel (cancelled, or
        // refused with a message) must not leave the program without a
        // window: the mini panel, on whose behalf it ran, is shown.
        if (state.panels.results_panel == 0)
            DisplayPanel(state.panels.mini_panel);
        break;
    }
    default:
        break;
    }
    return 0;
}

int NewMass_Callback(int, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT)
        SetCtrlAttribute(state.panels.results_panel, RESULTS_RECAL, ATTR_DIMMED, 0);
    return 0;
}

void BackCallback(int, int, void*, int) {
    hideIsotopePattern();
    leaveSpectrumSearch(state.panels.results_panel);
    HidePanel(state.panels.results_panel);
    DeleteTableRows(state.panels.results_panel, RESULTS_TABLE, 1, -1);
    DisplayPanel(state.panels.panelHandle);
}

void GoMini(int, int, void*, int) {
    int top = 0, left = 0;
    GetPanelAttribute(state.panels.results_panel, ATTR_TOP, &top);
    GetPanelAttribute(state.panels.results_panel, ATTR_LEFT, &left);
    hideIsotopePattern();
    leaveSpectrumSearch(state.panels.results_panel);
    HidePanel(state.panels.results_panel);
    DeleteTableRows(state.panels.results_panel, RESULTS_TABLE, 1, -1);
    SetPanelPos(state.panels.mini_panel, top, left);
    DisplayPanel(state.panels.mini_panel);
}
