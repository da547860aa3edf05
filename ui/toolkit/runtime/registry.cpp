#include "ui/toolkit/runtime/registry.h"

namespace toolkit {

Registry& registry() {
    static Registry r;
    return r;
}

Panel* findPanel(int handle) {
    auto& panels = registry().panels;
    auto it = panels.find(handle);
    return it == panels.end() ? nullptr : it->second.get();
}

Control* findControl(int panel, int control, int* error) {
    Panel* p = findPanel(panel);
    if (!p) {
        *error = UIE_BAD_PANEL_HANDLE;
        return nullptr;
    }
    auto it = p->controls.find(control);
    if (it == p->controls.end() || !it->second.body) {
        *error = UIE_BAD_CONTROL_ID;
        return nullptr;
    }
    *error = 0;
    return &it->second;
}

MenuBar* findMenuBar(int handle) {
    auto& bars = registry().menuBars;
    auto it = bars.find(handle);
    return it == bars.end() ? nullptr : it->second.get();
}

int raiseCtrlEvent(int panel, int control, int event, int data1, int data2) {
    int error = 0;
    Control* c = findControl(panel, control, &error);
    if (!c || !c->callback)
        return 0;
    // The callback may discard the panel; nothing of c is used afterwards.
    return c->callback(panel, control, event, c->callbackData, data1, data2);
}

int raisePanelEvent(int panel, int event, int data1, int data2) {
    Panel* p = findPanel(panel);
    if (!p || !p->callback)
        return 0;
    return p->callback(panel, event, p->callbackData, data1, data2);
}

} // namespace toolkit
