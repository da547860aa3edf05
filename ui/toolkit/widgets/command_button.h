// The command button: pressed by a click, by Space (as every Qt button) and
// by Enter or keypad Enter while it has the focus; the focus shows as a
// frame that stands out on every face colour.
#pragma once

#include <QPushButton>

namespace toolkit {

class CommandButton : public QPushButton {
  public:
    CommandButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace toolkit
