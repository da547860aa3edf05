// Every callback the resource binds by name, in the three forms of the
// toolkit, plus the operations the callbacks call directly.
#pragma once

#include "ui/state.h"

#include <span>

#define MOLVEX_CTRL_CALLBACK(name) \
    int name(int panel, int control, int event, void* callbackData, int eventData1, int eventData2)
#define MOLVEX_PANEL_CALLBACK(name) \
    int name(int panel, int event, void* callbackData, int eventData1, int eventData2)
#define MOLVEX_MENU_CALLBACK(name) void name(int menuBar, int menuItem, void* callbackData, int panel)

// Shell and window modes (ui/shell.cpp)
MOLVEX_CTRL_CALLBACK(Mode_Callback);
MOLVEX_CTRL_CALLBACK(Mini_Mode_Callback);
MOLVEX_CTRL_CALLBACK(Charge_callback);
MOLVEX_CTRL_CALLBACK(TableEditBig);
MOLVEX_CTRL_CALLBACK(TableEditMini);
void updateMiniTable(Point cell);
void updateBigTable(Point cell);
MOLVEX_MENU_CALLBACK(SwitchToMini);
MOLVEX_MENU_CALLBACK(SwitchToNorm);
MOLVEX_PANEL_CALLBACK(Exit_callback);
MOLVEX_MENU_CALLBACK(CloseProg);

// The search (ui/search_command.cpp)
MOLVEX_CTRL_CALLBACK(Go);

// Periodic table and element entry (ui/element_entry.cpp)
MOLVEX_CTRL_CALLBACK(DATA);
void elementWin(CurrentElement record, int noDisplay);
MOLVEX_CTRL_CALLBACK(ElemControl);
MOLVEX_PANEL_CALLBACK(EXIT_ELEM);
MOLVEX_CTRL_CALLBACK(InsertElem);
MOLVEX_CTRL_CALLBACK(DeleteElement);

// Presets and common isotopes (ui/presets.cpp)
MOLVEX_CTRL_CALLBACK(CHONS_Callback);
MOLVEX_CTRL_CALLBACK(PFAS_Callback);
MOLVEX_CTRL_CALLBACK(PFASExtended_Callback);
MOLVEX_CTRL_CALLBACK(CommonIso);
MOLVEX_CTRL_CALLBACK(AddIsot);
void InsertToTable(CurrentElement record);
MOLVEX_CTRL_CALLBACK(Done);

// Results panel (ui/results.cpp)
MOLVEX_CTRL_CALLBACK(ResultsTable);
int GetClickedColumnLabel(int panel, int control, int x, int y);
MOLVEX_CTRL_CALLBACK(ResultsCallback);
MOLVEX_CTRL_CALLBACK(NewMass_Callback);
MOLVEX_MENU_CALLBACK(BackCallback);
MOLVEX_MENU_CALLBACK(GoMini);
MOLVEX_CTRL_CALLBACK(CloseCallback);
MOLVEX_PANEL_CALLBACK(Results_Callback);

// Element-table file (files/element_table_commands.cpp)
MOLVEX_MENU_CALLBACK(SAVE);
MOLVEX_MENU_CALLBACK(LOAD);

// Reference-file builder (files/reference_builder_commands.cpp)
MOLVEX_MENU_CALLBACK(SwitchToRefBuild);
MOLVEX_CTRL_CALLBACK(AddRef_callback);
MOLVEX_CTRL_CALLBACK(ClearList_callback);
MOLVEX_CTRL_CALLBACK(ExitRef_callback);
MOLVEX_CTRL_CALLBACK(Neutral_callback);

/// The table of every callback above, by the name the resource uses.
std::span<const CallbackBinding> programCallbacks();

/// Start-up: the engine, the main panel, the element list, the other panels,
/// the main panel shown. 0, or -1 when the engine or the main panel fails.
int StartMolvex(int argc, char** argv);
/// After the event loop: discards the panels, resets the program state.
void EndMolvex();
