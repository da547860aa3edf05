// Start-up, the two input windows kept in step, window switching, ending.
#include "ui/callbacks.h"

#include "core/chemistry/adduct.h"
#include "ui/msms_plot.h"
#include "ui/msms_window.h"
#include "ui/ranking.h"
#include "ui/search_all_msms.h"

#include "molvex_version.h"
#include "resources/molvex.h"

#include <string>

namespace {
constexpr const char* kResource = "molvex.uir";

// Copies a double or an integer control of the same id from one input panel
// to the other.
void copyControl(int from, int to, int control) {
    switch (control) {
    case PANEL_MASS:
    case PANEL_ERROR:
    case PANEL_MAXDBE: {
        double value = 0;
        GetCtrlVal(from, control, &value);
        SetCtrlVal(to, control, value);
        break;
    }
    case PANEL_ALL:
    case PANEL_RADICALS:
    case PANEL_ISOTOPE: {
        int value = 0;
        GetCtrlVal(from, control, &value);
        SetCtrlVal(to, control, value);
        break;
    }
    default:
        break;
    }
}

// Copies one cell, as an integer, between the element tables; a cell the
// other table lacks is left alone.
void copyCell(int fromPanel, int fromTable, int toPanel, int toTable, Point cell) {
    int rows = 0, columns = 0;
    GetNumTableRows(toPanel, toTable, &rows);
    GetNumTableColumns(toPanel, toTable, &columns);
    if (cell.y < 1 || cell.y > rows || cell.x < 1 || cell.x > columns)
        return;
    int value = 0;
    GetTableCellVal(fromPanel, fromTable, cell, &value);
    SetTableCellVal(toPanel, toTable, cell, value);
}

int tableEdit(int panel, int table, int event, void (*update)(Point)) {
    if (event == EVENT_KEYPRESS) {
        GetActiveTableCell(panel, table, &state.entry.currCell);
    } else if (event == EVENT_VAL_CHANGED) {
        GetActiveTableCell(panel, table, &state.entry.currCell);
        update(state.entry.currCell);
    }
    return 0;
}

void moveTo(int fromPanel, int toPanel) {
    int top = 0, left = 0;
    GetPanelAttribute(fromPanel, ATTR_TOP, &top);
    GetPanelAttribute(fromPanel, ATTR_LEFT, &left);
    SetPanelPos(toPanel, top, left);
    HidePanel(fromPanel);
    DisplayPanel(toPanel);
}

// The "Ion" choices after "charge as given": every adduct the search knows.
void offerIons(int panel, int control) {
    for (const molvex::Adduct& adduct : molvex::adducts())
        InsertListItem(panel, control, -1, adduct.name);
}

// The second information line of the main panel ends with the version, the
// one that --version prints.
void showVersion() {
    std::string line;
    GetCtrlVal(state.panels.panelHandle, PANEL_TEXTMSG_2, &line);
    SetCtrlVal(state.panels.panelHandle, PANEL_TEXTMSG_2, line + ", version " + molvex::VERSION);
}
} // namespace

int StartMolvex(int argc, char** argv) {
    if (InitUserInterface(argc, argv) < 0)
        return -1;
    SetCallbackTable(programCallbacks());
    resetProgramState();
    state.panels.panelHandle = LoadPanel(0, kResource, PANEL);
    if (state.panels.panelHandle < 0)
        return -1;
    showVersion();
    molvex::L = molvex::MakeEmpty(molvex::L);
    molvex::Pos = molvex::Header(molvex::L);
    state.panels.elementPanel = LoadPanel(0, kResource, ELEMENT);
    state.panels.xelemPanel = LoadPanel(0, kResource, INSRTELEM);
    state.panels.isotope = LoadPanel(0, kResource, ISOTOPE);
    state.panels.mini_panel = LoadPanel(0, kResource, MINI_PANEL);
    state.panels.ref_panel = LoadPanelEx(0, kResource, REFBUILDER, nullptr);
    if (state.panels.elementPanel < 0 || state.panels.xelemPanel < 0 || state.panels.isotope < 0 ||
        state.panels.mini_panel < 0 || state.panels.ref_panel < 0)
        return -1;
    offerIons(state.panels.panelHandle, PANEL_ION);
    offerIons(state.panels.mini_panel, MINI_PANEL_ION);
    DisplayPanel(state.panels.panelHandle);
    return 0;
}

void EndMolvex() {
    endRanking();
    endSearchAllSpectra();
    endSpectrumPlot();
    endSpectraWindow();
    for (int panel : {state.panels.panelHandle, state.panels.elementPanel, state.panels.mini_panel,
                      state.panels.xelemPanel, state.panels.isotope, state.panels.ref_panel,
                      state.panels.results_panel})
        if (panel > 0)
            DiscardPanel(panel);
    resetProgramState();
}

int Mode_Callback(int /*panel*/, int control, int event, void*, int, int) {
    if (event == EVENT_COMMIT)
        copyControl(state.panels.panelHandle, state.panels.mini_panel, control);
    return 0;
}

int Mini_Mode_Callback(int /*panel*/, int control, int event, void*, int, int) {
    if (event == EVENT_COMMIT)
        copyControl(state.panels.mini_panel, state.panels.panelHandle, control);
    return 0;
}

int Charge_callback(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT)
        return 0;
    int charge = 0;
    GetCtrlVal(panel, control, &charge);
    SetCtrlVal(state.panels.panelHandle, PANEL_CHARGE, charge);
    SetCtrlVal(state.panels.mini_panel, MINI_PANEL_CHARGE, charge);
    return 0;
}

int Ion_Callback(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT)
        return 0;
    int ion = 0;
    GetCtrlVal(panel, control, &ion);
    SetCtrlVal(state.panels.panelHandle, PANEL_ION, ion);
    SetCtrlVal(state.panels.mini_panel, MINI_PANEL_ION, ion);
    // An ion carries its own charge: the Charge field is not used (and
    // keeps its value for "charge as given").
    SetCtrlAttribute(state.panels.panelHandle, PANEL_CHARGE, ATTR_DIMMED, ion != 0 ? 1 : 0);
    SetCtrlAttribute(state.panels.mini_panel, MINI_PANEL_CHARGE, ATTR_DIMMED, ion != 0 ? 1 : 0);
    return 0;
}

int TableEditBig(int panel, int control, int event, void*, int, int) {
    return tableEdit(panel, control, event, updateMiniTable);
}

int TableEditMini(int panel, int control, int event, void*, int, int) {
    return tableEdit(panel, control, event, updateBigTable);
}

void updateMiniTable(Point cell) {
    copyCell(state.panels.panelHandle, PANEL_TABLE, state.panels.mini_panel, MINI_PANEL_TABLE,
             cell);
}

void updateBigTable(Point cell) {
    copyCell(state.panels.mini_panel, MINI_PANEL_TABLE, state.panels.panelHandle, PANEL_TABLE,
             cell);
}

void SwitchToMini(int, int, void*, int) {
    moveTo(state.panels.panelHandle, state.panels.mini_panel);
}

void SwitchToNorm(int, int, void*, int) {
    moveTo(state.panels.mini_panel, state.panels.panelHandle);
}

int Exit_callback(int /*panel*/, int event, void*, int, int) {
    if (event == EVENT_CLOSE)
        QuitUserInterface(0);
    return 0;
}

void CloseProg(int /*menuBar*/, int /*menuItem*/, void*, int panel) {
    discardAndQuit(panel);
}
