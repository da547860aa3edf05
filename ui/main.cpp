// Molvex: molecular-formula calculator for high-resolution mass spectrometry.
#include <cstdio>
#include <cstring>

#include "molvex_version.h"
#include "ui/callbacks.h"

int main(int argc, char** argv) {
    // Answered before the window system is started, so it works without a display.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("molvex %s\n", molvex::VERSION);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    if (StartMolvex(argc, argv) < 0)
        return -1;
    RunUserInterface();
    EndMolvex();
    return 0;
}
