// Reading and checking the panel resource (a JSON document; schema in
// resources/README.md). Everything is checked when the document is first read,
// so a malformed resource fails every LoadPanel with a message that names the
// panel, the control and the fault.
#include "ui/toolkit/resource/resource.h"
#include "ui/toolkit/runtime/conversions.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace toolkit {

// The pointer leads into the panels vector, so it is valid only while the ResourceDef lives; hold
// the shared_ptr along with it. parseResource refuses repeated ids, so the first match in a parsed
// resource is the only one.
const PanelDef* ResourceDef::findPanel(int id) const {
    for (const PanelDef& p : panels)
        if (p.id == id)
            return &p;
    return nullptr;
}

const MenuBarDef* ResourceDef::findMenuBar(const QString& constant) const {
    for (const MenuBarDef& m : menuBars)
        if (m.constant == constant)
            return &m;
    return nullptr;
}

namespace {

// Thrown by the helpers below and caught in parseResource, so they can return plain values and
// need no error checks between calls. It does not derive from std::exception, so a handler for
// that type would miss it.
struct Failure {
    QString message;
};

// where is the path to the faulty element and may be empty for the document itself. Being noreturn
// lets dataType and kindOf end with a call to it instead of a return.
[[noreturn]] void fail(const QString& where, const QString& what) {
    throw Failure{where.isEmpty() ? what : where + QStringLiteral(": ") + what};
}

// A misspelt optional key would otherwise pass unnoticed and leave its default in force. Keys are
// compared exactly, case included, so a new key in the schema must be added to the list at the
// call too.
void allowOnly(const QJsonObject& o, std::initializer_list<const char*> keys,
               const QString& where) {
    for (auto it = o.begin(); it != o.end(); ++it) {
        bool known = false;
        for (const char* k : keys)
            known = known || it.key() == QLatin1String(k);
        if (!known)
            fail(where, QStringLiteral("unknown key \"%1\"").arg(it.key()));
    }
}

QJsonObject objectAt(const QJsonValue& v, const QString& where) {
    if (!v.isObject())
        fail(where, QStringLiteral("expected an object"));
    return v.toObject();
}

// A missing key gives an empty array, so lists are optional throughout. A key that is present with
// null is not missing and fails as the wrong type.
QJsonArray arrayOf(const QJsonObject& o, const char* key, const QString& where) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return {};
    if (!v.isArray())
        fail(where, QStringLiteral("\"%1\" must be an array").arg(QLatin1String(key)));
    return v.toArray();
}

// Tells only whether the key is present; a null value counts as present and is then refused by the
// typed readers.
bool has(const QJsonObject& o, const char* key) {
    return o.contains(QLatin1String(key));
}

// The fallback serves only a missing key; a value of the wrong type fails even where a fallback is
// given. Without a fallback the key is required.
int integer(const QJsonObject& o, const char* key, const QString& where,
            std::optional<int> fallback = std::nullopt) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) {
        if (fallback)
            return *fallback;
        fail(where, QStringLiteral("\"%1\" is missing").arg(QLatin1String(key)));
    }
    // JSON has a single number type, so whole numbers are told apart by value: 3.0 passes and 3.5
    // does not. The size limit comes before the cast because converting a double that int cannot
    // hold is undefined behaviour. The limit is symmetric, so -2147483648 is refused.
    const double d = v.toDouble(std::numeric_limits<double>::quiet_NaN());
    if (!v.isDouble() || d != std::floor(d) || std::fabs(d) > 2147483647.0)
        fail(where, QStringLiteral("\"%1\" must be an integer").arg(QLatin1String(key)));
    return static_cast<int>(d);
}

// Has no fallback, so a missing key fails as well; callers with an optional number ask has first.
double number(const QJsonObject& o, const char* key, const QString& where) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        fail(where, QStringLiteral("\"%1\" must be a number").arg(QLatin1String(key)));
    return v.toDouble();
}

