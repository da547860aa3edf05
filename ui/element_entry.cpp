// Periodic table and element entry.
#include "ui/callbacks.h"

#include "resources/molvex.h"

int DATA(int, int, int, void*, int, int) { return 0; }
void elementWin(CurrentElement, int) {}
int ElemControl(int, int, int, void*, int, int) { return 0; }
int EXIT_ELEM(int, int, void*, int, int) { return 0; }
int InsertElem(int, int, int, void*, int, int) { return 0; }
int DeleteElement(int, int, int, void*, int, int) { return 0; }
