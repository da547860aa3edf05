#include "tests/toolkit/program_callbacks.h"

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

#define CTRL(n)                                                                                    \
    int n(int p, int c, int e, void*, int d1, int d2) {                                            \
        return recordCtrl(#n, p, c, e, d1, d2);                                                    \
    }
#define PANEL_CB(n)                                                                                \
    int n(int p, int e, void*, int d1, int d2) {                                                   \
        return recordPanel(#n, p, e, d1, d2);                                                      \
    }
#define MENU(n)                                                                                    \
    void n(int b, int i, void*, int p) {                                                           \
        recordMenu(#n, b, i, p);                                                                   \
    }

namespace cb {
CTRL(TableEditBig)
CTRL(TableEditMini)
CTRL(Mode_Callback)
CTRL(Mini_Mode_Callback)
CTRL(Charge_callback)
CTRL(Go)
CTRL(DeleteElement)
CTRL(PFASExtended_Callback)
CTRL(PFAS_Callback)
CTRL(CHONS_Callback)
CTRL(CommonIso)
CTRL(DATA)
CTRL(ResultsTable)
CTRL(ResultsCallback)
CTRL(CloseCallback)
CTRL(NewMass_Callback)
CTRL(ElemControl)
CTRL(InsertElem)
CTRL(AddIsot)
CTRL(Done)
CTRL(AddRef_callback)
CTRL(ClearList_callback)
CTRL(ExitRef_callback)
CTRL(Neutral_callback)
PANEL_CB(EXIT_ELEM)
PANEL_CB(Exit_callback)
PANEL_CB(Results_Callback)
MENU(SAVE)
MENU(LOAD)
MENU(SwitchToMini)
MENU(SwitchToRefBuild)
MENU(SwitchToNorm)
MENU(CloseProg)
MENU(GoMini)
MENU(BackCallback)
} // namespace cb

#define C(n)                                                                                       \
    { #n, cb::n, nullptr, nullptr }
#define P(n)                                                                                       \
    { #n, nullptr, cb::n, nullptr }
#define M(n)                                                                                       \
    { #n, nullptr, nullptr, cb::n }
const CallbackBinding bindings[] = {
    C(TableEditBig),
    C(TableEditMini),
    C(Mode_Callback),
    C(Mini_Mode_Callback),
    C(Charge_callback),
    C(Go),
    C(DeleteElement),
    C(PFASExtended_Callback),
    C(PFAS_Callback),
    C(CHONS_Callback),
    C(CommonIso),
    C(DATA),
    C(ResultsTable),
    C(ResultsCallback),
    C(CloseCallback),
    C(NewMass_Callback),
    C(ElemControl),
    C(InsertElem),
    C(AddIsot),
    C(Done),
    C(AddRef_callback),
    C(ClearList_callback),
    C(ExitRef_callback),
    C(Neutral_callback),
    P(EXIT_ELEM),
    P(Exit_callback),
    P(Results_Callback),
    M(SAVE),
    M(LOAD),
    M(SwitchToMini),
    M(SwitchToRefBuild),
    M(SwitchToNorm),
    M(CloseProg),
    M(GoMini),
    M(BackCallback),
};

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
