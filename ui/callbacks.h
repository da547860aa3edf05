// The program's callbacks and the operations they call on one another.
//
// Every callback the resource binds by name is declared in resources/molvex.h,
// which is generated from molvex.uir together with MOLVEX_CALLBACK_LIST, the
// list programCallbacks() binds; a callback the resource names but the
// program does not define fails the link. Where they live:
//   ui/shell.cpp                       window modes, the charge, table edits, Exit
//   ui/search_command.cpp              Go, and the search of a chosen spectrum
//   ui/msms_window.cpp              File > Open Spectra..., the Spectra window
//   ui/element_entry.cpp               periodic table, Element and Insert Element, Delete
//   ui/presets.cpp                     presets and the Common Isotopes panel
//   ui/results.cpp                     the Results panel's table, menus, Exit
//   ui/results_navigation.cpp          Results: Back, Mini, Recalculate
//   ui/ranking.cpp                     chemical rules, pattern scores, the pattern window
//   ui/element_table_commands.cpp      File > Save and File > Load
//   ui/reference_builder_commands.cpp  the reference-file builder
#pragma once

#include "files/msms_record.h"
#include "resources/molvex.h"
#include "ui/state.h"

#include <span>

// Operations the callbacks call directly, with the arguments the user
// interface would pass.
void updateMiniTable(Point cell);
void updateBigTable(Point cell);
void elementWin(CurrentElement record, int noDisplay);
void InsertToTable(CurrentElement record);
int GetClickedColumnLabel(int panel, int control, int x, int y);

/// The search of a spectrum chosen in the Spectra window (ui/search_command.cpp):
/// with the main panel's Mass and Ion already set to its precursor, Go's
/// search from the panel on screen, its candidates ranked by the
/// spectrum's evidence on a Results panel with Score, Probability and
/// Explained Peaks, best first; refused and told as Go is.
void runSpectrumSearch(molvex::Spectrum spectrum);

/// The table of every callback the resource names, by that name.
std::span<const CallbackBinding> programCallbacks();

/// Start-up: the engine, the main panel, the element list, the other panels,
/// the main panel shown. 0, or -1 when the engine or the main panel fails.
int StartMolvex(int argc, char** argv);
/// After the event loop: discards the panels, resets the program state.
void EndMolvex();