// An optional key that is absent gives an empty string, the same as an explicit "", and callers
// test for it with isEmpty.
QString text(const QJsonObject& o, const char* key, const QString& where, bool required = false) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) {
        if (required)
            fail(where, QStringLiteral("\"%1\" is missing").arg(QLatin1String(key)));
        return {};
    }
    if (!v.isString())
        fail(where, QStringLiteral("\"%1\" must be text").arg(QLatin1String(key)));
    return v.toString();
}

bool flag(const QJsonObject& o, const char* key, const QString& where, bool fallback) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return fallback;
    if (!v.isBool())
        fail(where, QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
    return v.toBool();
}

// The names are joined with "_" into constants, hence letters, digits and underscores only, with
// no digit in front. An optional name that is absent comes back empty and skips the pattern.
QString identifier(const QJsonObject& o, const char* key, const QString& where, bool required) {
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QString s = text(o, key, where, required);
    if (!s.isEmpty() && !ident.match(s).hasMatch())
        fail(where,
             QStringLiteral("\"%1\" is not a valid name: \"%2\"").arg(QLatin1String(key), s));
    return s;
}

// nullopt means the key was not given, which keeps it distinct from black.
std::optional<QColor> colour(const QJsonObject& o, const char* key, const QString& where) {
    if (!has(o, key))
        return std::nullopt;
    static const QRegularExpression hex(QStringLiteral("^#([0-9A-Fa-f]{6})$"));
    const QString s = text(o, key, where);
    const auto m = hex.match(s);
    if (!m.hasMatch())
        fail(where, QStringLiteral("\"%1\" must be a colour \"#RRGGBB\": \"%2\"")
                        .arg(QLatin1String(key), s));
    // The pattern has already ensured six hex digits, so toUInt cannot fail here. For example
    // "#1E90FF" gives 0x1E90FF, which splits into red 30, green 144 and blue 255.
    const uint rgb = m.captured(1).toUInt(nullptr, 16);
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

// Without the key the result is a default FontDef, whose empty family and size 0 stand for the
// panel's own font. Inside the object each key is optional too.
FontDef font(const QJsonObject& o, const char* key, const QString& where) {
    FontDef f;
    if (!has(o, key))
        return f;
    // Adds the key to the path, so a fault reads like: panel 1 (MAIN): control 2 (MASS):
    // "labelFont": "pixelSize" out of range.
    const QString w = where + QStringLiteral(": \"%1\"").arg(QLatin1String(key));
    const QJsonObject fo = objectAt(o.value(QLatin1String(key)), w);
    allowOnly(fo, {"family", "pixelSize", "bold", "italic"}, w);
    f.family = text(fo, "family", w);
    f.pixelSize = integer(fo, "pixelSize", w, 0);
    if (f.pixelSize < 0 || f.pixelSize > 200)
        fail(w, QStringLiteral("\"pixelSize\" out of range"));
    f.bold = flag(fo, "bold", w, false);
    f.italic = flag(fo, "italic", w, false);
    return f;
}

// Accepts all three types; the caller narrows them, as valueOfKind does when it refuses "string"
// for a numeric.
int dataType(const QJsonObject& o, const QString& where, int fallback) {
    if (!has(o, "dataType"))
        return fallback;
    const QString s = text(o, "dataType", where);
    if (s == QLatin1String("integer"))
        return VAL_INTEGER;
    if (s == QLatin1String("double"))
        return VAL_DOUBLE;
    if (s == QLatin1String("string"))
        return VAL_STRING;
    fail(where, QStringLiteral("unknown data type \"%1\"").arg(s));
}

// Kind::Graph is left out on purpose of the table, so a resource that asks for a "graph" is
// refused as an unknown kind. A new kind needs an entry here and a branch in valueOfKind.
Kind kindOf(const QString& s, const QString& where) {
    static const std::pair<const char*, Kind> kinds[] = {
        {"command", Kind::Command},       {"numeric", Kind::Numeric},
        {"radio", Kind::Radio},           {"checkbox", Kind::CheckBox},
        {"table", Kind::Table},           {"textbox", Kind::TextBox},
        {"string", Kind::String},         {"textmsg", Kind::TextMessage},
        {"decoration", Kind::Decoration}, {"ring", Kind::Ring}};
    for (const auto& [name, kind] : kinds)
        if (s == QLatin1String(name))
            return kind;
    fail(where, QStringLiteral("unknown kind \"%1\"").arg(s));
}

// Each bound is optional and stays unset when its key is absent. The order is checked only when
// both are given, and equal bounds are allowed, which pins the value.
void range(const QJsonObject& o, const QString& where, std::optional<double>* lo,
           std::optional<double>* hi) {
    if (has(o, "min"))
        *lo = number(o, "min", where);
    if (has(o, "max"))
        *hi = number(o, "max", where);
    if (*lo && *hi && **lo > **hi)
        fail(where, QStringLiteral("\"min\" is above \"max\""));
}

ColumnDef column(const QJsonObject& o, const QString& where) {
    allowOnly(o, {"label", "dataType", "editable", "width", "decimals", "min", "max"}, where);
    ColumnDef c;
    c.label = text(o, "label", where);
    c.dataType = dataType(o, where, VAL_DOUBLE);
    c.editable = flag(o, "editable", where, false);
    c.width = integer(o, "width", where, 60);
    c.decimals = integer(o, "decimals", where, 6);
    // The limit of 15 decimals is the one NumericBox::setDecimals applies to its own fields.
    if (c.width < 0 || c.decimals < 0 || c.decimals > 15)
        fail(where, QStringLiteral("width or decimals out of range"));
    range(o, where, &c.minValue, &c.maxValue);
    // Tested after range has run, so it sees the bounds that were really given, whichever of the
    // two it was.
    if ((c.minValue || c.maxValue) && c.dataType == VAL_STRING)
        fail(where, QStringLiteral("a text column has no range"));
    return c;
}

// How the control follows a panel the user enlarges ("anchor").
Anchor anchorOf(const QJsonObject& o, const QString& where) {
    const QString anchor = text(o, "anchor", where);
    if (anchor == QLatin1String("grow"))
        return Anchor::Grow;
    if (anchor == QLatin1String("bottom"))
        return Anchor::Bottom;
    if (anchor == QLatin1String("bottomRight"))
        return Anchor::BottomRight;
    // An absent "anchor" and an explicit "topLeft" give the same result; only other texts reach
    // the failure.
    if (!anchor.isEmpty() && anchor != QLatin1String("topLeft"))
        fail(where, QStringLiteral("unknown anchor \"%1\"").arg(anchor));
    return Anchor::TopLeft;
}

// Kinds of control with a number, a box state or a text as their value.
bool isNumeric(Kind k) {
    return k == Kind::Numeric;
}
bool isBox(Kind k) {
    return k == Kind::Radio || k == Kind::CheckBox;
}
bool isTextual(Kind k) {
    return k == Kind::String || k == Kind::TextMessage || k == Kind::TextBox;
}

// Refuses the keys that only other kinds of control take.
void checkKeysOfKind(const QJsonObject& o, const ControlDef& c, const QString& where) {
    const bool numeric = isNumeric(c.kind);
    const bool box = isBox(c.kind);
    const bool textual = isTextual(c.kind);
    // These checks go by the presence of a key, not its value: "maxEntryLength": -1 on a numeric
    // fails although -1 is what a missing key gives.
    if (has(o, "dataType") && !numeric)
        fail(where, QStringLiteral("only numerics take \"dataType\""));
    if ((has(o, "decimals") || has(o, "min") || has(o, "max")) && !numeric)
        fail(where, QStringLiteral("only numerics take \"decimals\", \"min\" and \"max\""));
    if (has(o, "maxEntryLength") && c.kind != Kind::String)
        fail(where, QStringLiteral("only strings take \"maxEntryLength\""));
    if (has(o, "columns") && c.kind != Kind::Table)
        fail(where, QStringLiteral("only tables take \"columns\""));
    if (has(o, "items") && c.kind != Kind::Ring)
        fail(where, QStringLiteral("only rings take \"items\""));
    // Commands, tables and decorations are the kinds left without a default.
    if (has(o, "default") && !(numeric || box || textual || c.kind == Kind::Ring))
        fail(where, QStringLiteral("this kind has no value, so no \"default\""));
}

// The data type, default and items of the control, by its kind.
void valueOfKind(const QJsonObject& o, ControlDef& c, const QString& where) {
    const bool numeric = isNumeric(c.kind);
    const bool box = isBox(c.kind);
    const bool textual = isTextual(c.kind);
    if (numeric) {
        c.dataType = dataType(o, where, VAL_DOUBLE);
        if (c.dataType == VAL_STRING)
            fail(where, QStringLiteral("a numeric is integer or double"));
        // A double shows two decimals unless told otherwise, an integer none.
        c.decimals = integer(o, "decimals", where, c.dataType == VAL_DOUBLE ? 2 : 0);
        if (c.decimals < 0 || c.decimals > 15)
            fail(where, QStringLiteral("\"decimals\" out of range"));
        range(o, where, &c.minValue, &c.maxValue);
        if (has(o, "default"))
            c.defaultNumber = number(o, "default", where);
        // Runs without a "default" as well, when the initial 0.0 passes. For an integer numeric
        // 2.5 is refused here instead of being rounded later.
        if (c.dataType == VAL_INTEGER && (c.defaultNumber != std::floor(c.defaultNumber) ||
                                          std::fabs(c.defaultNumber) > 2147483647.0))
            fail(where, QStringLiteral("the default of an integer numeric must be an integer"));
    } else if (box) {
        // The state of a box is held as an integer, 0 or 1, in defaultNumber; JSON true and false
        // are refused, since number takes only numbers.
        c.dataType = VAL_INTEGER;
        if (has(o, "default")) {
            c.defaultNumber = number(o, "default", where);
            if (c.defaultNumber != 0.0 && c.defaultNumber != 1.0)
                fail(where, QStringLiteral("the default of a check box or radio button is 0 or 1"));
        }
    } else if (c.kind == Kind::Ring) {
        c.dataType = VAL_INTEGER;
        // The items must be read before the default, which is checked against their count.
        const QJsonArray items = arrayOf(o, "items", where);
        for (const QJsonValue& v : items) {
            if (!v.isString())
                fail(where, QStringLiteral("\"items\" are texts"));
            c.items.push_back(v.toString());
        }
        if (has(o, "default"))
            c.defaultNumber = number(o, "default", where);
        // With three items the defaults 0, 1 and 2 pass and 3 fails. The test for above 0 lets a
        // ring without items keep its default of 0, which would otherwise count as past the end.
        if (c.defaultNumber != std::floor(c.defaultNumber) || c.defaultNumber < 0 ||
            (c.defaultNumber > 0 && c.defaultNumber >= c.items.size()))
            fail(where, QStringLiteral("the default of a ring is the index of one of its items"));
    } else if (textual) {
        c.dataType = VAL_STRING;
        // A text value needs a JSON string: "default": 5 fails, "default": "5" passes.
        c.defaultText = text(o, "default", where);
    } else {
        c.dataType = c.kind == Kind::Table ? VAL_DOUBLE : VAL_INTEGER;
    }
}

// Reads the id and name first and adds them to where step by step, so that every later message can
// name the control. The rest follows in the order of need: the kind must be known before
// checkKeysOfKind and valueOfKind can judge the other keys.
ControlDef control(const QJsonObject& o, const QString& panelConstant, const QString& panelWhere) {
    QString where = panelWhere + QStringLiteral(": control");
    ControlDef c;
    c.id = integer(o, "id", where);
    where += QStringLiteral(" %1").arg(c.id);
    c.name = identifier(o, "name", where, true);
    where += QStringLiteral(" (%1)").arg(c.name);
    // Comes after the id and name so that the message can carry them. The price is that a misspelt
    // "name" is reported as a missing "name", not as an unknown key. The list holds the keys of
    // all kinds together; checkKeysOfKind sorts out which of them fit.
    allowOnly(o, {"id",      "name",      "kind",           "label",    "top",
                  "left",    "height",    "width",          "callback", "dimmed",
                  "visible", "mode",      "dataType",       "decimals", "default",
                  "min",     "max",       "maxEntryLength", "colour",   "textColour",
                  "font",    "labelFont", "columns",        "anchor",   "items"},
              where);
    if (c.id < 1)
        fail(where, QStringLiteral("control ids start at 1"));
    c.constant = panelConstant + QLatin1Char('_') + c.name;
    c.kind = kindOf(text(o, "kind", where, true), where);
    c.label = text(o, "label", where);
    // The position is required, while height and width may be left out and then mean the natural
    // size.
    c.top = integer(o, "top", where);
    c.left = integer(o, "left", where);
    c.height = integer(o, "height", where, -1);
    c.width = integer(o, "width", where, -1);
    c.callback = identifier(o, "callback", where, false);
    c.dimmed = flag(o, "dimmed", where, false);
    c.visible = flag(o, "visible", where, true);
    // "hot" is the same as leaving the mode out: both give indicator false.
    const QString mode = text(o, "mode", where);
    if (!mode.isEmpty() && mode != QLatin1String("hot") && mode != QLatin1String("indicator"))
        fail(where, QStringLiteral("unknown mode \"%1\"").arg(mode));
    c.indicator = mode == QLatin1String("indicator");
    c.colour = colour(o, "colour", where);
    c.textColour = colour(o, "textColour", where);
    c.font = font(o, "font", where);
    c.labelFont = font(o, "labelFont", where);
    c.maxEntryLength = integer(o, "maxEntryLength", where, -1);
    c.anchor = anchorOf(o, where);
    // Must run beside valueOfKind, which reads only the keys of the control's own kind and would
    // silently pass over a stray one, such as "items" on a numeric.
    checkKeysOfKind(o, c, where);
    valueOfKind(o, c, where);
    if (c.kind == Kind::Table) {
        const QJsonArray columns = arrayOf(o, "columns", where);
        for (int i = 0; i < columns.size(); ++i) {
            // Positions in messages count from 1, so index 0 is reported as column 1.
            const QString w = where + QStringLiteral(": column %1").arg(i + 1);
            c.columns.push_back(column(objectAt(columns[i], w), w));
        }
    }
    return c;
}

// menuBars holds the constants of the bars already parsed, so a panel can only refer to a bar of
// the same document. Repeated ids and constants among panels are left to parseResource, which sees
// them all.
PanelDef panel(const QJsonObject& o, const QSet<QString>& menuBars) {
    QString where = QStringLiteral("panel");
    PanelDef p;
    p.id = integer(o, "id", where);
    where += QStringLiteral(" %1").arg(p.id);
    p.constant = identifier(o, "constant", where, true);
    where += QStringLiteral(" (%1)").arg(p.constant);
    allowOnly(o,
              {"id", "constant", "title", "top", "left", "height", "width", "background",
               "callback", "menuBar", "font", "controls", "tabOrder", "sizable", "enterButton",
               "escapeButton"},
              where);
    if (p.id < 1)
        fail(where, QStringLiteral("panel ids start at 1"));
    p.title = text(o, "title", where);
    p.top = integer(o, "top", where);
    p.left = integer(o, "left", where);
    p.height = integer(o, "height", where);
    p.width = integer(o, "width", where);
    if (p.height < 1 || p.width < 1)
        fail(where, QStringLiteral("height and width must be positive"));
    p.background = colour(o, "background", where);
    p.callback = identifier(o, "callback", where, false);
    p.menuBar = identifier(o, "menuBar", where, false);
    // Checked here so that a wrong name fails the reading of the document and not the later
    // loading of one panel.
    if (!p.menuBar.isEmpty() && !menuBars.contains(p.menuBar))
        fail(where, QStringLiteral("unknown menu bar \"%1\"").arg(p.menuBar));
    p.font = font(o, "font", where);
    p.sizable = flag(o, "sizable", where, false);
    // Ids must be unique because a loaded panel keeps its controls in a map by id. Names must be
    // unique because the control constants are built from them, and "tabOrder" and the two button
    // keys look controls up by name.
    QSet<int> ids;
    QSet<QString> names;
    const QJsonArray controls = arrayOf(o, "controls", where);
    for (int i = 0; i < controls.size(); ++i) {
        // The position in the array is used only while the element may not even be an object; once
        // inside, control reports by id and name.
        const QString w = where + QStringLiteral(": control #%1").arg(i + 1);
        ControlDef c = control(objectAt(controls[i], w), p.constant, where);
        if (ids.contains(c.id))
            fail(where, QStringLiteral("repeated control id %1").arg(c.id));
        if (names.contains(c.name))
            fail(where, QStringLiteral("repeated control name \"%1\"").arg(c.name));
        // The id and name are recorded before the move below, which may leave c.name empty.
        ids.insert(c.id);
        names.insert(c.name);
        p.controls.push_back(std::move(c));
    }
    // Has to follow the controls, because the document gives names and the panel keeps ids:
    // ["MASS", "GO"] with ids 4 and 2 becomes 4, 2. Controls that are not listed are simply absent
    // from the order.
    const QJsonArray order = arrayOf(o, "tabOrder", where);
    QSet<int> ordered;
    for (const QJsonValue& v : order) {
        const QString name = v.toString();
        auto it = std::find_if(p.controls.begin(), p.controls.end(),
                               [&](const ControlDef& c) { return c.name == name; });
        // toString turns a value that is not text into an empty string, so the type is tested as
        // well as the search result.
        if (!v.isString() || it == p.controls.end())
            fail(where, QStringLiteral("\"tabOrder\" names no control \"%1\"").arg(name));
        if (ordered.contains(it->id))
            fail(where, QStringLiteral("\"tabOrder\" names \"%1\" twice").arg(name));
        ordered.insert(it->id);
        p.tabOrder.push_back(it->id);
    }
    // The buttons that Enter and Esc press, as in every dialog.
    auto button = [&](const char* key) {
        // An absent key gives 0, which cannot be mistaken for a button since control ids start at
        // 1.
        const QString name = text(o, key, where);
        if (name.isEmpty())
            return 0;
        auto it = std::find_if(p.controls.begin(), p.controls.end(),
                               [&](const ControlDef& c) { return c.name == name; });
        // The end of the list is tested first because it->kind may only be read from a control
        // that was found. Naming a control of another kind fails too.
        if (it == p.controls.end() || it->kind != Kind::Command)
            fail(where, QStringLiteral("\"%1\" names no command button \"%2\"").arg(key, name));
        return it->id;
    };
    p.enterButton = button("enterButton");
    p.escapeButton = button("escapeButton");
    return p;
}

// Reads one bar with its menus and their items, two levels deep. As with panels, the id and
// constant come first so that later messages can name the bar.
MenuBarDef menuBar(const QJsonObject& o) {
    QString where = QStringLiteral("menu bar");
    MenuBarDef m;
    m.id = integer(o, "id", where);
    where += QStringLiteral(" %1").arg(m.id);
    m.constant = identifier(o, "constant", where, true);
    where += QStringLiteral(" (%1)").arg(m.constant);
    allowOnly(o, {"id", "constant", "menus"}, where);
    QSet<int> ids;
    QSet<QString> names;
    // Menus and items draw on the same two sets, because a loaded bar keeps both in one map by id.
    // A menu with id 5 and an item with id 5 anywhere in the bar therefore clash. A repeat is
    // reported against the whole bar, an id below 1 against the entry itself.
    auto claim = [&](int id, const QString& name, const QString& w) {
        if (id < 1)
            fail(w, QStringLiteral("menu ids start at 1"));
        if (ids.contains(id))
            fail(where, QStringLiteral("repeated menu id %1").arg(id));
        if (names.contains(name))
            fail(where, QStringLiteral("repeated menu name \"%1\"").arg(name));
        ids.insert(id);
        names.insert(name);
    };
    const QJsonArray menus = arrayOf(o, "menus", where);
    for (int i = 0; i < menus.size(); ++i) {
        QString w = where + QStringLiteral(": menu #%1").arg(i + 1);
        const QJsonObject mo = objectAt(menus[i], w);
        allowOnly(mo, {"id", "name", "text", "items"}, w);
        MenuDef menu;
        menu.id = integer(mo, "id", w);
        menu.name = identifier(mo, "name", w, true);
        menu.text = text(mo, "text", w);
        // The menu claims its id and name before its items do, so when an item repeats them the
        // clash is found at the item.
        claim(menu.id, menu.name, w);
        const QJsonArray items = arrayOf(mo, "items", w);
        for (int k = 0; k < items.size(); ++k) {
            const QString iw = w + QStringLiteral(": item #%1").arg(k + 1);
            const QJsonObject io = objectAt(items[k], iw);
            allowOnly(io, {"id", "name", "text", "callback", "checkable"}, iw);
            MenuItemDef item;
            item.id = integer(io, "id", iw);
            item.name = identifier(io, "name", iw, true);
            item.text = text(io, "text", iw);
            item.callback = identifier(io, "callback", iw, false);
            item.checkable = flag(io, "checkable", iw, false);
            // Names are unique across the whole bar: each item also has a short
            // constant, menu bar + "_" + item, beside menu bar + menu + item.
            claim(item.id, item.name, iw);
            menu.items.push_back(std::move(item));
        }
        m.menus.push_back(std::move(menu));
    }
    return m;
}

} // namespace

