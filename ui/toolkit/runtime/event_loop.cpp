// Start-up and the event loop.
#include "ui/toolkit/runtime/registry.h"
#include "ui/toolkit/toolkit.h"

#include <QApplication>
#include <QColor>
#include <QEventLoop>
#include <QPalette>

#include <cstdio>
#include <cstring>

using namespace toolkit;

namespace {

// Whether Qt has a window system to start on: one named (QT_QPA_PLATFORM or
// -platform) or a display to reach. Without one Qt would end the process
// from inside its start-up, where no caller could answer the failure.
bool windowSystemGiven(int argc, char** argv) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
        !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    for (int i = 1; argv != nullptr && i < argc; ++i)
        if (argv[i] != nullptr &&
            (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0))
            return true;
    return false;
}

} // namespace

int InitUserInterface(int argc, char** argv) {
    if (QCoreApplication::instance())
        return qobject_cast<QApplication*>(QCoreApplication::instance()) ? 0 : UIE_NOT_INITIALIZED;
    if (!windowSystemGiven(argc, argv)) {
        const char* program =
            argv != nullptr && argc > 0 && argv[0] != nullptr ? argv[0] : "molvex";
        if (const char* slash = std::strrchr(program, '/'))
            program = slash + 1;
        std::fprintf(stderr, "%s: no display to open the windows on (DISPLAY is not set)\n",
                     program);
        return UIE_NOT_INITIALIZED;
    }
    // QApplication keeps references to both for its whole life.
    static int savedArgc = 0;
    static char* fallbackArgv[] = {const_cast<char*>("molvex"), nullptr};
    static QApplication* app = nullptr;
    savedArgc = argv ? argc : 1;
    app = new QApplication(savedArgc, argv ? argv : fallbackArgv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    // Dimmed text stays legible on the panels' grey: mid grey, not the
    // style's pale one, so that a dimmed control still says what it shows.
    QPalette palette = QApplication::palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x5A, 0x5A, 0x5A));
    QApplication::setPalette(palette);
    return app ? 0 : UIE_NOT_INITIALIZED;
}

int RunUserInterface() {
    if (!QCoreApplication::instance())
        return UIE_NOT_INITIALIZED;
    auto& reg = registry();
    QEventLoop loop;
    reg.loops.push_back(&loop);
    const int code = loop.exec();
    reg.loops.pop_back();
    return code;
}

int QuitUserInterface(int code) {
    auto& reg = registry();
    reg.quitRequested = true;
    reg.quitCode = code;
    if (!reg.loops.empty())
        reg.loops.back()->exit(code);
    return 0;
}

int ProcessSystemEvents() {
    if (!QCoreApplication::instance())
        return UIE_NOT_INITIALIZED;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return 0;
}
