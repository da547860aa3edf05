// Pop-ups through replaceable handlers; the defaults are Qt's own dialogs.
#include "ui/toolkit/runtime/conversions.h"
#include "ui/toolkit/runtime/registry.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

using namespace toolkit;

namespace {

void defaultMessage(const std::string& title, const std::string& message) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title),
                    QString::fromStdString(message), QMessageBox::Ok, QApplication::activeWindow());
    // Word for word: a file name or a name read from a file that looks like
    // markup is shown as it is, line breaks included.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// "*.csv" and "*.csv;*.txt" into the dialog's filters, with "All Files" last.
QStringList filtersFor(const FileSelectRequest& r) {
    QStringList filters;
    auto add = [&filters](const std::string& spec) {
        if (spec.empty())
            return;
        QString s = QString::fromStdString(spec);
        s.replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString f = s + QStringLiteral(" (") + s + QLatin1Char(')');
        if (!filters.contains(f))
            filters << f;
    };
    add(r.defaultFileSpec);
    add(r.fileTypeList);
    if (!r.restrictExtension)
        filters << QStringLiteral("All Files (*)");
    return filters;
}

FileSelectAnswer defaultFileSelect(const FileSelectRequest& r) {
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(r.title),
                       QString::fromStdString(r.defaultDirectory));
    dialog.setNameFilters(filtersFor(r));
    const bool save = r.buttonLabel == VAL_SAVE_BUTTON;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(r.buttonLabel == VAL_LOAD_BUTTON ? QFileDialog::ExistingFile
                                                        : QFileDialog::AnyFile);
    if (!r.allowMakeDirectory)
        dialog.setOption(QFileDialog::ReadOnly, !save);
    const QString spec = QString::fromStdString(r.defaultFileSpec);
    if (save && spec.startsWith(QStringLiteral("*.")))
        dialog.setDefaultSuffix(spec.mid(2));
    // With the extension restricted only a file of the pattern's kind is
    // taken: a name typed with another extension is refused with a word and
    // the dialog opens again where it was (Qt's own dialog takes any name).
    QStringList patterns;
    for (const std::string& list : {r.defaultFileSpec, r.fileTypeList})
        for (const QString& one :
             QString::fromStdString(list).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << one.trimmed();
    FileSelectAnswer answer;
    QString path;
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return answer;
        path = QDir::toNativeSeparators(dialog.selectedFiles().first());
        const QFileInfo chosen(path);
        if (!r.restrictExtension || patterns.isEmpty() || QDir::match(patterns, chosen.fileName()))
            break;
        const QString message =
            QStringLiteral("Only files of the type %1 can be chosen here; \"%2\" is not one.")
                .arg(patterns.join(QStringLiteral(", ")), chosen.fileName());
        MessagePopup(r.title.c_str(), message.toStdString().c_str());
        dialog.setDirectory(chosen.absolutePath());
    }
    answer.path = path.toStdString();
    answer.status = QFileInfo::exists(path) ? VAL_EXISTING_FILE_SELECTED : VAL_NEW_FILE_SELECTED;
    return answer;
}

// A message, a plain-text field (a fixed-pitch face, so columns of numbers
// line up) and OK / Cancel.
TextEntryAnswer defaultTextEntry(const TextEntryRequest& r) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QString::fromStdString(r.title));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QString::fromStdString(r.message), &dialog);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* field = new QPlainTextEdit(&dialog);
    field->setPlainText(QString::fromStdString(r.text));
    field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    field->setTabChangesFocus(true);
    field->setMinimumSize(320, 200);
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    if (r.action && !r.buttonLabel.empty()) {
        QPushButton* extra = buttons->addButton(mnemonicText(QString::fromStdString(r.buttonLabel)),
                                                QDialogButtonBox::ActionRole);
        extra->setAutoDefault(false);
        const TextEntryAction action = r.action;
        QObject::connect(extra, &QPushButton::clicked, field, [action, field] {
            std::string text = field->toPlainText().toStdString();
            if (action(text))
                field->setPlainText(QString::fromStdString(text));
        });
    }
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    field->setFocus();
    TextEntryAnswer answer;
    answer.ok = dialog.exec() == QDialog::Accepted;
    if (answer.ok)
        answer.text = field->toPlainText().toStdString();
    return answer;
}

