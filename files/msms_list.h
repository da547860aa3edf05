// The spectra of one file as a list to choose from: what each shows (name
// or scan, retention time, precursor, charge, adduct, number of peaks) and
// its MS1 envelope for every spectrum, its peaks only while they fit a
// memory cap. A spectrum whose peaks were not kept is read again from the
// file when it is chosen, so that a file of any size lists in bounded memory.
// Both run off the window's thread: they take a cancel flag and report
// progress.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/model/failure.h"
#include "files/msms_record.h"

namespace molvex {

/// The format a spectrum file's name ends in, case-insensitive, also
/// before ".gz": ".mgf", ".msp", ".mzML", ".mzXML" ("a.MGF.gz" is MGF).
/// None for any other name.
std::optional<SpectrumFormat> spectrumFormatOfName(const std::string& path);

/// One spectrum of the list. `spectrum.peaks` holds its peaks when
/// `peaksKept`, else nothing (readListedSpectrum reads them again).
struct ListedSpectrum {
    Spectrum spectrum;
    std::size_t peakCount = 0;
    bool peaksKept = true;
};

struct SpectrumList {
    std::string path;
    SpectrumFormat format = SpectrumFormat::mgf;
    /// In file order; a deque, so that a list of millions grows without
    /// copying itself (a vector's growth would hold it twice for a moment).
    std::deque<ListedSpectrum> spectra;
};

/// The most bytes of peaks a list keeps (16 bytes a peak): 128 MB.
inline constexpr std::size_t LISTED_PEAK_BYTES = std::size_t{128} << 20;

/// What long reading takes besides the file: a flag that stops it (may be
/// null) and a report of the share done, 0 to 1 (may be empty).
struct ReadControl {
    const std::atomic<bool>* cancel = nullptr;
    std::function<void(double fraction)> progress;
};

/// How a listing or a re-reading ended.
enum class ListEnd { done, cancelled, failed };

/// Lists every spectrum of `path` read as `format`, keeping peaks while
/// their bytes stay within `peakBytes`. Failed: `failure` says what and
/// where (file, line, spectrum), `list` is left as it was; cancelled: too.
ListEnd listSpectra(const std::string& path, SpectrumFormat format, const ReadControl& control,
                    SpectrumList& list, Failure& failure,
                    std::size_t peakBytes = LISTED_PEAK_BYTES);

/// Spectrum `index` (0-based in `list.spectra`) whole, with its peaks and
/// its listed envelope: the kept one, or read again from the file (an
/// mzML or mzXML scan through the file's scan index; an MGF or MSP file
/// from its start up to it). The file changed since it was listed (that
/// spectrum gone, or another name or precursor): failed.
ListEnd readListedSpectrum(const SpectrumList& list, std::size_t index, const ReadControl& control,
                           Spectrum& out, Failure& failure);

} // namespace molvex
