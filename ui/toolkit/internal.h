// Inside the toolkit: the registry of loaded panels and menu bars, the parsed
// resource, and the widget classes. Not for the program.
#pragma once

#include "ui/toolkit/toolkit.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;

namespace toolkit {

class GraphView;
class NumericBox;
class TableControl;
class TextBox;

// ---------------------------------------------------------------------------
// The resource, as parsed and checked

enum class Kind {
    Command,
    Numeric,
    Radio,
    CheckBox,
    Table,
    TextBox,
    String,
    TextMessage,
    Decoration,
    Ring, // a drop-down list of texts; its value is the index of the one chosen
    Graph // made by NewCtrl only
};

struct FontDef {
    QString family;    // empty: the panel's typeface
    int pixelSize = 0; // 0: the panel's size
    bool bold = false;
    bool italic = false;
};

struct ColumnDef {
    QString label;
    int dataType = VAL_DOUBLE; // VAL_INTEGER / VAL_DOUBLE / VAL_STRING
    bool editable = false;
    int width = 60;
    int decimals = 6;
    std::optional<double> minValue;
    std::optional<double> maxValue;
};

// How a control follows a panel the user enlarges: it stays where it is
// (TopLeft), grows with the panel (Grow), or keeps its distance to the
// bottom edge (Bottom) or to the bottom and right edges (BottomRight).
enum class Anchor { TopLeft, Grow, Bottom, BottomRight };

struct ControlDef {
    int id = 0;
    QString name;     // own name, "MASS"
    QString constant; // panel constant + "_" + name, "PANEL_MASS"
    Kind kind = Kind::Command;
    QString label;                                  // raw, with "__" mnemonics
    int top = 0, left = 0, height = -1, width = -1; // -1: natural size
    QString callback;                               // empty: none
    bool dimmed = false;
    bool visible = true;
    bool indicator = false;
    int dataType = VAL_DOUBLE; // numerics: VAL_INTEGER / VAL_DOUBLE; strings etc.: VAL_STRING
    int decimals = 0;
    double defaultNumber = 0.0;
    QString defaultText;
    int maxEntryLength = -1;
    std::optional<double> minValue;
    std::optional<double> maxValue;
    std::optional<QColor> colour; // button face / field background
    std::optional<QColor> textColour;
    FontDef font;
    FontDef labelFont;
    std::vector<ColumnDef> columns; // tables
    QStringList items;              // rings: the texts offered, in order
    Anchor anchor = Anchor::TopLeft;
};

struct MenuItemDef {
    int id = 0;
    QString name;
    QString text;
    QString callback;
    bool checkable = false;
};
struct MenuDef {
    int id = 0;
    QString name;
    QString text;
    std::vector<MenuItemDef> items;
};
struct MenuBarDef {
    int id = 0;
    QString constant;
    std::vector<MenuDef> menus;
};

struct PanelDef {
    int id = 0;
    QString constant;
    QString title;
    int top = 0, left = 0, height = 100, width = 100;
    std::optional<QColor> background;
    QString callback;
    QString menuBar; // constant of the menu bar, empty: none
    FontDef font;
    std::vector<ControlDef> controls;
    std::vector<int> tabOrder; // control ids, in the order Tab visits them
    bool sizable = false;      // the user may enlarge the window beyond its size
    int enterButton = 0;       // command button that Enter presses (0: none)
    int escapeButton = 0;      // command button that Esc presses (0: none)
};

struct ResourceDef {
    std::vector<PanelDef> panels;
    std::vector<MenuBarDef> menuBars;
    const PanelDef* findPanel(int id) const;
    const MenuBarDef* findMenuBar(const QString& constant) const;
};

// Parses and checks a resource document; on failure returns nullptr and sets error.
std::shared_ptr<const ResourceDef> parseResource(const QByteArray& json, QString* error);
// The parsed resource of a file name (cached), or nullptr with error and code.
std::shared_ptr<const ResourceDef> resourceFor(const QString& file, QString* error, int* code);
void registerResourceText(const QString& name, const QByteArray& json);

// ---------------------------------------------------------------------------
// The registry of what is loaded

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

class PanelWindow;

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
    QSize homeSize;            // client area as the resource gives it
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

// Watches Alt+letter presses so that a mnemonic shared by several controls
// of a panel acts once, on the one the user means (mnemonics.cpp).
void installMnemonicKeys();

// Builds a graph control's body (graph.cpp).
void buildGraph(Panel& panel, Control& control, const ControlDef& def, const QFont& font);

// Puts a control's label just above its body, left-aligned with it.
void placeLabel(Control& control);

// "__Go" -> "&Go" (and a literal '&' -> "&&"), for Qt mnemonics.
QString mnemonicText(const QString& raw);
// "__Go" -> "Go": the text without mnemonic marks.
QString plainText(const QString& raw);

QFont fontFor(const FontDef& def, const QFont& base);

// The nearest int (halves away from zero), saturated at int's ends; NaN gives 0.
int roundToInt(double value);

// Copies text into a caller's buffer (always terminated, cut at a character
// boundary); UIE_BUFFER_TOO_SMALL when it did not fit.
int copyText(const QString& text, char* buffer, std::size_t size);

// A top-level (or child) panel: optional menu bar over the client area.
class PanelWindow : public QWidget {
    Q_OBJECT
  public:
    PanelWindow(int handle, QWidget* parent);
    int handle() const { return handle_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    int handle_;
};

} // namespace toolkit