// All or nothing: the first fault ends the reading, and no partly filled resource is returned. On
// success *error is left as it was, so callers must go by the returned pointer.
std::shared_ptr<const ResourceDef> parseResource(const QByteArray& json, QString* error) {
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError) {
        // The offset is in bytes; give the line, which is what an editor shows.
        const int line = static_cast<int>(json.left(pe.offset).count('\n')) + 1;
        *error = QStringLiteral("not valid JSON at line %1: %2").arg(line).arg(pe.errorString());
        return nullptr;
    }
    // Only Failure is caught; any other exception, such as std::bad_alloc, passes on to the
    // caller.
    try {
        if (!doc.isObject())
            fail({}, QStringLiteral("the document must be an object"));
        const QJsonObject root = doc.object();
        // The empty where gives messages without a path, as the fault lies in the document itself.
        allowOnly(root, {"format", "version", "menuBars", "panels"}, {});
        if (text(root, "format", {}, true) != QLatin1String("molvex-panels"))
            fail({}, QStringLiteral("\"format\" must be \"molvex-panels\""));
        // The version must match exactly and has no fallback, so a document without one is refused
        // as well.
        if (integer(root, "version", {}) != 1)
            fail({}, QStringLiteral("unsupported \"version\""));
        auto res = std::make_shared<ResourceDef>();
        QSet<int> barIds;
        QSet<QString> barNames;
        // The bars must be read before the panels, since panel checks each "menuBar" against
        // barNames.
        const QJsonArray bars = arrayOf(root, "menuBars", {});
        for (int i = 0; i < bars.size(); ++i) {
            MenuBarDef m = menuBar(objectAt(bars[i], QStringLiteral("menu bar #%1").arg(i + 1)));
            if (barIds.contains(m.id))
                fail({}, QStringLiteral("repeated menu bar id %1").arg(m.id));
            if (barNames.contains(m.constant))
                fail({}, QStringLiteral("repeated menu bar constant \"%1\"").arg(m.constant));
            // Recorded before the move, which may leave m.constant empty.
            barIds.insert(m.id);
            barNames.insert(m.constant);
            res->menuBars.push_back(std::move(m));
        }
        // Panels have sets of their own, so a panel and a menu bar may share an id.
        QSet<int> panelIds;
        QSet<QString> panelNames;
        const QJsonArray panels = arrayOf(root, "panels", {});
        for (int i = 0; i < panels.size(); ++i) {
            PanelDef p =
                panel(objectAt(panels[i], QStringLiteral("panel #%1").arg(i + 1)), barNames);
            if (panelIds.contains(p.id))
                fail({}, QStringLiteral("repeated panel id %1").arg(p.id));
            if (panelNames.contains(p.constant))
                fail({}, QStringLiteral("repeated panel constant \"%1\"").arg(p.constant));
            panelIds.insert(p.id);
            panelNames.insert(p.constant);
            res->panels.push_back(std::move(p));
        }
        // Becomes a pointer to const on return: the cache hands the same object to every caller,
        // so none may change it.
        return res;
    } catch (const Failure& f) {
        *error = f.message;
        return nullptr;
    }
}

