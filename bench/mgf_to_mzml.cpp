// mgf_to_mzml: an MGF file as mzML or mzXML, written by libpwizlite, so that
// a ranking through mzML can be compared with the same spectra read from MGF,
// and large files can be made to measure the mzML reader.
//
//   mgf_to_mzml [--zlib] [--32] [--ms1] [--repeat N] IN.mgf OUT.mzML|OUT.mzXML
//
// Each MGF record becomes an MS2 scan: precursor m/z and intensity from
// PEPMASS, charge state from CHARGE ("2+", "1-"), polarity from the sign of
// CHARGE, else from the last character of ION / ADDUCT / PRECURSORTYPE ("+"
// or "-"), scan start time from RTINSECONDS, the peaks as written. The scan
// ids are "scan=N", N counting every scan written from 1; TITLE is not kept
// (the reader's title is the native id), nor the adduct: mzML has no place
// for it, so a ranking through mzML takes the ion from the charge (or from
// --adduct), and only records whose MGF ion is the charge's default compare
// one to one.
//
// --ms1 writes an MS1 scan before each MS2 scan holding a synthetic isotope
// envelope at the precursor m/z: the binomial pattern of n carbon atoms (n =
// neutral mass / 14 u, rounded), 13C abundance 1.07 %, up to M+4, peaks
// below 0.5 % of M left out. It exercises the envelope path only; it is not
// the compound's pattern, so leave it out when comparing rankings.
// --repeat N writes the records N times over (scan numbers run on), to make
// large files. The MGF is parsed minimally: BEGIN IONS / END IONS, KEY=VALUE
// lines, peak lines "m/z intensity"; lines starting with #, ; or ! and blank
// lines are skipped.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pwiz/data/msdata/MSDataFile.hpp"
#include "pwiz/data/msdata/SpectrumListBase.hpp"

namespace {

namespace pw = pwiz::msdata;
namespace cv = pwiz::cv;

struct Record {
    double precursorMz = 0.0;
    double precursorIntensity = 0.0;
    int charge = 0;   ///< unsigned count from CHARGE (0: none)
    int polarity = 0; ///< +1, -1, 0 unknown
    double retentionTimeS = std::nan("");
    std::vector<double> mz, intensity;
};

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "mgf_to_mzml: %s\n", message.c_str());
    std::exit(2);
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool number(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end != text.c_str() && trim(end).empty() && std::isfinite(value);
}

std::vector<Record> readMgf(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        die("cannot open \"" + path + "\"");
    std::vector<Record> records;
    Record record;
    bool inside = false;
    std::string line;
    for (std::size_t lineNumber = 1; std::getline(in, line); ++lineNumber) {
        const std::string text = trim(line);
        const std::string where = "\"" + path + "\" line " + std::to_string(lineNumber) + ": ";
        if (text.empty() || text[0] == '#' || text[0] == ';' || text[0] == '!')
            continue;
        const std::string key = upper(text);
        if (key == "BEGIN IONS") {
            if (inside)
                die(where + "BEGIN IONS inside a record");
            record = Record();
            inside = true;
            continue;
        }
        if (key == "END IONS") {
            if (!inside)
                die(where + "END IONS outside a record");
            if (!(record.precursorMz > 0.0))
                die(where + "record without PEPMASS");
            records.push_back(std::move(record));
            inside = false;
            continue;
        }
        if (!inside)
            continue; // global parameters
        const auto equals = text.find('=');
        if (equals != std::string::npos && !std::isdigit(static_cast<unsigned char>(text[0]))) {
            const std::string name = upper(trim(text.substr(0, equals)));
            const std::string value = trim(text.substr(equals + 1));
            if (name == "PEPMASS") {
                std::istringstream fields(value);
                std::string mz, intensity;
                fields >> mz >> intensity;
                if (!number(mz, record.precursorMz) ||
                    (!intensity.empty() && !number(intensity, record.precursorIntensity)))
                    die(where + "PEPMASS \"" + value + "\" is not a number");
            } else if (name == "CHARGE") {
                // "2+", "+2", "1-", "3"; of a list ("2+ and 3+", "2+,3+") the first.
                const std::string first = value.substr(0, value.find_first_of(", "));
                std::string digits;
                int sign = 0;
                for (char c : first) {
                    if (std::isdigit(static_cast<unsigned char>(c)))
                        digits += c;
                    else if ((c == '+' || c == '-') && sign == 0)
                        sign = c == '+' ? +1 : -1;
                    else
                        die(where + "CHARGE \"" + value + "\" is not a charge");
                }
                if (digits.empty() && !first.empty())
                    die(where + "CHARGE \"" + value + "\" is not a charge");
                record.charge = digits.empty() ? 0 : std::atoi(digits.c_str());
                if (sign != 0)
                    record.polarity = sign;
            } else if ((name == "ION" || name == "ADDUCT" || name == "PRECURSORTYPE") &&
                       !value.empty() && record.polarity == 0) {
                record.polarity = value.back() == '-' ? -1 : value.back() == '+' ? +1 : 0;
            } else if (name == "RTINSECONDS") {
                if (!number(value, record.retentionTimeS))
                    die(where + "RTINSECONDS \"" + value + "\" is not a number");
            }
            continue;
        }
        std::istringstream fields(text);
        std::string mz, intensity;
        fields >> mz >> intensity;
        double mzValue = 0.0, intensityValue = 0.0;
        if (!number(mz, mzValue) || !number(intensity, intensityValue))
            die(where + "not a peak line \"" + text + "\"");
        record.mz.push_back(mzValue);
        record.intensity.push_back(intensityValue);
    }
    if (inside)
        die("\"" + path + "\": the last record has no END IONS");
    return records;
}

