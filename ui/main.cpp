// Molvex: molecular-formula calculator for high-resolution mass spectrometry.
#include "ui/callbacks.h"

int main(int argc, char** argv) {
    if (StartMolvex(argc, argv) < 0)
        return -1;
    RunUserInterface();
    EndMolvex();
    return 0;
}
