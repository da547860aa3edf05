// The Results panel beyond the callbacks the resource binds.
#pragma once

#include <vector>

#include "core/search/search.h"

/// Makes a newly loaded Results panel's table pick whole rows and gives it
/// its right-click menu ("Copy", Ctrl+C too, "Save as CSV..." and "Sort by
/// This Column"), which the menu key opens too.
void setUpResultsTable(int panel);

/// Appends the "Formula" column after the count columns of the element
/// rows searched: each row's composition in Hill order, as an ion
/// ("[C6H13O6]+") when the charge is not 0. Its text is made from the row's
/// counts whenever it is shown, copied, saved or sorted.
void addFormulaColumn(int panel, const std::vector<molvex::ElementRow>& rows, int charge);

/// Fills the Results table (its count columns and the Formula column already
/// added) with the rows of a search, newest first, in one go per column.
void fillResultsTable(int panel, const molvex::ResultTable& table);
