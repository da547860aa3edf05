// Stand-ins for every callback the program binds by name, for loading the real
// resource in tests and tools. Each records what it was called with.
#pragma once

#include "ui/toolkit/toolkit.h"

#include <span>
#include <string>
#include <vector>

struct RecordedCall {
    std::string name;
    int handle; // panel, or menu bar for menu callbacks
    int id;     // control or menu item; 0 for panel callbacks
    int event;  // 0 for menu callbacks
    int data1;
    int data2;
    int panel; // menu callbacks: the panel argument
};

// Calls made since the last ClearRecordedCalls.
std::vector<RecordedCall>& RecordedCalls();
void ClearRecordedCalls();
// What the next recorded control or panel callback returns (0 by default).
void SetRecordedCallbackResult(int result);

// Every callback name of the program, each bound to a recorder of its form.
std::span<const CallbackBinding> ProgramCallbacks();
