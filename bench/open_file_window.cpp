// open_file_window_bench: the desktop program started headless, a spectrum file
// opened in its Spectra window as File > "Open Spectra..." opens it (read
// on a worker thread behind the progress dialog), then its last spectrum
// searched over C H N O at 5 ppm; prints the time of each step, the
// spectra listed and the process's peak resident memory.
//
//   QT_QPA_PLATFORM=offscreen open_file_window_bench FILE
#include <chrono>
#include <cstdio>
#include <string>

#include <sys/resource.h>

#include "core/chemistry/catalogue.h"
#include "ui/callbacks.h"
#include "ui/msms_window.h"

int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    if (argc != 2) {
        std::fprintf(stderr, "usage: open_file_window_bench FILE\n");
        return 2;
    }
    int one = 1;
    char name[] = "open_file_window_bench";
    char* args[] = {name, nullptr};
    if (StartMolvex(one, args) < 0)
        return 2;
    std::string told;
    SetMessagePopupHandler([&](const std::string&, const std::string& text) { told = text; });
    const auto start = Clock::now();
    openSpectraFile(argv[1]);
    const auto listed = Clock::now();
    const std::size_t count = listedSpectra().spectra.size();
    if (count == 0) {
        std::fprintf(stderr, "open_file_window_bench: %s\n", told.c_str());
        return 2;
    }
    for (const molvex::PeriodicEntry& entry : molvex::periodicEntries()) {
        const std::string element = entry.name;
        if (element == "Carbon" || element == "Hydrogen" || element == "Nitrogen" ||
            element == "Oxygen")
            addElement(entry.name, entry.valence, entry.exactMassU, 0, -1);
    }
    SetCtrlVal(state.panels.panelHandle, PANEL_ERROR, 5.0);
    searchListedSpectrum(static_cast<int>(count));
    const auto searched = Clock::now();
    int rows = 0;
    if (state.panels.results_panel > 0)
        GetNumTableRows(state.panels.results_panel, RESULTS_TABLE, &rows);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%zu spectra listed in %.2f s; the last searched in %.2f s (%d rows%s%s); "
                "peak memory %.0f MB\n",
                count, std::chrono::duration<double>(listed - start).count(),
                std::chrono::duration<double>(searched - listed).count(), rows,
                told.empty() ? "" : ", told: ", told.c_str(),
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    EndMolvex();
    return 0;
}
