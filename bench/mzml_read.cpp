// mzml_read: reads an mzML or mzXML file through the spectrum reader, as the
// command line and the Spectra window will, and prints how many MS2 scans,
// peaks and envelope peaks it gave, how long opening and reading took and
// the process's peak resident memory.
//
//   mzml_read [--no-ms1] FILE.mzML|FILE.mzXML
#include <chrono>
#include <cstdio>
#include <string>

#include <sys/resource.h>

#include "files/mzml_reader.h"

int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    molvex::EnvelopeOptions envelope;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--no-ms1")
            envelope.extract = false;
        else
            path = arg;
    }
    if (path.empty()) {
        std::fprintf(stderr, "usage: mzml_read [--no-ms1] FILE.mzML|FILE.mzXML\n");
        return 2;
    }
    const bool mzxml =
        path.find(".mzXML") != std::string::npos || path.find(".mzxml") != std::string::npos;
    const auto start = Clock::now();
    auto reader = molvex::openPwizSpectrumReader(
        mzxml ? molvex::SpectrumFormat::mzxml : molvex::SpectrumFormat::mzml, path, envelope);
    const auto opened = Clock::now();
    molvex::Spectrum spectrum;
    std::size_t spectra = 0, peaks = 0, envelopePeaks = 0;
    while (reader->next(spectrum) == molvex::SpectrumReader::Status::spectrum) {
        ++spectra;
        peaks += spectrum.peaks.size();
        envelopePeaks += spectrum.ms1Envelope.size();
    }
    const auto done = Clock::now();
    if (!reader->failure().what.empty()) {
        std::fprintf(stderr, "mzml_read: %s\n", molvex::failureMessage(reader->failure()).c_str());
        return 2;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "%zu MS2 scans, %zu peaks, %zu envelope peaks; %zu bytes; open %.2f s, read %.2f s; "
        "peak resident memory %ld MB\n",
        spectra, peaks, envelopePeaks, reader->bytesTotal(),
        std::chrono::duration<double>(opened - start).count(),
        std::chrono::duration<double>(done - opened).count(), usage.ru_maxrss / 1024);
    return 0;
}
