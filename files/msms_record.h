// MS/MS spectra as the readers give them: one record per spectrum, in file
// order, whatever the format (MGF, MSP, mzML, mzXML). The readers keep what
// the file says; which ion a spectrum is searched as is the caller's choice
// (an adduct given by the user, else the spectrum's own, else its charge).
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/model/failure.h"
#include "core/model/peak.h"

namespace molvex {

/// A peak of a spectrum: the core's measured peak (m/z, intensity).
using SpectrumPeak = Peak;

struct Spectrum {
    std::size_t number = 0;   ///< 1-based position in the file
    std::size_t line = 0;     ///< line where the record starts (text formats; 0: none)
    std::string title;        ///< TITLE / Name / native id ("" when the file has none)
    double precursorMz = 0.0; ///< the selected ion's m/z (0: none given)
    double precursorIntensity = 0.0;
    int charge = 0;     ///< signed; 0: not given
    std::string adduct; ///< as written in the file ("" when none)
    double retentionTimeS = std::numeric_limits<double>::quiet_NaN();
    std::string scans;               ///< SCANS= or the scan number ("" when none)
    std::vector<SpectrumPeak> peaks; ///< fragment peaks, ascending m/z
    /// The precursor's isotope envelope from the MS1 scan before it
    /// (mzML, mzXML): monoisotopic peak first. Empty when unknown.
    std::vector<SpectrumPeak> ms1Envelope;

    /// The name a user sees: the title, else the 1-based number.
    std::string name() const { return title.empty() ? std::to_string(number) : title; }
};

enum class SpectrumFormat { mgf, msp, mzml, mzxml };

/// Reads spectra one at a time, so that a large file streams.
class SpectrumReader {
  public:
    enum class Status { spectrum, end, failed };
    virtual ~SpectrumReader() = default;
    /// The next spectrum into `out`; `end` after the last; `failed` on bad
    /// input or a read error, failure() then says what and where (file,
    /// line, spectrum). After `end` or `failed` every call returns the same.
    virtual Status next(Spectrum& out) = 0;
    const Failure& failure() const { return failure_; }
    /// Bytes read so far and the file's size (0 when unknown: a pipe), for progress.
    virtual std::size_t bytesRead() const = 0;
    virtual std::size_t bytesTotal() const = 0;

  protected:
    Failure failure_;
};

/// Opens `path` ("-": standard input; a name ending in ".gz" is read
/// decompressed) as `format`; the MGF and MSP readers' source opens with
/// what they take and refuse. Never null: a file that cannot be opened
/// gives a reader whose first next() fails naming it.
std::unique_ptr<SpectrumReader> openSpectrumReader(SpectrumFormat format, const std::string& path);

/// A reader of spectra held in memory (a peak list pasted or loaded
/// whole, a test's or a fuzzer's input), named `shownName` in its
/// failures. MGF and MSP only: the other formats give a reader whose first
/// next() fails.
std::unique_ptr<SpectrumReader> spectrumReaderFromText(SpectrumFormat format, std::string text,
                                                       std::string shownName);

/// The longest line the text readers (MGF, MSP) take, bytes without its
/// line end; a longer one is an error naming its line.
inline constexpr std::size_t SPECTRUM_LINE_LIMIT = std::size_t{1} << 20;

} // namespace molvex
