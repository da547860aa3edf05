// Building a panel's window, menu bar and controls from the resource, and
// registering them.
#pragma once

#include "ui/toolkit/resource/resource.h"
#include "ui/toolkit/runtime/registry.h"

namespace toolkit {

// Loads panel `panelId` of the resource `file` (checked, its callbacks all
// bound) as a child of `parent` (0: a top-level window); its handle, or a
// negative UIE_... code with the reason in the registry's lastLoadError.
int loadPanel(int parent, const char* file, int panelId);

// The panel's window, menu bar, client area and controls, registered; its handle.
int buildPanel(Panel* parentPanel, const PanelDef& definition, const MenuBarDef* barDef);

// Builds one control of the definition on the panel and registers it.
void buildControl(Panel& panel, const ControlDef& def);

// Puts a control's label just above its body, left-aligned with it.
void placeLabel(Control& control);

// A panel opens with the focus in the first control of its tab order that
// takes the focus now (shown, operable).
void focusFirstControl(Panel& p);

// The height of the panel's menu bar (0: none).
int menuBarHeight(const Panel& p);

} // namespace toolkit
