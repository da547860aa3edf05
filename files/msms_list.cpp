#include "files/msms_list.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "files/mzml_reader.h"

namespace molvex {
namespace {

bool endsWith(const std::string& lower, const std::string& ending) {
    return lower.size() > ending.size() &&
           lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0;
}

bool cancelled(const ReadControl& control) {
    return control.cancel != nullptr && control.cancel->load();
}

void report(const ReadControl& control, const SpectrumReader& reader) {
    if (control.progress && reader.bytesTotal() > 0)
        control.progress(std::min(1.0, static_cast<double>(reader.bytesRead()) /
                                           static_cast<double>(reader.bytesTotal())));
}

/// The next spectrum of `reader` into `spectrum`: nullopt when one was
/// read or the file ended (`end`), else how the work ends (cancelled, or
/// failed with the reader's `failure`).
std::optional<ListEnd> readNext(SpectrumReader& reader, const ReadControl& control,
                                Spectrum& spectrum, bool& end, Failure& failure) {
    if (cancelled(control))
        return ListEnd::cancelled;
    const SpectrumReader::Status status = reader.next(spectrum);
    if (status == SpectrumReader::Status::failed) {
        failure = reader.failure();
        return ListEnd::failed;
    }
    end = status == SpectrumReader::Status::end;
    return std::nullopt;
}

} // namespace

std::optional<SpectrumFormat> spectrumFormatOfName(const std::string& path) {
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (endsWith(lower, ".gz"))
        lower.resize(lower.size() - 3);
    if (endsWith(lower, ".mgf"))
        return SpectrumFormat::mgf;
    if (endsWith(lower, ".msp"))
        return SpectrumFormat::msp;
    if (endsWith(lower, ".mzml"))
        return SpectrumFormat::mzml;
    if (endsWith(lower, ".mzxml"))
        return SpectrumFormat::mzxml;
    return std::nullopt;
}

ListEnd listSpectra(const std::string& path, SpectrumFormat format, const ReadControl& control,
                    SpectrumList& list, Failure& failure, std::size_t peakBytes) {
    SpectrumList read;
    read.path = path;
    read.format = format;
    const std::unique_ptr<SpectrumReader> reader = openSpectrumReader(format, path);
    std::size_t keptBytes = 0;
    Spectrum spectrum;
    for (bool end = false;;) {
        if (const std::optional<ListEnd> stop = readNext(*reader, control, spectrum, end, failure))
            return *stop;
        if (end)
            break;
        ListedSpectrum listed;
        listed.peakCount = spectrum.peaks.size();
        const std::size_t bytes = spectrum.peaks.size() * sizeof(SpectrumPeak);
        // Once one spectrum's peaks did not fit, none after it are kept:
        // the kept ones are the first, which keeps re-reading simple.
        listed.peaksKept = keptBytes + bytes <= peakBytes &&
                           (read.spectra.empty() || read.spectra.back().peaksKept);
        if (listed.peaksKept) {
            keptBytes += bytes;
            spectrum.peaks.shrink_to_fit(); // the cap counts what is held
        } else {
            spectrum.peaks.clear();
            spectrum.peaks.shrink_to_fit();
        }
        listed.spectrum = std::move(spectrum);
        spectrum = Spectrum();
        read.spectra.push_back(std::move(listed));
        report(control, *reader);
    }
    list = std::move(read);
    return ListEnd::done;
}

ListEnd readListedSpectrum(const SpectrumList& list, std::size_t index, const ReadControl& control,
                           Spectrum& out, Failure& failure) {
    const ListedSpectrum& listed = list.spectra.at(index);
    if (listed.peaksKept) {
        out = listed.spectrum;
        return ListEnd::done;
    }
    // mzML and mzXML: from its scan on, through the file's scan index; its
    // envelope is the one listed (the MS1 scan before it is not read).
    // MGF and MSP from the start: they carry defaults (CHARGE=, IONMODE=
    // before the first spectrum) that a record read alone would miss, and
    // a compressed file cannot be entered in the middle.
    const bool pwiz = list.format == SpectrumFormat::mzml || list.format == SpectrumFormat::mzxml;
    const std::unique_ptr<SpectrumReader> reader =
        pwiz ? openPwizSpectrumReaderAt(list.format, list.path, listed.spectrum.number)
             : openSpectrumReader(list.format, list.path);
    const std::size_t wanted = pwiz ? 0 : index;
    const auto sameSpectrum = [&](const Spectrum& read) {
        return read.number == listed.spectrum.number && read.title == listed.spectrum.title &&
               read.precursorMz == listed.spectrum.precursorMz;
    };
    Spectrum spectrum;
    bool end = false;
    for (std::size_t at = 0;; ++at) {
        if (const std::optional<ListEnd> stop = readNext(*reader, control, spectrum, end, failure))
            return *stop;
        if (end || (at == wanted && !sameSpectrum(spectrum))) {
            failure = {"the file changed since it was listed: spectrum " +
                           std::to_string(listed.spectrum.number) + " is not there any more",
                       list.path, 0, ""};
            return ListEnd::failed;
        }
        report(control, *reader);
        if (at == wanted) {
            out = std::move(spectrum);
            out.ms1Envelope = listed.spectrum.ms1Envelope;
            return ListEnd::done;
        }
    }
}

} // namespace molvex
