// Element presets and common isotopes.
#include "ui/callbacks.h"

#include "resources/molvex.h"

int CHONS_Callback(int, int, int, void*, int, int) { return 0; }
int PFAS_Callback(int, int, int, void*, int, int) { return 0; }
int PFASExtended_Callback(int, int, int, void*, int, int) { return 0; }
int CommonIso(int, int, int, void*, int, int) { return 0; }
int AddIsot(int, int, int, void*, int, int) { return 0; }
void InsertToTable(CurrentElement) {}
int Done(int, int, int, void*, int, int) { return 0; }
