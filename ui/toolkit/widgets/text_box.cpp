/*
 * The line list is the master copy: program writes change it and rebuild the shown text, while
 * typing rebuilds the list from the text.
 */
#include "ui/toolkit/widgets/text_box.h"

#include <QSignalBlocker>

namespace toolkit {

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // Only the user's typing arrives here (program writes block signals).
        const QString text = toPlainText();
        // Splitting empty text gives one empty line, but a box the user clears has none.
        lines_ = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    });
}

void TextBox::insertLine(int index, const QString& line) {
    QString l = line;
    // CR LF goes first, or "a\r\nb" would become three lines instead of two.
    l.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList parts = l.split(QLatin1Char('\n'));
    for (int i = 0; i < parts.size(); ++i)
        lines_.insert(index + i, parts[i]);
    show();
}

void TextBox::removeLines(int first, int count) {
    lines_.remove(first, count);
    show();
}

void TextBox::setLines(const QStringList& lines) {
    lines_ = lines;
    show();
}

void TextBox::show() {
    // Unblocked, textChanged would rebuild the list and turn a single empty line into none.
    const QSignalBlocker block(this);
    setPlainText(lines_.join(QLatin1Char('\n')));
}

} // namespace toolkit
