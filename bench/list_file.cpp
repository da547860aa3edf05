// list_file_bench: lists a spectrum file as the Spectra window does
// (listSpectra, peaks kept up to the cap), then reads its last spectrum
// again as choosing it does, and prints the spectra listed, the peaks kept,
// the time of each step and the process's peak resident memory.
//
//   list_file_bench [--cap MB] FILE (.mgf, .msp, .mzML, .mzXML, .gz of each)
//
// --cap: the bytes of peaks kept (default LISTED_PEAK_BYTES, 128 MB), to
// measure reading a spectrum again from the file.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/resource.h>

#include "files/msms_list.h"

int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    std::size_t cap = molvex::LISTED_PEAK_BYTES;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--cap" && i + 1 < argc)
            cap = static_cast<std::size_t>(std::atof(argv[++i]) * 1024 * 1024);
        else
            path = arg;
    }
    if (path.empty()) {
        std::fprintf(stderr, "usage: list_file_bench [--cap MB] FILE\n");
        return 2;
    }
    const auto format = molvex::spectrumFormatOfName(path);
    if (!format) {
        std::fprintf(stderr, "list_file_bench: no spectrum format ends the name %s\n",
                     path.c_str());
        return 2;
    }
    const auto start = Clock::now();
    molvex::SpectrumList list;
    molvex::Failure failure;
    if (molvex::listSpectra(path, *format, {}, list, failure, cap) != molvex::ListEnd::done) {
        std::fprintf(stderr, "list_file_bench: %s\n", molvex::failureMessage(failure).c_str());
        return 2;
    }
    const auto listed = Clock::now();
    std::size_t peaks = 0, kept = 0, keptPeaks = 0;
    for (const molvex::ListedSpectrum& s : list.spectra) {
        peaks += s.peakCount;
        if (s.peaksKept) {
            ++kept;
            keptPeaks += s.peakCount;
        }
    }
    molvex::Spectrum last;
    double again = 0.0;
    if (!list.spectra.empty()) {
        if (molvex::readListedSpectrum(list, list.spectra.size() - 1, {}, last, failure) !=
            molvex::ListEnd::done) {
            std::fprintf(stderr, "list_file_bench: %s\n", molvex::failureMessage(failure).c_str());
            return 2;
        }
        again = std::chrono::duration<double>(Clock::now() - listed).count();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%zu spectra, %zu peaks, peaks of %zu spectra kept (%zu peaks)\n"
                "listing %.2f s, the last spectrum read again %.2f s (%zu peaks), "
                "peak memory %.0f MB\n",
                list.spectra.size(), peaks, kept, keptPeaks,
                std::chrono::duration<double>(listed - start).count(), again, last.peaks.size(),
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
