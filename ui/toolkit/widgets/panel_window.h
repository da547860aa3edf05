#pragma once

#include <QWidget>

class QCloseEvent;
class QResizeEvent;

namespace toolkit {

// A top-level (or child) panel: optional menu bar over the client area.
class PanelWindow : public QWidget {
    Q_OBJECT
  public:
    PanelWindow(int handle, QWidget* parent);
    int handle() const { return handle_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    int handle_;
};

} // namespace toolkit
