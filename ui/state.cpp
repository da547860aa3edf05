#include "ui/state.h"

#include "resources/molvex.h"
#include "ui/msms_workspace.h"

ProgramState state;

void buildLL() {
    using namespace molvex;
    L = MakeEmpty(L);
    Pos = Header(L);
    int rows = 0;
    GetNumTableRows(state.panels.panelHandle, PANEL_TABLE, &rows);
    for (int row = 1; row <= rows; ++row) {
        char name[ELEMENT_NAME_CAPACITY] = "";
        int valence = 0, min = 0, max = 0;
        double mass = 0;
        GetTableCellVal(state.panels.panelHandle, PANEL_TABLE, MakePoint(1, row), name);
        GetTableCellVal(state.panels.panelHandle, PANEL_TABLE, MakePoint(2, row), &valence);
        GetTableCellVal(state.panels.panelHandle, PANEL_TABLE, MakePoint(3, row), &mass);
        GetTableCellVal(state.panels.panelHandle, PANEL_TABLE, MakePoint(4, row), &min);
        GetTableCellVal(state.panels.panelHandle, PANEL_TABLE, MakePoint(5, row), &max);
        if (row == 1) {
            InsertFirst(name, valence, mass, min, max, L);
        } else {
            Insert(name, valence, mass, min, max, L, Pos);
            Pos = Advance(Pos);
        }
    }
}

namespace {
void appendTo(int panel, int table, const char* name, int valence, double exactMass, int min,
              int max) {
    (void)InsertTableRows(panel, table, -1, 1); // one row of a table of elements
    int row = 0;
    GetNumTableRows(panel, table, &row);
    SetTableCellVal(panel, table, MakePoint(1, row), name);
    SetTableCellVal(panel, table, MakePoint(2, row), valence);
    SetTableCellVal(panel, table, MakePoint(3, row), exactMass);
    SetTableCellVal(panel, table, MakePoint(4, row), min);
    SetTableCellVal(panel, table, MakePoint(5, row), max);
}
} // namespace

void appendElementRow(const char* name, int valence, double exactMass, int min, int max) {
    appendTo(state.panels.panelHandle, PANEL_TABLE, name, valence, exactMass, min, max);
    appendTo(state.panels.mini_panel, MINI_PANEL_TABLE, name, valence, exactMass, min, max);
}

bool addElement(const char* name, int valence, double exactMass, int min, int max,
                ElementLinking linking) {
    using namespace molvex;
    if (Find(name, L) != nullptr)
        return false;
    int rowsBefore = 0;
    GetNumTableRows(state.panels.panelHandle, PANEL_TABLE, &rowsBefore);
    appendElementRow(name, valence, exactMass, min, max);
    if (linking == ElementLinking::headWhenTableEmpty && rowsBefore == 0) {
        InsertFirst(name, valence, exactMass, min, max, L);
        Pos = Header(L);
    } else {
        Insert(name, valence, exactMass, min, max, L, Pos);
        Pos = Advance(Pos);
    }
    return true;
}

std::vector<molvex::ElementRow> listedRows() {
    std::vector<molvex::ElementRow> rows;
    int tableRows = 0;
    GetNumTableRows(state.panels.panelHandle, PANEL_TABLE, &tableRows);
    molvex::ElementNode* node = molvex::Header(molvex::L);
    for (int i = 0; i < tableRows && node != nullptr; ++i, node = molvex::Advance(node))
        rows.push_back({node->name, node->valence, node->exactMass, node->min, node->max});
    return rows;
}

void placeOverMainPanel(int panel) {
    int top = 0, left = 0;
    GetPanelAttribute(state.panels.panelHandle, ATTR_TOP, &top);
    GetPanelAttribute(state.panels.panelHandle, ATTR_LEFT, &left);
    SetPanelPos(panel, top + 100, left + 150);
}

void discardAndQuit(int panel) {
    forgetSpectrumSearch(panel);
    DiscardPanel(panel);
    if (panel == state.panels.results_panel)
        state.panels.results_panel = 0;
    QuitUserInterface(0);
}

void resetProgramState() {
    const std::size_t budget = state.options.searchRowBudget;
    state = {};
    state.options.searchRowBudget = budget;
    molvex::L = molvex::MakeEmpty(molvex::L);
    molvex::Pos = molvex::Header(molvex::L);
    forgetSpectrumSearches();
}