TextEntryPopupHandler& textEntryHandler() {
    static TextEntryPopupHandler h;
    return h;
}

MessagePopupHandler& messageHandler() {
    static MessagePopupHandler h;
    return h;
}

FileSelectPopupHandler& fileHandler() {
    static FileSelectPopupHandler h;
    return h;
}

std::string str(const char* s) {
    return s ? std::string(s) : std::string();
}

} // namespace

MessagePopupHandler SetMessagePopupHandler(MessagePopupHandler handler) {
    return std::exchange(messageHandler(), std::move(handler));
}

FileSelectPopupHandler SetFileSelectPopupHandler(FileSelectPopupHandler handler) {
    return std::exchange(fileHandler(), std::move(handler));
}

int MessagePopup(const char* title, const char* message) {
    if (messageHandler()) {
        // A copy: the handler may replace itself while it runs.
        const MessagePopupHandler h = messageHandler();
        h(str(title), str(message));
        return 0;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return UIE_NOT_INITIALIZED;
    defaultMessage(str(title), str(message));
    return 0;
}

int FileSelectPopup(const char* defaultDirectory, const char* defaultFileSpec,
                    const char* fileTypeList, const char* title, int buttonLabel,
                    int restrictDirectory, int restrictExtension, int allowCancel,
                    int allowMakeDirectory, char* path, std::size_t size) {
    if (!path || size == 0)
        return UIE_BUFFER_TOO_SMALL;
    path[0] = '\0';
    FileSelectRequest r;
    r.defaultDirectory = str(defaultDirectory);
    r.defaultFileSpec = str(defaultFileSpec);
    r.fileTypeList = str(fileTypeList);
    r.title = str(title);
    r.buttonLabel = buttonLabel;
    r.restrictDirectory = restrictDirectory != 0;
    r.restrictExtension = restrictExtension != 0;
    r.allowCancel = allowCancel != 0;
    r.allowMakeDirectory = allowMakeDirectory != 0;
    FileSelectAnswer a;
    if (fileHandler()) {
        const FileSelectPopupHandler h = fileHandler();
        a = h(r);
    } else if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        a = defaultFileSelect(r);
    } else {
        return UIE_NOT_INITIALIZED;
    }
    if (a.status <= VAL_NO_FILE_SELECTED)
        return a.status < 0 ? a.status : VAL_NO_FILE_SELECTED;
    if (a.status > VAL_NEW_FILE_SELECTED)
        return UIE_BAD_PATH;
    if (a.path.empty())
        return UIE_BAD_PATH; // a file was "chosen" but has no name
    // A path cut short would name another file: refuse it rather than truncate.
    if (a.path.size() >= size)
        return UIE_BUFFER_TOO_SMALL;
    a.path.copy(path, a.path.size());
    path[a.path.size()] = '\0';
    return a.status;
}

int FileSelectPopupEx(const char* defaultDirectory, const char* defaultFileSpec,
                      const char* fileTypeList, const char* title, int buttonLabel,
                      int restrictDirectory, int restrictExtension, char* path, std::size_t size) {
    return FileSelectPopup(defaultDirectory, defaultFileSpec, fileTypeList, title, buttonLabel,
                           restrictDirectory, restrictExtension, 1, 1, path, size);
}

TextEntryPopupHandler SetTextEntryPopupHandler(TextEntryPopupHandler handler) {
    return std::exchange(textEntryHandler(), std::move(handler));
}

int TextEntryPopup(const char* title, const char* message, std::string* text) {
    return TextEntryPopup(title, message, text, nullptr, {});
}

int TextEntryPopup(const char* title, const char* message, std::string* text,
                   const char* buttonLabel, TextEntryAction action) {
    if (!text)
        return UIE_BAD_ATTRIBUTE_VALUE;
    TextEntryRequest r{str(title), str(message), *text, str(buttonLabel), std::move(action)};
    TextEntryAnswer a;
    if (textEntryHandler()) {
        const TextEntryPopupHandler h = textEntryHandler();
        a = h(r);
    } else if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        a = defaultTextEntry(r);
    } else {
        return UIE_NOT_INITIALIZED;
    }
    if (!a.ok)
        return 0;
    *text = a.text;
    return 1;
}
