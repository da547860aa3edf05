/*
 * A spin box for int or double values that keeps the number in value_ and treats the line edit as
 * a mere display of it. Numbers from the program, the keyboard or a step pass through clamp before
 * they are stored, and show then rewrites the text. Typing only sets edited_; Enter, a step or the
 * loss of focus has takeTyped parse the text. The committed signal follows those user actions, not
 * setValue.
 */
#include "ui/toolkit/numeric_box.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace toolkit {

namespace {
constexpr double intMin = std::numeric_limits<int>::min();
constexpr double intMax = std::numeric_limits<int>::max();
} // namespace

// Leaves *value untouched when it returns false.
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
    if (!number.match(t).hasMatch())
        return false;
    const double v = t.toDouble(&ok); // always the "C" locale, correctly rounded
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

NumericBox::NumericBox(bool integer, int decimals, QWidget* parent)
    : QAbstractSpinBox(parent), integer_(integer), decimals_(decimals) {
    // The lower bound is minus max(), because min() of a double is its smallest positive normal
    // value.
    minimum_ = integer ? intMin : -std::numeric_limits<double>::max();
    maximum_ = integer ? intMax : std::numeric_limits<double>::max();
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setFocusPolicy(Qt::StrongFocus);
    // textEdited comes from the user's edits only, not from setText, so show does not mark the
    // field as edited.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        edited_ = true;
        fitText();
    });
    show();
}

// Drops any half-typed text and emits nothing.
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
    // Keeps the bounds in order, as std::clamp requires: 5 and 2 become the range 5 to 5.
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

// NaN must go first, as std::clamp cannot order it. In an integer box 2.7 becomes 3, and a range
// of 1 to 2 then makes it 2.
double NumericBox::clamp(double value) const {
    if (std::isnan(value))
        value = 0.0;
    if (integer_)
        value = std::round(value);
    return std::clamp(value, minimum_, maximum_);
}

// Changes the text, not value_: with two decimals 0.126 reads 0.13 but stays 0.126.
void NumericBox::show() {
    const QSignalBlocker block(lineEdit());
    lineEdit()->setText(formatted());
    fitText();
}

// Starts from the widget's own font each time, so a shorter text gets its full size back. A font
// set in points has pixelSize -1 and is left alone.
void NumericBox::fitText() {
    QFont f = font();
    const int room = lineEdit()->width() - 6;
    const QString text = lineEdit()->text();
    if (room > 0 && f.pixelSize() > 0) {
        while (f.pixelSize() > 7 && QFontMetrics(f).horizontalAdvance(text) > room)
            f.setPixelSize(f.pixelSize() - 1);
    }
    if (lineEdit()->font() != f)
        lineEdit()->setFont(f);
}

void NumericBox::resizeEvent(QResizeEvent* event) {
    QAbstractSpinBox::resizeEvent(event);
    fitText();
}

void NumericBox::changeEvent(QEvent* event) {
    QAbstractSpinBox::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitText();
}

// Text that does not parse brings back the last value.
bool NumericBox::takeTyped() {
    double typed = 0.0;
    edited_ = false;
    if (!parseNumber(lineEdit()->text(), integer_, &typed)) {
        show();
        return false;
    }
    value_ = clamp(typed);
    show();
    return true;
}

void NumericBox::stepBy(int steps) {
    if (isReadOnly())
        return;
    // The step counts from what the user sees: with 5 stored and 8 typed, one step up gives 9.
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
        QStringLiteral("^[+-]?[0-9]*\\.?[0-9]*([eE][+-]?[0-9]*)?$"));
    if (!(integer_ ? partialInt : partialDouble).match(t).hasMatch())
        return QValidator::Invalid;
    // The range is not checked while typing; takeTyped clamps later. "-" or "1e" is Intermediate,
    // so typing can go on.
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

// Enter commits even an unedited field, and accepting the event keeps it from the parent widget.
void NumericBox::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !isReadOnly()) {
        if (edited_)
            takeTyped();
        lineEdit()->selectAll();
        event->accept();
        emit committed();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void NumericBox::focusOutEvent(QFocusEvent* event) {
    // Must be read before takeTyped, which clears edited_.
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
