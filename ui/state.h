// Process-wide state of the desktop program: panel handles, the current
// element, the element table helpers. Set once by the start-up, read by the
// callbacks; everything runs on the one user-interface thread.
#pragma once

#include <cstddef>

#include "core/search/search.h"
#include "ui/element_list.h"
#include "ui/toolkit/toolkit.h"

#include <vector>

extern int panelHandle;   // PANEL, the main window
extern int elementPanel;  // ELEMENT
extern int xelemPanel;    // INSRTELEM
extern int isotope;       // ISOTOPE
extern int mini_panel;    // MINI_PANEL
extern int ref_panel;     // REFBUILDER
extern int results_panel; // the current RESULTS panel, 0 before the first search
extern int pattern_panel; // the isotope-pattern window, 0 until first shown

extern Point currCell; // active cell of the element table last reported by an edit

// Results table sort state, for the life of the program.
extern int colnum;         // columns of the Results table when a search last added a row
extern int lastSortColumn; // 0: none yet
extern int sortAscending;  // 1 ascending, 0 descending

/// The element on its way into the element table.
struct CurrentElement {
    char name[20]; // at most 19 characters
    int valence;
    double exactMass; // u
    int min;
    int max;
};
extern CurrentElement e;
extern int chons;  // 1 while the CHONS preset runs
extern int pfas;   // 1 while a PFAS preset runs
extern int status; // result of the last file dialog
/// The most rows a search may hold (0: the search's default, a safe share of
/// the memory); a search that finds more says so and shows no results.
extern std::size_t searchRowBudget;
extern int chemicalRules; // 1 while "Chemical rules (Kind & Fiehn)" is checked: Go applies them
extern int formulaColumn; // 1 while "Formula column in Results" is checked: Go adds the column

/// Rebuilds the element list L from the rows of the main element table.
void buildLL();

/// Appends one row with the five values to the main and the mini element
/// table (the Isotope cell keeps the table's default). The list is left as
/// it is; addElement() is the way to add an element.
void appendElementRow(const char* name, int valence, double exactMass, int min, int max);

/// Where addElement() links a new element's node.
enum class ElementLinking {
    /// After Pos, even into an empty list (whose blank head then stays
    /// blank): element entry, the presets and the common isotopes.
    afterPos,
    /// File > Load: into the head node itself when the main element table
    /// was empty before (Pos then on the head), otherwise after Pos.
    headWhenTableEmpty,
};

/// Adds an element that is not in the list yet, as every entry path and
/// File > Load do: when no node of L has that name (Find: exact and
/// case-sensitive), appends the row to both element tables, links a node
/// with the five values into L as `linking` says and moves Pos onto it.
/// Returns false, adding nothing, when the name is already listed.
bool addElement(const char* name, int valence, double exactMass, int min, int max,
                ElementLinking linking = ElementLinking::afterPos);

/// The element list's entries as search and file rows, one per row of the
/// main element table (the list rebuilt by buildLL holds exactly those).
std::vector<molvex::ElementRow> listedRows();

/// Places a dialog over the main panel, at its top + 100 and left + 150, as
/// the Element, Insert Element and Common Isotopes panels open.
void placeOverMainPanel(int panel);

/// Ends the program from a Results panel: discards it and stops the loop.
void discardAndQuit(int panel);

/// Resets every global above to its start-up value (the list emptied).
void resetProgramState();
