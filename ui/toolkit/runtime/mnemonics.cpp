// Mnemonics that do one thing. Qt gives every "&X" of a window the same
// shortcut, and when two controls share a letter a press only moves the
// focus between them, a second press acting on the other. Here every Alt+X
// of a panel is taken before Qt's shortcuts see it, and of the operable
// controls and menu titles marked X the one the user means acts: a control
// on the panel before a menu title, and among controls the one nearest the
// focus (in its row first), then the first in reading order. It acts as its
// own mnemonic would (a button is pressed, a menu opens, a field's label puts
// the focus in the field) and nothing else moves.
#include "ui/toolkit/runtime/mnemonics.h"

#include "ui/toolkit/runtime/conversions.h"
#include "ui/toolkit/runtime/registry.h"
#include "ui/toolkit/widgets/numeric_box.h"
#include "ui/toolkit/widgets/table_control.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>

#include <climits>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <vector>

namespace toolkit {

namespace {

// The letter or digit after "__" in a raw label, in lower case; 0 when none.
QChar mnemonicOf(const QString& raw) {
    const qsizetype at = raw.indexOf(QLatin1String("__"));
    return at >= 0 && at + 2 < raw.size() ? raw[at + 2].toLower() : QChar();
}

// The letter or digit an Alt key press stands for; 0 for any other key.
QChar letterOf(const QKeyEvent& key) {
    const Qt::KeyboardModifiers mods = key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (mods != Qt::AltModifier)
        return {};
    const int k = key.key();
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))
        return QChar(k).toLower();
    return {};
}

// The panel whose window (or child panel) holds the widget; none inside a
// window of its own such as an open menu or a message box.
Panel* panelAround(QObject* object) {
    for (auto* w = qobject_cast<QWidget*>(object); w; w = w->parentWidget()) {
        if (auto* window = qobject_cast<PanelWindow*>(w))
            return findPanel(window->handle());
        if (w->isWindow())
            return nullptr;
    }
    return nullptr;
}

struct Owner {
    Control* control = nullptr; // or
    QAction* menu = nullptr;
    QRect place; // the control's body in the panel's client area
};

std::vector<Owner> ownersOf(Panel& p, QChar letter) {
    std::vector<Owner> owners;
    for (auto& [id, c] : p.controls) {
        QWidget* body = c.body;
        if (!body || mnemonicOf(c.labelText) != letter || c.kind == Kind::TextMessage ||
            !body->isVisibleTo(p.window) || !body->isEnabled() || c.indicator)
            continue;
        owners.push_back({&c, nullptr, QRect(body->mapTo(p.client, QPoint(0, 0)), body->size())});
    }
    if (MenuBar* bar = findMenuBar(p.menuBar))
        for (auto& [id, entry] : bar->entries)
            if (entry.isMenu && entry.action && entry.action->isVisible() &&
                entry.action->isEnabled() && mnemonicOf(entry.rawText) == letter)
                owners.push_back({nullptr, entry.action, {}});
    return owners;
}

// How far the control lies from the focus, up or down: 0 in its row.
int distance(const QRect& place, const QRect& focus) {
    if (place.bottom() < focus.top())
        return focus.top() - place.bottom();
    if (place.top() > focus.bottom())
        return place.top() - focus.bottom();
    return 0;
}

const Owner& meant(const std::vector<Owner>& owners, Panel& p) {
    std::optional<QRect> focus;
    QWidget* f = p.window->focusWidget();
    if (f && p.client->isAncestorOf(f))
        focus = QRect(f->mapTo(p.client, QPoint(0, 0)), f->size());
    const Owner* best = nullptr;
    auto key = [&](const Owner& o) {
        const int d = focus ? distance(o.place, *focus) : 0;
        const int centre = focus ? std::abs(o.place.center().y() - focus->center().y()) : 0;
        return std::tuple(d, centre, o.place.top(), o.place.left());
    };
    for (const Owner& o : owners)
        if (o.control && (!best || key(o) < key(*best)))
            best = &o;
    return best ? *best : owners.front();
}

