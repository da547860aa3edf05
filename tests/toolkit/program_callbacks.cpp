#include "tests/toolkit/program_callbacks.h"

#include "resources/molvex.h"

namespace {

int nextResult = 0;

int recordCtrl(const char* name, int panel, int control, int event, int d1, int d2) {
    RecordedCalls().push_back({name, panel, control, event, d1, d2, 0});
    return nextResult;
}
int recordPanel(const char* name, int panel, int event, int d1, int d2) {
    RecordedCalls().push_back({name, panel, 0, event, d1, d2, panel});
    return nextResult;
}
void recordMenu(const char* name, int bar, int item, int panel) {
    RecordedCalls().push_back({name, bar, item, 0, 0, 0, panel});
}

// One recorder per callback the resource names, from the generated list.
#define RECORD_CONTROL(n)                                                                          \
    int n(int p, int c, int e, void*, int d1, int d2) {                                            \
        return recordCtrl(#n, p, c, e, d1, d2);                                                    \
    }
#define RECORD_PANEL(n)                                                                            \
    int n(int p, int e, void*, int d1, int d2) {                                                   \
        return recordPanel(#n, p, e, d1, d2);                                                      \
    }
#define RECORD_MENU(n)                                                                             \
    void n(int b, int i, void*, int p) {                                                           \
        recordMenu(#n, b, i, p);                                                                   \
    }

namespace cb {
MOLVEX_CALLBACK_LIST(RECORD_CONTROL, RECORD_PANEL, RECORD_MENU)
} // namespace cb

#define BIND_CONTROL(n) CallbackBinding{#n, cb::n, nullptr, nullptr},
#define BIND_PANEL(n) CallbackBinding{#n, nullptr, cb::n, nullptr},
#define BIND_MENU(n) CallbackBinding{#n, nullptr, nullptr, cb::n},
const CallbackBinding bindings[] = {MOLVEX_CALLBACK_LIST(BIND_CONTROL, BIND_PANEL, BIND_MENU)};

} // namespace

std::vector<RecordedCall>& RecordedCalls() {
    static std::vector<RecordedCall> calls;
    return calls;
}

void ClearRecordedCalls() {
    RecordedCalls().clear();
}

void SetRecordedCallbackResult(int result) {
    nextResult = result;
}

std::span<const CallbackBinding> ProgramCallbacks() {
    return bindings;
}
