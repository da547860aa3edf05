// Search All Spectra on the desktop program's own path, timed from the
// command to the filled window: the main panel's element table filled with
// the given symbols (automatic maxima), the tolerance typed, the file
// searched, and the window's table saved as CSV for a comparison with
// molvex-search (bench/search_all.sh does both).
//
//   QT_QPA_PLATFORM=offscreen build/bench/search_all_bench FILE.mgf PPM OUT.csv C H N O ...
#include "core/chemistry/catalogue.h"
#include "resources/molvex.h"
#include "ui/callbacks.h"
#include "ui/search_all_msms.h"
#include "ui/toolkit/toolkit_testing.h"

#include <QAbstractButton>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s FILE.mgf PPM OUT.csv SYMBOL...\n", argv[0]);
        return 2;
    }
    if (StartMolvex(argc, argv) != 0)
        return 1;
    for (int a = 4; a < argc; ++a) {
        bool found = false;
        for (const molvex::PeriodicEntry& entry : molvex::periodicEntries())
            if (std::string(entry.symbol) == argv[a]) {
                addElement(entry.name, entry.valence, entry.exactMassU, 0, -1);
                found = true;
            }
        if (!found) {
            std::fprintf(stderr, "unknown symbol %s\n", argv[a]);
            return 2;
        }
    }
    SetCtrlVal(state.panels.panelHandle, PANEL_ERROR, std::atof(argv[2]));
    std::string message;
    SetMessagePopupHandler([&](const std::string&, const std::string& text) { message = text; });

    const auto start = std::chrono::steady_clock::now();
    searchAllSpectra(argv[1], molvex::SpectrumFormat::mgf);
    ProcessSystemEvents();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int panel = searchAllSpectraPanel();
    if (panel <= 0 || !message.empty()) {
        std::fprintf(stderr, "no table: %s\n", message.c_str());
        return 1;
    }
    int rows = 0;
    GetNumTableRows(panel, SEARCHALL_TABLE, &rows);
    std::printf("%d spectra searched and shown in %.2f s\n", rows, seconds);

    SetFileSelectPopupHandler([&](const FileSelectRequest&) {
        return FileSelectAnswer{VAL_NEW_FILE_SELECTED, argv[3]};
    });
    static_cast<QAbstractButton*>(GetCtrlWidget(panel, SEARCHALL_SAVE))->click();
    EndMolvex();
    return message.empty() ? 0 : 1;
}
