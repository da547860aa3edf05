// Multi-line text box. Keeps its lines itself, so that "no lines" and "one
// empty line" differ as the program expects; the user's typing updates them.
#pragma once

#include <QPlainTextEdit>
#include <QStringList>

namespace toolkit {

class TextBox : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit TextBox(QWidget* parent);

    const QStringList& lines() const { return lines_; }
    // Program writes: no signal.
    void insertLine(int index, const QString& line);
    void removeLines(int first, int count);
    void setLines(const QStringList& lines);

  private:
    void show();
    QStringList lines_;
};

} // namespace toolkit
