// Hooks for tests: the widgets behind panels and controls, menu items as
// actions a test can trigger like a user, alternative resources, and what the
// last failed LoadPanel reported. Not for the program itself.
#pragma once

#include "ui/toolkit/toolkit.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QWidget;

// The panel's client area (the parent of its controls), or nullptr.
QWidget* GetPanelWidget(int panel);
// The panel's window (client area plus menu bar), or nullptr.
QWidget* GetPanelWindow(int panel);
// The control's body widget (button, number field, table view...), or nullptr.
QWidget* GetCtrlWidget(int panel, int control);
// The label shown above a numeric, string, table or text box, or nullptr.
QLabel* GetCtrlLabelWidget(int panel, int control);
// The action of a menu item (or of a menu) of the panel's menu bar, or nullptr.
// action->trigger() runs the item as a user's choice would.
QAction* FindMenuItemAction(int panel, int menuItem);

// The widget of a progress dialog (its Cancel button can be clicked), or nullptr.
QWidget* GetProgressDialogWidget(int dialog);

// Makes name a resource for LoadPanel (replacing an earlier one of that name,
// also "molvex.uir" itself until it is registered again as "").
// An empty json removes the registration.
void RegisterResourceText(const char* name, std::string_view json);
// Why the last LoadPanel failed ("" after a successful one).
std::string LastLoadPanelError();

// Constants as the resource names them ("PANEL", "PANEL_MASS", "MENUBAR_FILE_SAVE").
std::string GetPanelConstant(int panel);
std::string GetCtrlConstant(int panel, int control);
std::string GetMenuItemConstant(int panel, int menuItem);
// Ids of the panel's controls, ascending.
std::vector<int> GetCtrlIds(int panel);
// Ids of the menus and items of the panel's menu bar, ascending.
std::vector<int> GetMenuItemIds(int panel);

// Every constant the resource gives for the panel: its own, its controls', and
// those of its menu bar, menus and items (items also by their short name,
// menu bar + "_" + item), each with its value.
std::vector<std::pair<std::string, int>> ResourceConstants(int panel);

// Whether QuitUserInterface was called since the last ResetQuitRequest, and its code.
bool QuitRequested(int* code = nullptr);
void ResetQuitRequest();
