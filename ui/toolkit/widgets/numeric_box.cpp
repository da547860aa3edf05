#include "ui/toolkit/widgets/numeric_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QStyleOptionSpinBox>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace toolkit {

namespace {
constexpr double intMin = std::numeric_limits<int>::min();
constexpr double intMax = std::numeric_limits<int>::max();

// Narrow arrows, so that a mass with five decimals ("1999.99999") fits a
// field 75 pixels wide in the panel's own font, as text does in a text field.
class NumericStyle : public QProxyStyle {
  public:
    NumericStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override {
        const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
        if (control != CC_SpinBox || !spin)
            return QProxyStyle::subControlRect(control, option, part, widget);
        constexpr int frame = 2;
        constexpr int arrows = 10;
        const QRect r = spin->rect;
        const bool buttons = spin->buttonSymbols != QAbstractSpinBox::NoButtons;
        // The arrows sit against the one-pixel border on the right.
        const int buttonsLeft = r.right() - (buttons ? arrows : frame - 1);
        const int half = (r.height() - 2 * frame) / 2;
        switch (part) {
        case SC_SpinBoxFrame:
            return r;
        case SC_SpinBoxEditField:
            return QRect(r.left() + frame, r.top() + frame, buttonsLeft - r.left() - frame,
                         r.height() - 2 * frame);
        case SC_SpinBoxUp:
            return buttons ? QRect(buttonsLeft, r.top() + frame, arrows, half) : QRect();
        case SC_SpinBoxDown:
            return buttons ? QRect(buttonsLeft, r.top() + frame + half, arrows,
                                   r.height() - 2 * frame - half)
                           : QRect();
        default:
            return QProxyStyle::subControlRect(control, option, part, widget);
        }
    }
};

QStyle* numericStyle() {
    static NumericStyle* style = new NumericStyle;
    return style;
}
} // namespace

bool parseNumber(const QString& text, bool integer, double* value) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    if (integer) {
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        if (!digits.match(t).hasMatch())
            return false;
        const qlonglong v = t.toLongLong(&ok);
        if (!ok) { // more digits than 64 bits hold: saturate, the range clamps it
            *value = t.startsWith(QLatin1Char('-')) ? -1e300 : 1e300;
            return true;
        }
        *value = static_cast<double>(v);
        return true;
    }
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    // The decimal comma of many locales, where the number is otherwise
    // plain: one comma with digits on both sides, no point, no exponent.
    static const QRegularExpression decimalComma(QStringLiteral("^[+-]?[0-9]+,[0-9]+$"));
    QString plain = t;
    if (decimalComma.match(t).hasMatch())
        plain.replace(QLatin1Char(','), QLatin1Char('.'));
    else if (!number.match(t).hasMatch())
        return false;
    const double v = plain.toDouble(&ok); // always the "C" locale, correctly rounded
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

NumericBox::NumericBox(bool integer, int decimals, QWidget* parent)
    : QAbstractSpinBox(parent), integer_(integer), decimals_(decimals) {
    minimum_ = integer ? intMin : -std::numeric_limits<double>::max();
    maximum_ = integer ? intMax : std::numeric_limits<double>::max();
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setFocusPolicy(Qt::StrongFocus);
    setStyle(numericStyle());
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { edited_ = true; });
    show();
}

void NumericBox::setValue(double value) {
    value_ = clamp(value);
    edited_ = false;
    show();
}

void NumericBox::setInteger(bool integer) {
    integer_ = integer;
    if (integer) {
        minimum_ = std::max(minimum_, intMin);
        maximum_ = std::min(maximum_, intMax);
    }
    value_ = clamp(value_);
    show();
}

void NumericBox::setDecimals(int decimals) {
    decimals_ = std::clamp(decimals, 0, 15);
    show();
}

void NumericBox::setRange(double minimum, double maximum) {
    if (integer_) {
        minimum = std::max(minimum, intMin);
        maximum = std::min(maximum, intMax);
    }
    minimum_ = minimum;
    maximum_ = std::max(minimum, maximum);
    value_ = clamp(value_);
    show();
}

