// What the spectrum-file fuzzers check of every input: the reader ends
// (spectrum after spectrum, then the end or one failure), and what it
// gives is what it promises. A broken promise traps, so that the fuzzer
// keeps the input.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/msms_record.h"

namespace molvex::fuzz {

inline void require(bool condition) {
    if (!condition)
        __builtin_trap();
}

inline void readSpectra(SpectrumFormat format, const std::uint8_t* data, std::size_t size) {
    auto reader = spectrumReaderFromText(
        format, std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    Spectrum spectrum;
    std::size_t number = 0;
    for (;;) {
        const SpectrumReader::Status status = reader->next(spectrum);
        if (status == SpectrumReader::Status::end)
            break;
        if (status == SpectrumReader::Status::failed) {
            const Failure& failure = reader->failure();
            require(!failure.what.empty() && failure.file == "fuzz");
            // Input is quoted short: a message stays a line, whatever the input.
            require(failureMessage(failure).size() < 400);
            require(reader->next(spectrum) == SpectrumReader::Status::failed);
            break;
        }
        require(spectrum.number == ++number && spectrum.line > 0);
        require(std::isfinite(spectrum.precursorMz) && spectrum.precursorMz > 0);
        require(std::isfinite(spectrum.precursorIntensity) && spectrum.precursorIntensity >= 0);
        require(std::isnan(spectrum.retentionTimeS) ||
                (std::isfinite(spectrum.retentionTimeS) && spectrum.retentionTimeS >= 0));
        for (std::size_t i = 0; i < spectrum.peaks.size(); ++i) {
            const SpectrumPeak& peak = spectrum.peaks[i];
            require(peak.mz > 0 && peak.mz <= 1e6 && std::isfinite(peak.intensity) &&
                    peak.intensity >= 0);
            require(i == 0 || spectrum.peaks[i - 1].mz <= peak.mz);
        }
    }
    require(reader->bytesRead() == size && reader->bytesTotal() == size);
}

} // namespace molvex::fuzz
