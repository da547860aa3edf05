// A panel's window: closing it asks the panel's callback, and a sizable
// panel's anchored controls follow the edges as the user enlarges it.
#include "ui/toolkit/widgets/panel_window.h"

#include "ui/toolkit/runtime/registry.h"
#include "ui/toolkit/widgets/panel_builder.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QResizeEvent>

namespace toolkit {

PanelWindow::PanelWindow(int handle, QWidget* parent)
    : QWidget(parent, parent ? Qt::Widget : Qt::Window), handle_(handle) {}

void PanelWindow::closeEvent(QCloseEvent* event) {
    // The window stays; the panel's callback decides what closing means.
    event->ignore();
    raisePanelEvent(handle_, EVENT_CLOSE, 0, 0);
}

void PanelWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Panel* p = findPanel(handle_);
    if (!p || !p->client || p->homeSize.isEmpty())
        return;
    // Only a sizable panel changes size after loading: the menu bar and the
    // client area take the new width and height, and the anchored controls
    // follow the edges they are anchored to.
    MenuBar* bar = findMenuBar(p->menuBar);
    const int barHeight = bar && bar->bar ? bar->bar->height() : 0;
    if (bar && bar->bar)
        bar->bar->resize(width(), barHeight);
    p->client->resize(width(), height() - barHeight);
    const QSize grown = p->client->size() - p->homeSize;
    for (auto& [id, c] : p->controls) {
        if (c.anchor == Anchor::TopLeft || !c.body)
            continue;
        QRect g = c.homeGeometry;
        if (c.anchor == Anchor::Grow)
            g.adjust(0, 0, grown.width(), grown.height());
        else
            g.translate(c.anchor == Anchor::BottomRight ? grown.width() : 0, grown.height());
        c.body->setGeometry(g);
        placeLabel(c);
    }
}

} // namespace toolkit
