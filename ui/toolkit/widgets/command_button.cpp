#include "ui/toolkit/widgets/command_button.h"

#include <QKeyEvent>
#include <QPainter>

namespace toolkit {

void CommandButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers others = event->modifiers() & ~Qt::KeypadModifier;
    if (!enter || others != Qt::NoModifier) {
        QPushButton::keyPressEvent(event);
        return;
    }
    // A held key presses once.
    if (!event->isAutoRepeat())
        click();
    event->accept();
}

void CommandButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (!hasFocus())
        return;
    // Two pixels of dark blue inside the edge: visible on the light faces of
    // the element buttons as on the grey ones.
    QPainter painter(this);
    painter.setPen(QPen(QColor(0, 51, 153), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(3, 3, -3, -3));
}

} // namespace toolkit