namespace {

// A null resource marks a failed reading, with error and code saying why. Failures are kept like
// successes, so asking again for a bad file does not read it again.
struct CacheEntry {
    std::shared_ptr<const ResourceDef> resource;
    QString error;
    int code = 0;
};

// A static inside a function is built on first use, so the map exists even when it is needed
// during the start-up of another source file.
std::map<QString, CacheEntry>& cache() {
    static std::map<QString, CacheEntry> c;
    return c;
}
std::map<QString, QByteArray>& registered() {
    static std::map<QString, QByteArray> r;
    return r;
}

} // namespace

// Empty json removes the registration, and the name then leads to the embedded resource or a file
// again.
void registerResourceText(const QString& name, const QByteArray& json) {
    if (json.isEmpty())
        registered().erase(name);
    else
        registered()[name] = json;
    // Needed in both cases, as resourceFor looks in the cache first and would go on returning the
    // old result. Whoever still holds the old shared_ptr keeps that resource alive.
    cache().erase(name);
}

// Looks in the cache, then among the registered texts, then in the embedded resource or on disk.
// The name is the key exactly as given, so two spellings of one path are read and cached
// separately.
std::shared_ptr<const ResourceDef> resourceFor(const QString& file, QString* error, int* code) {
    auto it = cache().find(file);
    if (it == cache().end()) {
        CacheEntry entry;
        QByteArray json;
        bool found = false;
        // A registered text wins over both the embedded resource and a file of the same name,
        // which lets a test replace either.
        if (auto r = registered().find(file); r != registered().end()) {
            json = r->second;
            found = true;
        } else {
            // The program's own resource is embedded; anything else is a file on disk.
            const QString path =
                file == QLatin1String("molvex.uir") ? QStringLiteral(":/molvex/molvex.uir") : file;
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) {
                json = f.readAll();
                found = true;
            }
        }
        if (!found) {
            // This result is cached as well: a file that appears later is not noticed until
            // registerResourceText drops the entry for its name.
            entry.error = QStringLiteral("cannot read the resource");
            entry.code = UIE_RESOURCE_NOT_FOUND;
        } else {
            // A document that was read but refused gets a code of its own, so callers can tell it
            // from one that could not be opened.
            entry.resource = parseResource(json, &entry.error);
            if (!entry.resource)
                entry.code = UIE_RESOURCE_MALFORMED;
        }
        // Stored whether it succeeded or not, so that the code below serves new and cached entries
        // alike.
        it = cache().emplace(file, std::move(entry)).first;
    }
    // error and code are written only on failure and must not be null then. After a success they
    // keep whatever the caller had in them.
    if (!it->second.resource) {
        *error = file + QStringLiteral(": ") + it->second.error;
        *code = it->second.code;
    }
    return it->second.resource;
}

} // namespace toolkit
