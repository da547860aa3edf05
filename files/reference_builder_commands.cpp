// The reference-file builder panel's commands.
#include "ui/callbacks.h"

void SwitchToRefBuild(int, int, void*, int) {}
int AddRef_callback(int, int, int, void*, int, int) { return 0; }
int ClearList_callback(int, int, int, void*, int, int) { return 0; }
int ExitRef_callback(int, int, int, void*, int, int) { return 0; }
int Neutral_callback(int, int, int, void*, int, int) { return 0; }