// Commits what the user typed into the focused field or table cell and did
// not commit yet, as the focus leaving it would: a numeric field takes its
// value, an open cell editor writes its cell and closes.
void commitPendingEntry(QWidget* focused, QWidget* window) {
    for (QWidget* w = focused; w && w != window; w = w->parentWidget()) {
        if (auto* box = qobject_cast<NumericBox*>(w)) {
            box->commitTyped();
            return;
        }
        if (auto* table = qobject_cast<TableControl*>(w)) {
            table->commitEditor(focused);
            return;
        }
    }
}

void act(const Owner& o, Panel& p) {
    if (o.menu) {
        if (MenuBar* bar = findMenuBar(p.menuBar); bar && bar->bar)
            bar->bar->setActiveAction(o.menu);
        return;
    }
    Control& c = *o.control;
    if (c.kind == Kind::Command || c.kind == Kind::Radio || c.kind == Kind::CheckBox) {
        // A value typed into a field or a table cell and not yet committed
        // is committed first, as a click on the button would do by taking
        // the focus: Go pressed by Alt+G searches the mass and the counts on
        // screen, not the ones committed before.
        const QPointer<QWidget> button = c.body;
        const QPointer<PanelWindow> window = p.window;
        commitPendingEntry(p.window->focusWidget(), p.window);
        // The commit's callback may have changed the panel: a button gone,
        // dimmed or hidden is not pressed.
        if (!button || !window || !button->isEnabled() || !button->isVisibleTo(window))
            return;
        static_cast<QAbstractButton*>(button.data())->animateClick();
    } else
        c.body->setFocus(Qt::ShortcutFocusReason);
}

class MnemonicKeys : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QChar letter = letterOf(*key);
        if (letter.isNull())
            return false;
        Panel* p = panelAround(watched);
        if (!p || !p->window || !p->client)
            return false;
        const std::vector<Owner> owners = ownersOf(*p, letter);
        if (owners.empty())
            return false;
        // The override keeps Qt's shortcuts out of it; the key press that
        // follows is taken here, before any widget sees it.
        event->accept();
        if (type == QEvent::KeyPress && !key->isAutoRepeat())
            act(meant(owners, *p), *p);
        return true;
    }
};

// Enter and Esc on a panel that names the buttons they press (a dialog's
// OK and Cancel): Enter commits what was typed into the focused field, as
// leaving it would, and presses the Enter button; Esc presses the Esc
// button. Enter on a focused button presses that button, as always.
class DialogKeys : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool escape = key->key() == Qt::Key_Escape;
        if (!enter && !escape)
            return false;
        Panel* p = panelAround(watched);
        if (!p || !p->window || !p->client)
            return false;
        const int id = enter ? p->enterButton : p->escapeButton;
        auto it = p->controls.find(id);
        if (id == 0 || it == p->controls.end() || !it->second.body)
            return false;
        QWidget* focused = p->window->focusWidget();
        if (enter && qobject_cast<QAbstractButton*>(focused))
            return false;
        event->accept();
        if (key->isAutoRepeat())
            return true;
        const QPointer<QWidget> button = it->second.body;
        const QPointer<PanelWindow> window = p->window;
        if (enter)
            commitPendingEntry(focused, p->window);
        if (button && window && button->isEnabled() && button->isVisibleTo(window))
            static_cast<QAbstractButton*>(button.data())->click();
        return true;
    }
};

} // namespace

void installMnemonicKeys() {
    static QPointer<MnemonicKeys> filter;
    static QPointer<DialogKeys> dialogKeys;
    if (filter || !QCoreApplication::instance())
        return;
    filter = new MnemonicKeys(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
    dialogKeys = new DialogKeys(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(dialogKeys);
}

} // namespace toolkit
