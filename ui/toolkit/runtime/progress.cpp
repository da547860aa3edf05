// Progress dialogs for long work that runs inside a callback.
#include "ui/toolkit/runtime/conversions.h"
#include "ui/toolkit/runtime/registry.h"
#include "ui/toolkit/toolkit_testing.h"

#include <QApplication>
#include <QProgressDialog>

#include <algorithm>

namespace {

std::map<int, QPointer<QProgressDialog>>& dialogs() {
    static std::map<int, QPointer<QProgressDialog>> d;
    return d;
}
int nextDialog = 1;

// Modal from its first moment: while a progress dialog exists, even before
// it shows, the user's input reaches no window but the dialog itself (its
// Cancel button), and no window can be closed, so that no other callback
// runs while the work goes on.
class InputBlocker : public QObject {
  public:
    explicit InputBlocker(QProgressDialog* dialog) : QObject(dialog), dialog_(dialog) {
        qApp->installEventFilter(this);
    }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Close:
            break;
        default:
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(target);
        if (widget != nullptr && dialog_ && (widget == dialog_ || dialog_->isAncestorOf(widget)))
            return false;
        if (widget == nullptr && event->type() != QEvent::Close)
            return false; // reaches a widget next, and is judged there
        event->ignore();
        return true;
    }

  private:
    QPointer<QProgressDialog> dialog_;
};

std::map<int, QPointer<InputBlocker>>& blockers() {
    static std::map<int, QPointer<InputBlocker>> b;
    return b;
}

QProgressDialog* find(int handle) {
    auto it = dialogs().find(handle);
    return it == dialogs().end() ? nullptr : it->second.data();
}

} // namespace

int CreateProgressDialog(const char* title, const char* label, int cancelButton) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return UIE_NOT_INITIALIZED;
    auto* d = new QProgressDialog(QApplication::activeWindow());
    d->setWindowTitle(QString::fromUtf8(title ? title : ""));
    d->setLabelText(QString::fromUtf8(label ? label : ""));
    if (!cancelButton)
        d->setCancelButton(nullptr);
    d->setRange(0, 100);
    d->setWindowModality(Qt::ApplicationModal);
    d->setAutoClose(false);
    d->setAutoReset(false);
    d->setMinimumDuration(400); // ms: quick work shows no dialog
    d->setValue(0);
    const int handle = nextDialog++;
    blockers()[handle] = new InputBlocker(d); // owned by the dialog
    dialogs()[handle] = d;
    return handle;
}

int UpdateProgressDialog(int dialog, int percentDone, const char* label) {
    QProgressDialog* d = find(dialog);
    if (!d)
        return UIE_BAD_PANEL_HANDLE;
    if (label)
        d->setLabelText(QString::fromUtf8(label));
    d->setValue(std::clamp(percentDone, 0, 100));
    // The dialog is application-modal, so of the user's input only its own
    // Cancel button is delivered; it must be, even when the value stands still.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return d->wasCanceled() ? 1 : 0;
}

int DiscardProgressDialog(int dialog) {
    auto it = dialogs().find(dialog);
    if (it == dialogs().end())
        return UIE_BAD_PANEL_HANDLE;
    if (it->second) {
        // Input reaches the other windows again at once, not only once the
        // dialog itself is gone.
        if (auto blocker = blockers().find(dialog); blocker != blockers().end() && blocker->second)
            delete blocker->second.data();
        it->second->hide();
        it->second->deleteLater();
    }
    dialogs().erase(it);
    blockers().erase(dialog);
    return 0;
}

QWidget* GetProgressDialogWidget(int dialog) {
    return find(dialog);
}
