#include "ui/callbacks.h"

namespace {

#define MOLVEX_BIND_CONTROL(name) CallbackBinding{#name, name, nullptr, nullptr},
#define MOLVEX_BIND_PANEL(name) CallbackBinding{#name, nullptr, name, nullptr},
#define MOLVEX_BIND_MENU(name) CallbackBinding{#name, nullptr, nullptr, name},

const CallbackBinding kCallbacks[] = {
    MOLVEX_CALLBACK_LIST(MOLVEX_BIND_CONTROL, MOLVEX_BIND_PANEL, MOLVEX_BIND_MENU)};

#undef MOLVEX_BIND_CONTROL
#undef MOLVEX_BIND_PANEL
#undef MOLVEX_BIND_MENU

} // namespace

std::span<const CallbackBinding> programCallbacks() {
    return kCallbacks;
}
