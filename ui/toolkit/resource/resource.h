// The panel resource as parsed and checked: panels, their controls and menu
// bars, as resource/resource_reader.cpp reads them from the JSON document.
#pragma once

#include "ui/toolkit/toolkit.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QByteArray;

namespace toolkit {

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

} // namespace toolkit
