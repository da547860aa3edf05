// File > Save and File > Load of the element table.
#include "ui/callbacks.h"

void SAVE(int, int, void*, int) {}
void LOAD(int, int, void*, int) {}
