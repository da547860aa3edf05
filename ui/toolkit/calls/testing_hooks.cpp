// The test hooks of toolkit_testing.h.
#include "ui/toolkit/runtime/registry.h"
#include "ui/toolkit/toolkit_testing.h"

#include <QAction>
#include <QLabel>
#include <QWidget>

using namespace toolkit;

// Null has two causes: no panel has this handle, or the widget has already been destroyed, since
// client is a QPointer and clears itself when its object dies.
QWidget* GetPanelWidget(int panel) {
    Panel* p = findPanel(panel);
    return p ? p->client.data() : nullptr;
}

QWidget* GetPanelWindow(int panel) {
    Panel* p = findPanel(panel);
    return p ? p->window.data() : nullptr;
}

// findControl puts the reason for a failure in error, but it is dropped here, so a caller cannot
// tell a bad panel from a bad control.
QWidget* GetCtrlWidget(int panel, int control) {
    int error = 0;
    Control* c = findControl(panel, control, &error);
    return c ? c->body.data() : nullptr;
}

QLabel* GetCtrlLabelWidget(int panel, int control) {
    int error = 0;
    Control* c = findControl(panel, control, &error);
    return c ? c->label.data() : nullptr;
}

// Goes from the panel to its menu bar by the stored handle, then looks up the id. Menus and their
// items share the entries map, so either kind of id works.
QAction* FindMenuItemAction(int panel, int menuItem) {
    Panel* p = findPanel(panel);
    MenuBar* b = p ? findMenuBar(p->menuBar) : nullptr;
    if (!b)
        return nullptr;
    auto it = b->entries.find(menuItem);
    return it == b->entries.end() ? nullptr : it->second.action.data();
}

// The bytes are copied into the QByteArray, so the view need not outlive the call. Empty json
// withdraws the text registered under that name.
void RegisterResourceText(const char* name, std::string_view json) {
    registerResourceText(QString::fromUtf8(name ? name : ""),
                         QByteArray(json.data(), static_cast<qsizetype>(json.size())));
}

std::string LastLoadPanelError() {
    return registry().lastLoadError.toStdString();
}

std::string GetPanelConstant(int panel) {
    Panel* p = findPanel(panel);
    return p ? p->constant.toStdString() : std::string();
}

std::string GetCtrlConstant(int panel, int control) {
    int error = 0;
    Control* c = findControl(panel, control, &error);
    return c ? c->constant.toStdString() : std::string();
}

std::string GetMenuItemConstant(int panel, int menuItem) {
    Panel* p = findPanel(panel);
    MenuBar* b = p ? findMenuBar(p->menuBar) : nullptr;
    if (!b)
        return {};
    auto it = b->entries.find(menuItem);
    return it == b->entries.end() ? std::string() : it->second.constant.toStdString();
}

// The controls sit in a std::map, so the ids come out in ascending order, not in the order of the
// resource.
std::vector<int> GetCtrlIds(int panel) {
    std::vector<int> ids;
    if (Panel* p = findPanel(panel))
        for (const auto& [id, c] : p->controls)
            ids.push_back(id);
    return ids;
}

std::vector<int> GetMenuItemIds(int panel) {
    std::vector<int> ids;
    Panel* p = findPanel(panel);
    if (MenuBar* b = p ? findMenuBar(p->menuBar) : nullptr)
        for (const auto& [id, e] : b->entries)
            ids.push_back(id);
    return ids;
}

// Lists the panel first, then its controls, its menu bar and the bar's entries. An entry with a
// short constant gives two pairs with the same id.
std::vector<std::pair<std::string, int>> ResourceConstants(int panel) {
    std::vector<std::pair<std::string, int>> out;
    Panel* p = findPanel(panel);
    if (!p)
        return out;
    out.emplace_back(p->constant.toStdString(), p->id);
    for (const auto& [id, c] : p->controls)
        out.emplace_back(c.constant.toStdString(), id);
    if (MenuBar* b = findMenuBar(p->menuBar)) {
        out.emplace_back(b->constant.toStdString(), b->id);
        for (const auto& [id, e] : b->entries) {
            out.emplace_back(e.constant.toStdString(), id);
            if (!e.shortConstant.isEmpty())
                out.emplace_back(e.shortConstant.toStdString(), id);
        }
    }
    return out;
}

// Reading does not clear the request; it stands until ResetQuitRequest. code may be null.
bool QuitRequested(int* code) {
    if (code)
        *code = registry().quitCode;
    return registry().quitRequested;
}

void ResetQuitRequest() {
    registry().quitRequested = false;
    registry().quitCode = 0;
}
