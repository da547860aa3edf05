// Progress dialogs for long work that runs inside a callback.
#include "ui/toolkit/internal.h"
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
        it->second->hide();
        it->second->deleteLater();
    }
    dialogs().erase(it);
    return 0;
}

QWidget* GetProgressDialogWidget(int dialog) {
    return find(dialog);
}