void NumericBox::setIndicator(bool indicator) {
    setReadOnly(indicator);
    setButtonSymbols(indicator ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
    setFocusPolicy(indicator ? Qt::ClickFocus : Qt::StrongFocus);
}

QString NumericBox::formatted() const {
    if (integer_)
        return QString::number(static_cast<qlonglong>(value_));
    return QString::number(value_, 'f', decimals_);
}

double NumericBox::clamp(double value) const {
    if (std::isnan(value))
        value = 0.0;
    if (integer_)
        value = std::round(value);
    return std::clamp(value, minimum_, maximum_);
}

void NumericBox::show() {
    const QSignalBlocker block(lineEdit());
    lineEdit()->setText(formatted());
    keepLeadingDigitsInView();
}

void NumericBox::keepLeadingDigitsInView() {
    QLineEdit* edit = lineEdit();
    // The line edit keeps 2 pixels free on either side of its text.
    const bool fits = edit->fontMetrics().horizontalAdvance(edit->text()) <= edit->width() - 4;
    setToolTip(fits ? QString() : edit->text());
    if (!fits && !hasFocus())
        edit->setCursorPosition(0);
}

void NumericBox::hintRefused(const QString& reason) {
    QApplication::beep();
    // Shown once the event in hand is done: leaving the field moves the
    // focus, and a focus change hides a tool tip at once.
    QTimer::singleShot(0, this, [this, reason] {
        QToolTip::showText(mapToGlobal(QPoint(0, height())), reason, this, QRect(), 3000);
    });
}

void NumericBox::resizeEvent(QResizeEvent* event) {
    QAbstractSpinBox::resizeEvent(event);
    keepLeadingDigitsInView();
}

void NumericBox::changeEvent(QEvent* event) {
    QAbstractSpinBox::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        keepLeadingDigitsInView();
}

bool NumericBox::takeTyped() {
    double typed = 0.0;
    edited_ = false;
    const QString text = lineEdit()->text().trimmed();
    if (!parseNumber(text, integer_, &typed)) {
        show();
        // A comma that is no decimal comma ("1,800,634", "1.800,5") is not
        // guessed at: the user is shown what was not read.
        hintRefused(text.contains(QLatin1Char(','))
                        ? QStringLiteral("\"%1\" is not a number (one decimal comma or point): "
                                         "the field keeps %2.")
                              .arg(text, formatted())
                        : QStringLiteral("Not a number: the field keeps %1.").arg(formatted()));
        return false;
    }
    value_ = clamp(typed);
    show();
    return true;
}

void NumericBox::stepBy(int steps) {
    if (isReadOnly())
        return;
    if (edited_)
        takeTyped();
    value_ = clamp(value_ + steps);
    show();
    lineEdit()->selectAll();
    emit committed();
}

QValidator::State NumericBox::validate(QString& input, int&) const {
    const QString t = input.trimmed();
    static const QRegularExpression partialInt(QStringLiteral("^[+-]?[0-9]*$"));
    static const QRegularExpression partialDouble(
        QStringLiteral("^[+-]?[0-9,]*\\.?[0-9,]*([eE][+-]?[0-9]*)?$"));
    if (!(integer_ ? partialInt : partialDouble).match(t).hasMatch())
        return QValidator::Invalid;
    double v = 0.0;
    return parseNumber(t, integer_, &v) ? QValidator::Acceptable : QValidator::Intermediate;
}

void NumericBox::fixup(QString& input) const {
    input = formatted();
}

QAbstractSpinBox::StepEnabled NumericBox::stepEnabled() const {
    if (isReadOnly() || !isEnabled())
        return StepNone;
    StepEnabled e = StepNone;
    if (value_ < maximum_)
        e |= StepUpEnabled;
    if (value_ > minimum_)
        e |= StepDownEnabled;
    return e;
}

void NumericBox::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !isReadOnly()) {
        if (edited_)
            takeTyped();
        lineEdit()->selectAll();
        event->accept();
        emit committed();
        return;
    }
    // A character the field cannot take leaves the text, the cursor and the
    // selection as they were: say so rather than drop it silently.
    const QLineEdit* edit = lineEdit();
    const auto state = [edit] {
        return std::tuple(edit->text(), edit->cursorPosition(), edit->selectionStart());
    };
    const auto before = state();
    QAbstractSpinBox::keyPressEvent(event);
    const QString typed = event->text();
    const bool character = typed.size() == 1 && typed[0].isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (character && !isReadOnly() && state() == before)
        hintRefused(integer_ ? QStringLiteral("Only a whole number can be typed here.")
                             : QStringLiteral("Only a number can be typed here."));
}

void NumericBox::commitTyped() {
    if (!edited_ || isReadOnly())
        return;
    takeTyped();
    emit committed();
}

bool NumericBox::focusNextPrevChild(bool next) {
    // Tab commits first, so that the commit's callback (which may make a
    // button operable, as a new mass does Recalculate) acts before the next
    // control in the tab order is chosen.
    commitTyped();
    return QAbstractSpinBox::focusNextPrevChild(next);
}

void NumericBox::focusOutEvent(QFocusEvent* event) {
    const bool commit = edited_ && !isReadOnly();
    if (commit)
        takeTyped();
    QAbstractSpinBox::focusOutEvent(event);
    show();
    if (commit)
        emit committed();
}

void NumericBox::wheelEvent(QWheelEvent* event) {
    // Only a field the user is working in turns with the wheel.
    if (hasFocus())
        QAbstractSpinBox::wheelEvent(event);
    else
        event->ignore();
}

} // namespace toolkit
