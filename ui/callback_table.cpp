#include "ui/callbacks.h"

#include <array>

namespace {

constexpr CallbackBinding ctrl(const char* name, CtrlCallbackPtr fn) { return {name, fn, nullptr, nullptr}; }
constexpr CallbackBinding panel(const char* name, PanelCallbackPtr fn) { return {name, nullptr, fn, nullptr}; }
constexpr CallbackBinding menu(const char* name, MenuCallbackPtr fn) { return {name, nullptr, nullptr, fn}; }

const std::array kCallbacks = {
    ctrl("Mode_Callback", Mode_Callback),
    ctrl("Mini_Mode_Callback", Mini_Mode_Callback),
    ctrl("Charge_callback", Charge_callback),
    ctrl("TableEditBig", TableEditBig),
    ctrl("TableEditMini", TableEditMini),
    menu("SwitchToMini", SwitchToMini),
    menu("SwitchToNorm", SwitchToNorm),
    panel("Exit_callback", Exit_callback),
    menu("CloseProg", CloseProg),
    ctrl("Go", Go),
    ctrl("DATA", DATA),
    ctrl("ElemControl", ElemControl),
    panel("EXIT_ELEM", EXIT_ELEM),
    ctrl("InsertElem", InsertElem),
    ctrl("DeleteElement", DeleteElement),
    ctrl("CHONS_Callback", CHONS_Callback),
    ctrl("PFAS_Callback", PFAS_Callback),
    ctrl("PFASExtended_Callback", PFASExtended_Callback),
    ctrl("CommonIso", CommonIso),
    ctrl("AddIsot", AddIsot),
    ctrl("Done", Done),
    ctrl("ResultsTable", ResultsTable),
    ctrl("ResultsCallback", ResultsCallback),
    ctrl("NewMass_Callback", NewMass_Callback),
    menu("BackCallback", BackCallback),
    menu("GoMini", GoMini),
    ctrl("CloseCallback", CloseCallback),
    panel("Results_Callback", Results_Callback),
    menu("SAVE", SAVE),
    menu("LOAD", LOAD),
    menu("SwitchToRefBuild", SwitchToRefBuild),
    ctrl("AddRef_callback", AddRef_callback),
    ctrl("ClearList_callback", ClearList_callback),
    ctrl("ExitRef_callback", ExitRef_callback),
    ctrl("Neutral_callback", Neutral_callback),
};

} // namespace

std::span<const CallbackBinding> programCallbacks() { return kCallbacks; }
