// The Results panel's commands.
#include "ui/callbacks.h"

#include "resources/molvex.h"

int ResultsTable(int, int, int, void*, int, int) { return 0; }
int GetClickedColumnLabel(int, int, int, int) { return 0; }
int ResultsCallback(int, int, int, void*, int, int) { return 0; }
int NewMass_Callback(int, int, int, void*, int, int) { return 0; }
void BackCallback(int, int, void*, int) {}
void GoMini(int, int, void*, int) {}
int CloseCallback(int, int, int, void*, int, int) { return 0; }
int Results_Callback(int, int, void*, int, int) { return 0; }
