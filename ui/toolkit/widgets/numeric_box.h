// A number field with up/down arrows that keeps the exact double it holds.
// The decimals are display only; a value typed by the user is taken as typed.
#pragma once

#include <QAbstractSpinBox>

namespace toolkit {

class NumericBox : public QAbstractSpinBox {
    Q_OBJECT
  public:
    NumericBox(bool integer, int decimals, QWidget* parent);

    double value() const { return value_; }
    // A program write: no signal.
    void setValue(double value);
    bool isInteger() const { return integer_; }
    void setInteger(bool integer);
    int decimals() const { return decimals_; }
    void setDecimals(int decimals);
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    void setRange(double minimum, double maximum);
    void setIndicator(bool indicator);

    // Commits a value typed and not yet committed, as leaving the field
    // would, and keeps the focus; nothing when nothing was typed.
    void commitTyped();

    // The text shown for the current value.
    QString formatted() const;

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

  signals:
    // The user entered a value (Enter, leaving the field after a change, an arrow).
    void committed();

  protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // Takes the typed text as the value; false (and the old value shown) when it is no number.
    bool takeTyped();
    double clamp(double value) const;
    void show();
    // A value wider than the field shows its leading digits while the field
    // is not being edited, and the whole value as the field's tool tip.
    void keepLeadingDigitsInView();
    // Tells the user that what was typed was not taken: a beep and, for a
    // moment, the reason under the field.
    void hintRefused(const QString& reason);

    double value_ = 0.0;
    double minimum_;
    double maximum_;
    bool integer_;
    int decimals_;
    bool edited_ = false;
};

// Parses a number as typed ("C" locale, blanks around allowed; a decimal
// comma in an otherwise plain number, "180,0634", reads as the point);
// false when it is none.
bool parseNumber(const QString& text, bool integer, double* value);

} // namespace toolkit