/// The records as scans, made one at a time as the writer asks for them.
class RecordScans : public pw::SpectrumListBase {
  public:
    RecordScans(const std::vector<Record>& records, bool ms1, std::size_t repeat)
        : records_(records), ms1_(ms1) {
        const std::size_t count = records.size() * (ms1 ? 2 : 1) * repeat;
        identities_.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            identities_[i].index = i;
            identities_[i].id = "scan=" + std::to_string(i + 1);
        }
    }
    std::size_t size() const override { return identities_.size(); }
    const pw::SpectrumIdentity& spectrumIdentity(std::size_t index) const override {
        return identities_.at(index);
    }

    pw::SpectrumPtr spectrum(std::size_t index, bool getBinaryData) const override {
        const std::size_t perRecord = ms1_ ? 2 : 1;
        const Record& record = records_[(index / perRecord) % records_.size()];
        const bool survey = ms1_ && index % 2 == 0;
        pw::SpectrumPtr scan(new pw::Spectrum);
        scan->index = index;
        scan->id = identities_[index].id;
        scan->set(cv::MS_ms_level, survey ? 1 : 2);
        scan->set(cv::MS_centroid_spectrum);
        if (record.polarity > 0)
            scan->set(cv::MS_positive_scan);
        if (record.polarity < 0)
            scan->set(cv::MS_negative_scan);
        scan->scanList.scans.push_back(pw::Scan());
        if (!std::isnan(record.retentionTimeS))
            scan->scanList.scans.back().set(cv::MS_scan_start_time, record.retentionTimeS,
                                            cv::UO_second);
        std::vector<double> mz, intensity;
        if (survey) {
            envelope(record, mz, intensity);
        } else {
            pw::Precursor precursor;
            pw::SelectedIon ion;
            ion.set(cv::MS_selected_ion_m_z, record.precursorMz, cv::MS_m_z);
            if (record.precursorIntensity > 0.0)
                ion.set(cv::MS_peak_intensity, record.precursorIntensity,
                        cv::MS_number_of_detector_counts);
            if (record.charge > 0)
                ion.set(cv::MS_charge_state, record.charge);
            precursor.selectedIons.push_back(ion);
            scan->precursors.push_back(precursor);
            mz = record.mz;
            intensity = record.intensity;
        }
        scan->defaultArrayLength = mz.size();
        if (getBinaryData)
            scan->setMZIntensityArrays(mz, intensity, cv::MS_number_of_detector_counts);
        return scan;
    }

  private:
    static void envelope(const Record& record, std::vector<double>& mz,
                         std::vector<double>& intensity) {
        const int z = record.charge > 0 ? record.charge : 1;
        const double neutral = record.precursorMz * z;
        const int carbons = std::max(1, static_cast<int>(std::lround(neutral / 14.0)));
        const double p = 0.0107;
        const double mono = record.precursorIntensity > 0.0 ? record.precursorIntensity : 1.0e6;
        double ratio = 1.0; // M+k / M = C(n, k) (p / (1 - p))^k
        for (int k = 0; k <= 4 && k <= carbons; ++k) {
            if (k > 0)
                ratio *= static_cast<double>(carbons - k + 1) / k * p / (1.0 - p);
            if (ratio < 0.005)
                break;
            mz.push_back(record.precursorMz + k * 1.0033548 / z);
            intensity.push_back(mono * ratio);
        }
    }

    const std::vector<Record>& records_;
    bool ms1_;
    std::vector<pw::SpectrumIdentity> identities_;
};

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && upper(text.substr(text.size() - end.size())) == upper(end);
}

} // namespace

int main(int argc, char** argv) {
    bool zlib = false, bits32 = false, ms1 = false;
    std::size_t repeat = 1;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--zlib")
            zlib = true;
        else if (arg == "--32")
            bits32 = true;
        else if (arg == "--ms1")
            ms1 = true;
        else if (arg == "--repeat" && i + 1 < argc) {
            const long n = std::atol(argv[++i]);
            if (n < 1)
                die("--repeat takes a count of 1 or more");
            repeat = static_cast<std::size_t>(n);
        } else if (arg.size() > 1 && arg[0] == '-')
            die("unknown option " + arg +
                "\nusage: mgf_to_mzml [--zlib] [--32] [--ms1] [--repeat N] IN.mgf "
                "OUT.mzML|OUT.mzXML");
        else
            files.push_back(arg);
    }
    if (files.size() != 2)
        die("usage: mgf_to_mzml [--zlib] [--32] [--ms1] [--repeat N] IN.mgf OUT.mzML|OUT.mzXML");
    const std::vector<Record> records = readMgf(files[0]);
    if (records.empty())
        die("\"" + files[0] + "\" holds no records");

    pw::MSData data;
    data.id = "mgf_to_mzml";
    data.run.id = "run";
    data.run.spectrumListPtr.reset(new RecordScans(records, ms1, repeat));
    pw::MSDataFile::WriteConfig config(endsWith(files[1], ".mzXML") ? pw::MSDataFile::Format_mzXML
                                                                    : pw::MSDataFile::Format_mzML);
    config.useWorkerThreads = false;
    config.binaryDataEncoderConfig.compression =
        zlib ? pw::BinaryDataEncoder::Compression_Zlib : pw::BinaryDataEncoder::Compression_None;
    config.binaryDataEncoderConfig.precision =
        bits32 ? pw::BinaryDataEncoder::Precision_32 : pw::BinaryDataEncoder::Precision_64;
    try {
        pw::MSDataFile::write(data, files[1], config);
    } catch (const std::exception& error) {
        die("cannot write \"" + files[1] + "\": " + error.what());
    }
    std::fprintf(stderr, "mgf_to_mzml: %zu records, %zu scans written to %s\n", records.size(),
                 data.run.spectrumListPtr->size(), files[1].c_str());
    return 0;
}
