// The registry of what is loaded: panels, their controls and menu bars by
// handle, the callbacks bound by name, the event loops running; and how a
// user action reaches the program's callback. Inside the toolkit only.
#pragma once

#include "ui/toolkit/resource/resource.h"
#include "ui/toolkit/toolkit.h"
#include "ui/toolkit/widgets/panel_window.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QEventLoop;
class QLabel;
class QMenuBar;

namespace toolkit {

class GraphView;
class NumericBox;
class TableControl;
class TextBox;

struct Control {
    int id = 0;
    QString constant;
    Kind kind = Kind::Command;
    int dataType = VAL_DOUBLE;
    QString labelText; // raw
    QString callbackName;
    CtrlCallbackPtr callback = nullptr;
    void* callbackData = nullptr;
    bool indicator = false;
    QPoint bodyOffset;      // body's position minus the control's nominal top-left (boxes)
    QPointer<QWidget> body; // the control's widget
    QPointer<QLabel> label; // label above the body (numerics, strings, tables, text boxes)
    // Typed views of body (only the one of the control's kind is set)
    QPointer<NumericBox> numeric;
    QPointer<TableControl> table;
    QPointer<TextBox> textBox;
    QPointer<GraphView> graph;
    QPointer<QComboBox> ring;
    // On a panel the user enlarges: how the body follows, from where it stood
    // at the panel's own size.
    Anchor anchor = Anchor::TopLeft;
    QRect homeGeometry;
};

struct Panel {
    int handle = 0;
    int id = 0;
    int parent = 0;
    QString constant;
    QString titleText;
    QString callbackName;
    PanelCallbackPtr callback = nullptr;
    void* callbackData = nullptr;
    QPointer<PanelWindow> window;
    QPointer<QWidget> client;
    int menuBar = 0; // handle
    std::map<int, Control> controls;
    std::vector<int> tabOrder; // control ids; the first takes the focus when the panel opens
    int enterButton = 0;       // as PanelDef
    int escapeButton = 0;
    QSize homeSize; // client area as the resource gives it
};

struct MenuEntry {
    int id = 0;
    QString constant;
    QString shortConstant;    // items: menu bar + "_" + item
    QPointer<QAction> action; // items (and the menus' own actions)
    QString rawText;          // as the resource gives it, "__" marking the mnemonic
    bool isMenu = false;
    QString callbackName;
    MenuCallbackPtr callback = nullptr;
    void* callbackData = nullptr;
};

struct MenuBar {
    int handle = 0;
    int id = 0;
    int panel = 0;
    QString constant;
    QPointer<QMenuBar> bar;
    std::map<int, MenuEntry> entries;
};

Panel* findPanel(int handle);
Control* findControl(int panel, int control, int* error);
MenuBar* findMenuBar(int handle);

// Runs body(control) on the panel's control and returns what it returns, or
// why there is no such control (UIE_BAD_PANEL_HANDLE, UIE_BAD_CONTROL_ID).
template <typename Body> int onControl(int panel, int control, Body&& body) {
    int error = 0;
    Control* c = findControl(panel, control, &error);
    return c ? body(*c) : error;
}

// Calls the control's callback, if any, for a user action; returns its result (0 without one).
int raiseCtrlEvent(int panel, int control, int event, int data1, int data2);
int raisePanelEvent(int panel, int event, int data1, int data2);

struct Registry {
    std::map<int, std::unique_ptr<Panel>> panels;
    std::map<int, std::unique_ptr<MenuBar>> menuBars;
    int nextPanel = 1;
    int nextMenuBar = 1;
    struct Binding {
        CtrlCallbackPtr ctrl = nullptr;
        PanelCallbackPtr panel = nullptr;
        MenuCallbackPtr menu = nullptr;
    };
    std::map<QString, Binding> callbacks;
    QString lastLoadError;
    std::vector<QEventLoop*> loops;
    bool quitRequested = false;
    int quitCode = 0;
};

// The one registry (the user-interface thread's).
Registry& registry();

} // namespace toolkit
