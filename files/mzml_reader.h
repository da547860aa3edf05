// mzML and mzXML through libpwizlite: each MS2 scan as a Spectrum, in file
// order, with the precursor's isotope envelope from the MS1 scan before it.
// The file is read one scan at a time: the reader holds the scan index, the
// latest MS1 scan's peaks and the current scan, whatever the file's size.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "files/msms_record.h"

namespace molvex {

/// How the precursor's isotope envelope is taken from the MS1 scan.
struct EnvelopeOptions {
    double ppm = 10.0;   ///< m/z tolerance of each envelope peak, ppm ...
    double mda = 2.0;    ///< ... and mDa: the wider window counts
    bool extract = true; ///< false: no envelope (Spectrum::ms1Envelope stays empty)
};

/// Mass difference of 13C and 12C, u: the step between isotope peaks of
/// charge 1 (13.00335484 u - 12 u).
inline constexpr double ISOTOPE_STEP_U = 1.0033548;
/// The most peaks an envelope holds, the monoisotopic one included.
inline constexpr std::size_t ENVELOPE_PEAK_LIMIT = 8;
/// An isotope peak weaker than this fraction of the monoisotopic peak ends
/// the envelope.
inline constexpr double ENVELOPE_FADE_FRACTION = 0.005;

/// The isotope envelope of a precursor in an MS1 peak list `ms1` (ascending
/// m/z): the peak nearest `precursorMz` within the tolerance is the
/// monoisotopic peak M; then for k = 1, 2, ... the most intense peak within
/// the tolerance of M's m/z + k * ISOTOPE_STEP_U / |charge| (charge 0 counts
/// as 1). The envelope ends at the first step with no such peak, or whose
/// peak is weaker than ENVELOPE_FADE_FRACTION of M, and holds at most
/// ENVELOPE_PEAK_LIMIT peaks. Steps are measured from M, not from the peak
/// before, so that m/z errors do not add up. Monoisotopic peak first; empty
/// when no peak lies within the tolerance of `precursorMz`; just M when M+1
/// is missing. When the instrument chose a heavier isotope as precursor, the
/// envelope starts there: nothing below the precursor is looked at.
std::vector<SpectrumPeak> isotopeEnvelope(const std::vector<SpectrumPeak>& ms1, double precursorMz,
                                          int charge, const EnvelopeOptions& options);

/// Centroids of a profile scan (points in ascending m/z): one peak per local
/// maximum, a point with a positive intensity not below the point before
/// it and above the point after it (a missing neighbour counts as 0; on a
/// flat top the last point is the apex). Its m/z is the intensity-weighted
/// mean m/z of the apex and its two neighbours, the centroid as IUPAC
/// defines it ("the average m/z value weighted by the intensity", Murray et
/// al., Pure Appl. Chem. 85, 1515-1609 (2013), doi:10.1351/PAC-REC-06-04-06),
/// over three points; its intensity is the apex's height. Noise maxima
/// become peaks too: no threshold is applied.
std::vector<SpectrumPeak> centroidProfile(const std::vector<SpectrumPeak>& profile);

/// Opens the mzML or mzXML file `path` (`format` mzml or mzxml; "-":
/// standard input, copied to a temporary file first, as the format needs
/// random access; a name ending in ".gz" is read decompressed). Never null:
/// a file that cannot be opened or is not of that format gives a reader
/// whose first next() fails naming it.
///
/// Each MS2 scan (ms level 2) gives one Spectrum, in file order:
/// - number: the scan's 1-based position among all scans of the file (MS1
///   scans included); line 0;
/// - title: the scan's native id ("scan=12", "controllerType=0
///   controllerNumber=1 scan=12"); scans: the number after "scan=" in it
///   ("" when it has none);
/// - precursorMz, precursorIntensity: the first selected ion's m/z and peak
///   intensity (0 when not given); an MS2 scan without a selected ion m/z
///   fails;
/// - charge: the selected ion's charge state signed by the scan's polarity
///   (positive or negative scan); with a polarity but no charge state, +1 or
///   -1; with neither polarity nor charge state, 0; with a charge state but
///   no polarity, the charge state as written;
/// - retentionTimeS: the scan start time in seconds (NaN when not given);
/// - peaks: ascending m/z, peaks of intensity 0 or less left out; a profile
///   scan is centroided first (centroidProfile);
/// - ms1Envelope: isotopeEnvelope() in the last MS1 scan before it (also
///   centroided when in profile); empty when there is none before it or
///   `envelope.extract` is false.
/// Opening reads the file's scan index, or, in a file without one, builds
/// it by reading the file through once (seconds for 1 GB): open off the
/// window's thread. bytesRead() estimates progress as the file's size times
/// the share of scans read. Errors name the file and, when in a scan, the scan
/// ("spectrum 7 \"scan=7\"").
std::unique_ptr<SpectrumReader> openPwizSpectrumReader(SpectrumFormat format,
                                                       const std::string& path,
                                                       const EnvelopeOptions& envelope = {});

/// As openPwizSpectrumReader, reading from scan `number` on (1-based, as
/// Spectrum::number counts them; the scan index gives random access), so
/// that one spectrum of a large file is read again without the scans
/// before it. Its first spectrum has no MS1 envelope unless an MS1 scan
/// lies between `number` and it.
std::unique_ptr<SpectrumReader> openPwizSpectrumReaderAt(SpectrumFormat format,
                                                         const std::string& path,
                                                         std::size_t number,
                                                         const EnvelopeOptions& envelope = {});

} // namespace molvex
