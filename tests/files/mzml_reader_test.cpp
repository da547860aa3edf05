/*
 * Tests reading mzML and mzXML runs through pwiz, together with two steps that work on plain peak
 * lists: centroiding profile data and collecting a precursor's isotope envelope. The file tests
 * describe a run as FixtureScan rows, let writeFixture() turn them into a file inside a
 * TestFolder, open it with openPwizSpectrumReader() and drain it with readAll(). Expected spectra
 * are literal tables kept apart from the fixture rows, so a change in runScans() needs a matching
 * change there. Unreadable input has to surface through next() and failure(), not through the
 * opening call. The envelope and centroid tests need no file and call isotopeEnvelope() and
 * centroidProfile() directly.
 */
#include "files/mzml_reader.h"

#include "test_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "pwiz/data/msdata/MSDataFile.hpp"

namespace molvex {
namespace {

using testing::TestFolder;
namespace pw = pwiz::msdata;
namespace cv = pwiz::cv;

// ---------------------------------------------------------------------------
// Fixtures written by pwiz itself, so that the files are what a converter
// writes: indexed mzML / mzXML, binary arrays encoded as configured.

struct FixtureScan {
    std::string id;
    int level = 2;
    int polarity = 0; ///< +1 positive scan, -1 negative scan, 0 none
    // NaN stands for "no start time", because 0 is itself a valid time; writeFixture() tests it
    // with isnan and then leaves the term out.
    double time = std::nan("");
    // Minutes and seconds both occur in the fixtures so that the conversion to seconds is
    // exercised.
    cv::CVID timeUnit = cv::UO_minute;
    bool profile = false;
    double precursorMz = 0.0; ///< 0: no precursor
    std::string charge;       ///< "" none; written as given
    // 0 leaves the intensity out of the file; it has an effect only when precursorMz is set too.
    double precursorIntensity = 0.0;
    // Written in the order given, so a row may hold unsorted peaks or peaks of intensity 0 on
    // purpose.
    std::vector<SpectrumPeak> peaks;
};

// The tests fill this by position, as {format, zlib, bits32, gzipped}; reordering the three flags
// would still compile but change what is written. Trailing flags left out of the braces stay
// false.
struct Encoding {
    pw::MSDataFile::Format format = pw::MSDataFile::Format_mzML;
    bool zlib = false;
    bool bits32 = false;
    bool gzipped = false;
};

// Builds a pwiz document in memory, one spectrum per row, and hands it to pwiz's own writer. A
// field at its "none" value is left out of the document instead of being set to zero, which is how
// the tests get scans without polarity, time, precursor or charge.
void writeFixture(const std::string& path, const std::vector<FixtureScan>& scans,
                  const Encoding& encoding) {
    pw::MSData data;
    data.id = "fixture";
    data.run.id = "run";
    // Both pointers share one list: the run holds it through its own pointer, while this one keeps
    // the concrete type whose spectra vector the loop appends to.
    boost::shared_ptr<pw::SpectrumListSimple> list(new pw::SpectrumListSimple);
    data.run.spectrumListPtr = list;
    for (const FixtureScan& fixture : scans) {
        pw::SpectrumPtr scan(new pw::Spectrum);
        // The size before the push is the scan's position from 0, so index and place in the list
        // agree.
        scan->index = list->spectra.size();
        scan->id = fixture.id;
        scan->set(cv::MS_ms_level, fixture.level);
        scan->set(fixture.profile ? cv::MS_profile_spectrum : cv::MS_centroid_spectrum);
        if (fixture.polarity > 0)
            scan->set(cv::MS_positive_scan);
        if (fixture.polarity < 0)
            scan->set(cv::MS_negative_scan);
        // Added even when there is no time to store, so back() below has an element to refer to.
        scan->scanList.scans.push_back(pw::Scan());
        if (!std::isnan(fixture.time))
            scan->scanList.scans.back().set(cv::MS_scan_start_time, fixture.time, fixture.timeUnit);
        // An MS2 row with precursorMz 0 gets no precursor element at all; the NoPrecursor case
        // depends on this.
        if (fixture.precursorMz > 0.0) {
            pw::Precursor precursor;
            pw::SelectedIon ion;
            ion.set(cv::MS_selected_ion_m_z, fixture.precursorMz, cv::MS_m_z);
            if (fixture.precursorIntensity > 0.0)
                ion.set(cv::MS_peak_intensity, fixture.precursorIntensity,
                        cv::MS_number_of_detector_counts);
            // Set as text, not as a number, so that a malformed value such as "2+" can reach the
            // file.
            if (!fixture.charge.empty())
                ion.set(cv::MS_charge_state, fixture.charge);
            precursor.selectedIons.push_back(ion);
            scan->precursors.push_back(precursor);
        }
        // Two parallel arrays filled from the same peaks, hence of equal length; a row without
        // peaks gives two empty ones.
        std::vector<double> mz, intensity;
        for (const SpectrumPeak& peak : fixture.peaks) {
            mz.push_back(peak.mz);
            intensity.push_back(peak.intensity);
        }
        scan->setMZIntensityArrays(mz, intensity, cv::MS_number_of_detector_counts);
        list->spectra.push_back(scan);
    }
    pw::MSDataFile::WriteConfig config(encoding.format, encoding.gzipped);
    config.useWorkerThreads = false;
    config.binaryDataEncoderConfig.compression = encoding.zlib
                                                     ? pw::BinaryDataEncoder::Compression_Zlib
                                                     : pw::BinaryDataEncoder::Compression_None;
    // Set once as the default for the binary data, so m/z and intensity share the same width;
    // stored() relies on that when it rounds both.
    config.binaryDataEncoderConfig.precision =
        encoding.bits32 ? pw::BinaryDataEncoder::Precision_32 : pw::BinaryDataEncoder::Precision_64;
    pw::MSDataFile::write(data, path, config);
}

// Binary mode keeps the bytes as they are on disk, so positions found in the text are file offsets
// and writing it back shifts nothing. An empty file gives an empty string.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Drains the reader and returns what came before it stopped. The loop ends on a failure just as it
// does at the end of the run, so callers look at failure() or call next() again to tell the two
// apart.
std::vector<Spectrum> readAll(SpectrumReader& reader) {
    std::vector<Spectrum> spectra;
    // One object is reused for every call, so a field that next() failed to reset would show up in
    // the following spectrum.
    Spectrum spectrum;
    while (reader.next(spectrum) == SpectrumReader::Status::spectrum)
        spectra.push_back(spectrum);
    return spectra;
}

// ---------------------------------------------------------------------------
// One run with every field: MS1 then MS2 scans, both polarities, charges
// given and missing, peaks out of order and of intensity 0.

const double step = ISOTOPE_STEP_U;

// Eight scans, two of them MS1 (1 and 3), so six spectra are expected. The order matters: an MS2
// scan takes its envelope from MS1 peaks that come earlier in the file, scan 2 from scan 1, scans
// 4 and 5 from scan 3.
std::vector<FixtureScan> runScans() {
    std::vector<FixtureScan> scans;
    // A positive MS1 scan: the envelope of 301.1234 (z = 1) and a stray peak.
    scans.push_back({"scan=1",
                     1,
                     +1,
                     1.5,
                     cv::UO_minute,
                     false,
                     0.0,
                     "",
                     0.0,
                     {{250.0, 500.0},
                      {301.1234, 1000.0},
                      {301.1234 + step, 160.0},
                      {301.1234 + 2 * step, 20.0},
                      {305.0, 0.0}}});
    // The peaks are out of order and one has intensity 0; the reader must sort them and drop the
    // empty one, leaving 100.25, 150.5 and 200.75. The time of 1.75 minutes must come out as 105
    // s.
    scans.push_back({"scan=2",
                     2,
                     +1,
                     1.75,
                     cv::UO_minute,
                     false,
                     301.1234,
                     "1",
                     1000.0,
                     {{150.5, 20.0}, {100.25, 50.0}, {120.0, 0.0}, {200.75, 10.0}}});
    // A negative MS1 scan with a doubly charged envelope.
    scans.push_back({"scan=3",
                     1,
                     -1,
                     120.0,
                     cv::UO_second,
                     false,
                     0.0,
                     "",
                     0.0,
                     {{200.0, 400.0}, {200.0 + step / 2, 90.0}, {210.0, 50.0}}});
    // The charge is written without a sign, and the negative polarity must turn "2" into -2. The
    // precursor lies 0.2 mDa above the MS1 peak at 200.0, so the match has to allow a tolerance.
    scans.push_back({"scan=4",
                     2,
                     -1,
                     120.5,
                     cv::UO_second,
                     false,
                     200.0002,
                     "2",
                     0.0,
                     {{80.125, 7.0}, {60.5, 3.0}}});
    // No charge state: the polarity gives +1 or -1.
    scans.push_back({"scan=5", 2, -1, 121.0, cv::UO_second, false, 210.0, "", 0.0, {{50.0, 1.0}}});
    // Neither MS1 scan has a peak near 400, so the envelope must be empty while the spectrum
    // itself is still returned.
    scans.push_back({"scan=6", 2, +1, 121.5, cv::UO_second, false, 400.0, "", 0.0, {{70.0, 2.0}}});
    // No polarity: the charge state as given, else 0.
    scans.push_back({"scan=7", 2, 0, 122.0, cv::UO_second, false, 410.0, "3", 0.0, {{90.0, 4.0}}});
    // The barest MS2 scan: no polarity, time, charge or peaks, only a precursor. It must still be
    // returned as a spectrum, with charge 0.
    scans.push_back({"scan=8", 2, 0, std::nan(""), cv::UO_second, false, 420.0, "", 0.0, {}});
    return scans;
}

struct EncodingCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores, as GoogleTest requires.
    std::string name;
    Encoding encoding;
};

class PwizRun : public ::testing::TestWithParam<EncodingCase> {};

// The value as it comes back from a file of the given width. A 32-bit array rounds 301.1234 to the
// nearest float, so passing the expected number through the same rounding permits an exact
// comparison instead of a tolerance.
double stored(double value, bool bits32) {
    return bits32 ? static_cast<double>(static_cast<float>(value)) : value;
}

// Runs once per encoding. It first proves that the fixture really has the encoding under test,
// then checks the byte counters and the end state, and at last compares each spectrum field by
// field.
TEST_P(PwizRun, ReadsEveryFieldOfEachMs2ScanInFileOrder) {
    const EncodingCase& c = GetParam();
    const bool mzxml = c.encoding.format == pw::MSDataFile::Format_mzXML;
    TestFolder folder;
    const std::string path = folder.file(std::string("run.") + (mzxml ? "mzXML" : "mzML"));
    writeFixture(path, runScans(), c.encoding);

    // The file holds the encoding asked for.
    const std::string text = readText(path);
    // Without this check a writer that ignored the configuration would let all encodings pass on
    // the same file. The two formats state compression and precision in different words, hence the
    // two branches.
    if (mzxml) {
        EXPECT_NE(
            text.find(c.encoding.zlib ? "compressionType=\"zlib\"" : "compressionType=\"none\""),
            std::string::npos);
        EXPECT_NE(text.find(c.encoding.bits32 ? "precision=\"32\"" : "precision=\"64\""),
                  std::string::npos);
    } else {
        EXPECT_EQ(text.find("zlib compression") != std::string::npos, c.encoding.zlib);
        EXPECT_NE(text.find(c.encoding.bits32 ? "32-bit float" : "64-bit float"),
                  std::string::npos);
    }

    auto reader =
        openPwizSpectrumReader(mzxml ? SpectrumFormat::mzxml : SpectrumFormat::mzml, path);
    // The byte counters are measured against the size on disk: the total is known right after
    // opening, and the count read goes from 0 to that total once the run is drained.
    const std::size_t size = static_cast<std::size_t>(std::filesystem::file_size(path));
    EXPECT_EQ(reader->bytesTotal(), size);
    EXPECT_EQ(reader->bytesRead(), 0u);
    const std::vector<Spectrum> spectra = readAll(*reader);
    EXPECT_EQ(reader->failure().what, "");
    EXPECT_EQ(reader->bytesRead(), size);
    // Asking again after the end must give the end again, not a failure or a repeated scan.
    Spectrum spare;
    EXPECT_EQ(reader->next(spare), SpectrumReader::Status::end);

    const bool b32 = c.encoding.bits32;
    // An assertion that stops the test, because the loop below indexes spectra by the positions of
    // the expected table.
    ASSERT_EQ(spectra.size(), 6u);
    struct Expected {
        std::size_t number;
        std::string title, scans;
        double precursorMz;
        int charge;
        double precursorIntensity, retentionTimeS;
        std::vector<SpectrumPeak> peaks, envelope;
    };
    // The numbers count all scans from 1, MS1 included, so they run 2, 4, 5, 6, 7, 8. Charges show
    // the rules: "1" with positive polarity gives 1, "2" with negative gives -2, a missing charge
    // gives +1 or -1 by polarity, "3" without polarity stays 3, and neither gives 0. For scan 4
    // the envelope steps by half an isotope step, as its charge is 2, and takes 200.0 and 200.0 +
    // step / 2 but not the peak at 210.0.
    const std::vector<Expected> expected{
        {2,
         "scan=2",
         "2",
         301.1234,
         1,
         1000.0,
         105.0,
         {{100.25, 50.0}, {150.5, 20.0}, {200.75, 10.0}},
         {{301.1234, 1000.0}, {301.1234 + step, 160.0}, {301.1234 + 2 * step, 20.0}}},
        {4,
         "scan=4",
         "4",
         200.0002,
         -2,
         0.0,
         120.5,
         {{60.5, 3.0}, {80.125, 7.0}},
         {{200.0, 400.0}, {200.0 + step / 2, 90.0}}},
        {5, "scan=5", "5", 210.0, -1, 0.0, 121.0, {{50.0, 1.0}}, {{210.0, 50.0}}},
        {6, "scan=6", "6", 400.0, 1, 0.0, 121.5, {{70.0, 2.0}}, {}},
        {7, "scan=7", "7", 410.0, 3, 0.0, 122.0, {{90.0, 4.0}}, {}},
        // pwiz's mzXML writer gives every scan a retention time, 0 if none.
        {8, "scan=8", "8", 420.0, 0, 0.0, mzxml ? 0.0 : std::nan(""), {}, {}},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        const Spectrum& s = spectra[i];
        const Expected& e = expected[i];
        EXPECT_EQ(s.number, e.number);
        // No line number applies to these formats, so the field must stay 0.
        EXPECT_EQ(s.line, 0u);
        EXPECT_EQ(s.title, e.title);
        EXPECT_EQ(s.scans, e.scans);
        EXPECT_DOUBLE_EQ(s.precursorMz, e.precursorMz);
        EXPECT_EQ(s.charge, e.charge);
        EXPECT_DOUBLE_EQ(s.precursorIntensity, e.precursorIntensity);
        // NaN compares unequal even to itself, so a missing time needs its own check.
        if (std::isnan(e.retentionTimeS))
            EXPECT_TRUE(std::isnan(s.retentionTimeS)) << s.retentionTimeS;
        else
            EXPECT_NEAR(s.retentionTimeS, e.retentionTimeS, 1e-9);
        EXPECT_EQ(s.adduct, "");
        ASSERT_EQ(s.peaks.size(), e.peaks.size());
        for (std::size_t k = 0; k < e.peaks.size(); ++k) {
            // Exact equality is meant: peaks must pass through the reader without any arithmetic
            // on them.
            EXPECT_EQ(s.peaks[k].mz, stored(e.peaks[k].mz, b32));
            EXPECT_EQ(s.peaks[k].intensity, stored(e.peaks[k].intensity, b32));
        }
        ASSERT_EQ(s.ms1Envelope.size(), e.envelope.size());
        for (std::size_t k = 0; k < e.envelope.size(); ++k) {
            // Envelope peaks are the MS1 peaks as stored, not the computed isotope positions, so
            // they too compare exactly after the float rounding.
            EXPECT_EQ(s.ms1Envelope[k].mz, stored(e.envelope[k].mz, b32));
            EXPECT_EQ(s.ms1Envelope[k].intensity, stored(e.envelope[k].intensity, b32));
        }
    }
}

// With extraction off the same run must still give its six spectra, with their peaks intact and
// the envelopes empty, including those of scans 2, 4 and 5 that would otherwise have one.
TEST_P(PwizRun, LeavesTheEnvelopeOutWhenAskedTo) {
    const EncodingCase& c = GetParam();
    const bool mzxml = c.encoding.format == pw::MSDataFile::Format_mzXML;
    TestFolder folder;
    const std::string path = folder.file(std::string("run.") + (mzxml ? "mzXML" : "mzML"));
    writeFixture(path, runScans(), c.encoding);
    EnvelopeOptions off;
    off.extract = false;
    auto reader =
        openPwizSpectrumReader(mzxml ? SpectrumFormat::mzxml : SpectrumFormat::mzml, path, off);
    const std::vector<Spectrum> spectra = readAll(*reader);
    ASSERT_EQ(spectra.size(), 6u);
    for (const Spectrum& s : spectra)
        EXPECT_TRUE(s.ms1Envelope.empty()) << s.title;
    // Scan 2 still loses its zero peak, 4 down to 3, so the option touches the envelope alone.
    EXPECT_EQ(spectra[0].peaks.size(), 3u);
}

using F = pw::MSDataFile;
// Both formats, each with and without zlib and at both widths: eight combinations. The flags in
// braces are zlib, bits32 and gzipped, in that order.
INSTANTIATE_TEST_SUITE_P(
    Encodings, PwizRun,
    ::testing::Values(EncodingCase{"mzML_plain_64", {F::Format_mzML, false, false, false}},
                      EncodingCase{"mzML_plain_32", {F::Format_mzML, false, true, false}},
                      EncodingCase{"mzML_zlib_64", {F::Format_mzML, true, false, false}},
                      EncodingCase{"mzML_zlib_32", {F::Format_mzML, true, true, false}},
                      EncodingCase{"mzXML_plain_64", {F::Format_mzXML, false, false, false}},
                      EncodingCase{"mzXML_plain_32", {F::Format_mzXML, false, true, false}},
                      EncodingCase{"mzXML_zlib_64", {F::Format_mzXML, true, false, false}},
                      EncodingCase{"mzXML_zlib_32", {F::Format_mzXML, true, true, false}}),
    [](const ::testing::TestParamInfo<EncodingCase>& param) { return param.param.name; });

// ---------------------------------------------------------------------------

TEST(PwizSpectrumReader, ReadsAGzippedFileAndNativeIdsWithoutAScanNumber) {
    TestFolder folder;
    const std::string path = folder.file("run.mzML.gz");
    // The first id carries a scan number behind other keys, the second has none. The title must
    // keep the whole id in both cases, while scans takes the "17" from the first and stays empty
    // for the second.
    std::vector<FixtureScan> scans{{"controllerType=0 controllerNumber=1 scan=17",
                                    2,
                                    +1,
                                    2.0,
                                    cv::UO_minute,
                                    false,
                                    300.0,
                                    "2",
                                    0.0,
                                    {{100.0, 1.0}}},
                                   {"sample=1 period=1 cycle=4 experiment=2",
                                    2,
                                    +1,
                                    2.5,
                                    cv::UO_minute,
                                    false,
                                    310.0,
                                    "",
                                    0.0,
                                    {{110.0, 1.0}}}};
    // Zlib inside the arrays and gzip around the whole file at once, so both layers have to be
    // undone.
    writeFixture(path, scans, {F::Format_mzML, true, false, true});
    ASSERT_NE(readText(path).substr(0, 2), "<?"); // really compressed
    auto reader = openPwizSpectrumReader(SpectrumFormat::mzml, path);
    const std::vector<Spectrum> spectra = readAll(*reader);
    EXPECT_EQ(reader->failure().what, "");
    ASSERT_EQ(spectra.size(), 2u);
    EXPECT_EQ(spectra[0].title, "controllerType=0 controllerNumber=1 scan=17");
    EXPECT_EQ(spectra[0].scans, "17");
    EXPECT_EQ(spectra[0].charge, 2);
    EXPECT_EQ(spectra[1].title, "sample=1 period=1 cycle=4 experiment=2");
    EXPECT_EQ(spectra[1].scans, "");
    // With no scan number to use, name() must still identify the spectrum, here by its title.
    EXPECT_EQ(spectra[1].name(), "sample=1 period=1 cycle=4 experiment=2");
}

TEST(PwizSpectrumReader, CentroidsProfileScans) {
    // A profile MS1 scan with an isotope pair and a profile MS2 scan with
    // one peak; five points a peak, the outer ones 0.
    auto profilePeak = [](double apex, double height, std::vector<SpectrumPeak>& points) {
        // Lopsided on purpose: with equal shoulders the centroid would fall on the apex, and a
        // reader that merely picked the highest point would pass.
        const double h[] = {0.0, 0.25, 1.0, 0.5, 0.0};
        for (int k = 0; k < 5; ++k)
            points.push_back({apex + (k - 2) * 0.001, height * h[k]});
    };
    std::vector<SpectrumPeak> ms1, ms2;
    profilePeak(300.0, 1000.0, ms1);
    profilePeak(300.0 + step, 200.0, ms1);
    profilePeak(120.0, 80.0, ms2);
    // The precursor is given as 300.0 while the centroid lies about 0.00014 above it, so the
    // envelope also shows that matching is done with a tolerance on centroided MS1 peaks.
    std::vector<FixtureScan> scans{
        {"scan=1", 1, +1, 1.0, cv::UO_minute, true, 0.0, "", 0.0, ms1},
        {"scan=2", 2, +1, 1.1, cv::UO_minute, true, 300.0, "1", 0.0, ms2}};
    // The same scans go through both formats, as each has its own way of marking a scan as profile
    // data.
    for (bool mzxml : {false, true}) {
        SCOPED_TRACE(mzxml ? "mzXML" : "mzML");
        TestFolder folder;
        const std::string path = folder.file(mzxml ? "p.mzXML" : "p.mzML");
        writeFixture(path, scans, {mzxml ? F::Format_mzXML : F::Format_mzML, true, false, false});
        auto reader =
            openPwizSpectrumReader(mzxml ? SpectrumFormat::mzxml : SpectrumFormat::mzml, path);
        const std::vector<Spectrum> spectra = readAll(*reader);
        EXPECT_EQ(reader->failure().what, "");
        ASSERT_EQ(spectra.size(), 1u);
        // Weights 0.25, 1, 0.5 around the apex: the centroid lies
        // (0.5 - 0.25) / 1.75 * 0.001 above it.
        const double shift = 0.25 / 1.75 * 0.001;
        ASSERT_EQ(spectra[0].peaks.size(), 1u);
        EXPECT_NEAR(spectra[0].peaks[0].mz, 120.0 + shift, 1e-9);
        // The centroid keeps the height of its apex, 80, and not the sum of its points, which
        // would be 140.
        EXPECT_DOUBLE_EQ(spectra[0].peaks[0].intensity, 80.0);
        // Ten raw MS1 points must shrink to two peaks before the envelope is taken; the second has
        // 200 / 1000 of the first one's height and is kept.
        ASSERT_EQ(spectra[0].ms1Envelope.size(), 2u);
        EXPECT_NEAR(spectra[0].ms1Envelope[0].mz, 300.0 + shift, 1e-9);
        EXPECT_NEAR(spectra[0].ms1Envelope[1].mz, 300.0 + step + shift, 1e-9);
        EXPECT_DOUBLE_EQ(spectra[0].ms1Envelope[1].intensity, 200.0);
    }
}

// The path "-" selects standard input. The spectra and the total size must be the same as when the
// file is opened by name.
TEST(PwizSpectrumReader, ReadsStandardInputThroughATemporaryCopy) {
    TestFolder folder;
    const std::string path = folder.file("in.mzML");
    writeFixture(path, runScans(), {F::Format_mzML, true, false, false});
    // Points the process's stdin at the fixture, in binary mode so that no byte is translated. The
    // redirection outlives this test, so a later test in the same process must not count on the
    // former stdin.
    ASSERT_NE(std::freopen(path.c_str(), "rb", stdin), nullptr);
    auto reader = openPwizSpectrumReader(SpectrumFormat::mzml, "-");
    const std::vector<Spectrum> spectra = readAll(*reader);
    EXPECT_EQ(reader->failure().what, "");
    EXPECT_EQ(spectra.size(), 6u);
    EXPECT_EQ(reader->bytesTotal(), static_cast<std::size_t>(std::filesystem::file_size(path)));
}

// ---------------------------------------------------------------------------
// Bad files: the first next() (or the scan's) fails naming the file and the
// scan; after that every call fails the same.

struct BadCase {
    std::string name;
    SpectrumFormat format;
    std::string fileName;
    // Receives the full path inside the test's folder. A case with an empty fileName gets the
    // folder itself as its path.
    std::function<void(const std::string&)> make; ///< writes the file (null: none)
    std::size_t spectraBefore;                    ///< spectra read before the failure
    std::string what;                             ///< the start of failure().what
    // Empty when the file as a whole is at fault; otherwise the scan, by its number from 1 and its
    // id.
    std::string item;
};

class PwizBadFile : public ::testing::TestWithParam<BadCase> {};

// Opening must succeed even for a missing file: the reader comes back non-null and the trouble
// shows on next(). readAll() consumes the first failure, and the two further calls check that the
// state sticks.
TEST_P(PwizBadFile, FailsNamingTheFileAndTheScan) {
    const BadCase& c = GetParam();
    TestFolder folder;
    // An empty name hands the reader the folder's own path, which is how the Directory case is
    // made.
    const std::string path = c.fileName.empty() ? folder.path().string() : folder.file(c.fileName);
    if (c.make)
        c.make(path);
    auto reader = openPwizSpectrumReader(c.format, path);
    ASSERT_NE(reader, nullptr);
    const std::vector<Spectrum> spectra = readAll(*reader);
    EXPECT_EQ(spectra.size(), c.spectraBefore);
    Spectrum spare;
    EXPECT_EQ(reader->next(spare), SpectrumReader::Status::failed);
    EXPECT_EQ(reader->next(spare), SpectrumReader::Status::failed);
    // Only the start is compared, since some messages continue after a colon with detail the table
    // does not fix. A message shorter than expected still fails, as substr() then returns less.
    EXPECT_EQ(reader->failure().what.substr(0, c.what.size()), c.what) << reader->failure().what;
    EXPECT_EQ(reader->failure().file, path);
    EXPECT_EQ(reader->failure().line, 0u);
    EXPECT_EQ(reader->failure().item, c.item);
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete when the function returns. Existing content is replaced.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Puts a good MS2 scan in front of the bad one, so the test can show that spectra before the fault
// are still delivered; the bad scan is then number 2.
std::vector<FixtureScan> withSecondScan(FixtureScan bad) {
    return {{"scan=1", 2, +1, 1.0, cv::UO_minute, false, 200.0, "1", 0.0, {{100.0, 1.0}}},
            std::move(bad)};
}

// The format passed to the reader decides how a file is judged: a sound mzXML file opened as mzML
// is refused, and the other way round. Faults in the whole file give no spectra and an empty item,
// while faults in one scan name that scan.
INSTANTIATE_TEST_SUITE_P(
    Cases, PwizBadFile,
    ::testing::Values(
        BadCase{"Missing", SpectrumFormat::mzml, "missing.mzML", nullptr, 0,
                "cannot be opened: No such file or directory", ""},
        BadCase{"Directory", SpectrumFormat::mzml, "", nullptr, 0,
                "cannot be opened: it is a directory", ""},
        BadCase{"NotXml", SpectrumFormat::mzml, "text.mzML",
                [](const std::string& p) { writeText(p, "BEGIN IONS\nPEPMASS=200\nEND IONS\n"); },
                0, "is not an mzML file", ""},
        BadCase{"Empty", SpectrumFormat::mzxml, "empty.mzXML",
                [](const std::string& p) { writeText(p, ""); }, 0, "is not an mzXML file", ""},
        BadCase{"MzxmlReadAsMzml", SpectrumFormat::mzml, "run.mzXML",
                [](const std::string& p) { writeFixture(p, runScans(), {F::Format_mzXML}); }, 0,
                "is not an mzML file", ""},
        BadCase{"MzmlReadAsMzxml", SpectrumFormat::mzxml, "run.mzML",
                [](const std::string& p) { writeFixture(p, runScans(), {F::Format_mzML}); }, 0,
                "is not an mzXML file", ""},
        BadCase{"Truncated", SpectrumFormat::mzml, "cut.mzML",
                [](const std::string& p) {
                    writeFixture(p, runScans(), {F::Format_mzML});
                    const std::string text = readText(p);
                    // Index 3 is the fourth scan, and the cut falls 30 characters after its tag
                    // begins. Scan 2 is complete in what remains, yet no spectrum is expected: the
                    // damage must be noticed before the first one is handed out.
                    writeText(p, text.substr(0, text.find("<spectrum index=\"3\"") + 30));
                },
                0, "cannot be read as mzML: ", ""},
        BadCase{"CorruptCompressedArray", SpectrumFormat::mzml, "corrupt.mzML",
                [](const std::string& p) {
                    writeFixture(p, runScans(), {F::Format_mzML, true});
                    std::string text = readText(p);
                    // Same length, so the index still points at each scan.
                    const auto binary = text.find("<binary>", text.find("id=\"scan=2\"")) + 8;
                    // The overwritten characters are the start of the compressed stream, where
                    // zlib keeps its header, so decompression fails. Scan 1 is MS1 and scan 2 the
                    // first MS2 scan, hence no spectrum before the failure.
                    text.replace(binary, 8, "AAAAAAAA");
                    writeText(p, text);
                },
                0, "cannot be read: ", "spectrum 2 \"scan=2\""},
        BadCase{
            "NoPrecursor", SpectrumFormat::mzml, "noprec.mzML",
            [](const std::string& p) {
                // The 0.0 after the polarity flags is precursorMz, which makes writeFixture()
                // leave the precursor out. The good scan before it accounts for the one spectrum
                // expected.
                writeFixture(
                    p,
                    withSecondScan(
                        {"scan=2", 2, +1, 1.0, cv::UO_minute, false, 0.0, "", 0.0, {{100.0, 1.0}}}),
                    {F::Format_mzML});
            },
            1, "MS2 scan without a precursor m/z", "spectrum 2 \"scan=2\""},
        BadCase{"MalformedCharge", SpectrumFormat::mzml, "charge.mzML",
                [](const std::string& p) {
                    // "2+" begins with a number, so this shows that a charge has to be whole text
                    // and is not read up to the first odd character.
                    writeFixture(p,
                                 withSecondScan({"scan=2",
                                                 2,
                                                 +1,
                                                 1.0,
                                                 cv::UO_minute,
                                                 false,
                                                 300.0,
                                                 "2+",
                                                 0.0,
                                                 {{100.0, 1.0}}}),
                                 {F::Format_mzML});
                },
                1, "charge state \"2+\" is not a whole number", "spectrum 2 \"scan=2\""}),
    [](const ::testing::TestParamInfo<BadCase>& param) { return param.param.name; });

// ---------------------------------------------------------------------------
// The envelope on hand-made MS1 peak lists.

struct EnvelopeCase {
    std::string name;
    std::vector<SpectrumPeak> ms1; // ascending m/z
    // Where the search for the first peak starts; the peak found may lie a little off it.
    double precursorMz;
    // The size gives the spacing, step / |charge|; the sign does not matter, and 0 is taken as 1.
    int charge;
    // Written by position in the cases: a ppm tolerance, one in mDa, and the switch for
    // extraction. Empty braces keep the defaults.
    EnvelopeOptions options;
    std::vector<SpectrumPeak> envelope;
};

class Envelope : public ::testing::TestWithParam<EnvelopeCase> {};

// Checks isotopeEnvelope() alone, with lists small enough to follow by hand.
TEST_P(Envelope, FollowsTheIsotopeStepsUntilTheyFade) {
    const EnvelopeCase& c = GetParam();
    const std::vector<SpectrumPeak> envelope =
        isotopeEnvelope(c.ms1, c.precursorMz, c.charge, c.options);
    // Must stop the test on a mismatch, as the loop reads both lists by the same index.
    ASSERT_EQ(envelope.size(), c.envelope.size());
    for (std::size_t k = 0; k < envelope.size(); ++k) {
        // Exact, because the result should consist of peaks taken over from the input list.
        EXPECT_EQ(envelope[k].mz, c.envelope[k].mz) << k;
        EXPECT_EQ(envelope[k].intensity, c.envelope[k].intensity) << k;
    }
}

// A C10 ion: M+1 10.8 %, M+2 0.53 % (just above the 0.5 % floor), M+3 far
// below it. A weaker peak inside the M+1 window loses to the stronger one.
const std::vector<SpectrumPeak> c10{
    {150.0, 300.0},          {200.0, 1000.0},          {201.0030, 3.0}, {200.0 + step, 108.0},
    {200.0 + 2 * step, 5.3}, {200.0 + 3 * step, 0.02}, {230.0, 80.0}};

// Gives n equally high peaks at a fixed spacing. With no fading and no gap, only a limit on the
// count can end an envelope on it.
std::vector<SpectrumPeak> ladder(double mono, double spacing, int n, double intensity) {
    std::vector<SpectrumPeak> peaks;
    for (int k = 0; k < n; ++k)
        peaks.push_back({mono + k * spacing, intensity});
    return peaks;
}

// The walk ends at the first isotope that is missing or below 0.5 % of the first peak: 4.9 of 1000
// is 0.49 % and stops it, even with a 50 behind it. At charge 2 the peak at 400 + 2 * step stays
// out because 400 + 1.5 * step is absent. A precursor at 200.0025 is 2.5 mDa off, beyond 2 mDa, so
// nothing is found. Of 199.9995 and 200.0012 the nearer wins although it is weaker, and the floor
// then follows its height: 1.0 is 10 % of 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, Envelope,
    ::testing::Values(
        EnvelopeCase{"CleanC10", c10, 200.0004, 1, {}, {c10[1], c10[3], c10[4]}},
        EnvelopeCase{"NegativeChargeCountsItsSize", c10, 200.0, -1, {}, {c10[1], c10[3], c10[4]}},
        EnvelopeCase{"ChargeZeroStepsAsOne", c10, 200.0, 0, {}, {c10[1], c10[3], c10[4]}},
        EnvelopeCase{"MissingMPlus1StopsIt",
                     {{200.0, 1000.0}, {200.0 + 2 * step, 50.0}, {200.0 + 3 * step, 10.0}},
                     200.0,
                     1,
                     {},
                     {{200.0, 1000.0}}},
        EnvelopeCase{"FadedMPlus1StopsIt",
                     {{200.0, 1000.0}, {200.0 + step, 4.9}, {200.0 + 2 * step, 50.0}},
                     200.0,
                     1,
                     {},
                     {{200.0, 1000.0}}},
        EnvelopeCase{"DoublyChargedHalfSteps",
                     {{400.0, 1000.0},
                      {400.0 + step / 2, 400.0},
                      {400.0 + step, 90.0},
                      {400.0 + 2 * step, 30.0}},
                     400.0,
                     2,
                     {},
                     {{400.0, 1000.0}, {400.0 + step / 2, 400.0}, {400.0 + step, 90.0}}},
        EnvelopeCase{"DoublyChargedIonReadAsSinglyCharged",
                     {{400.0, 1000.0}, {400.0 + step / 2, 400.0}, {400.0 + step, 90.0}},
                     400.0,
                     1,
                     {},
                     {{400.0, 1000.0}, {400.0 + step, 90.0}}},
        // 10 ppm of 201 is 2.01 mDa, wider than 2 mDa: 2.5 mDa off is out.
        EnvelopeCase{"MPlus1OutsideTheTolerance",
                     {{200.0, 1000.0}, {200.0 + step + 0.0025, 100.0}},
                     200.0,
                     1,
                     {},
                     {{200.0, 1000.0}}},
        EnvelopeCase{"WiderPpmTakesIt",
                     {{200.0, 1000.0}, {200.0 + step + 0.0025, 100.0}},
                     200.0,
                     1,
                     {20.0, 2.0, true},
                     {{200.0, 1000.0}, {200.0 + step + 0.0025, 100.0}}},
        EnvelopeCase{"PrecursorOutsideTheTolerance", c10, 200.0025, 1, {}, {}},
        EnvelopeCase{"NearestPeakIsMonoisotopic",
                     {{199.9995, 10.0}, {200.0012, 1000.0}, {199.9995 + step, 1.0}},
                     200.0,
                     1,
                     {},
                     {{199.9995, 10.0}, {199.9995 + step, 1.0}}},
        EnvelopeCase{"AtMostEightPeaks",
                     ladder(500.0, step, 12, 100.0),
                     500.0,
                     1,
                     {},
                     ladder(500.0, step, 8, 100.0)},
        EnvelopeCase{"EmptyScan", {}, 200.0, 1, {}, {}}),
    [](const ::testing::TestParamInfo<EnvelopeCase>& param) { return param.param.name; });

// ---------------------------------------------------------------------------

struct CentroidCase {
    std::string name;
    // In ascending m/z, as neighbours in the list are taken as neighbours in the profile.
    std::vector<SpectrumPeak> profile;
    std::vector<SpectrumPeak> centroids;
};

class Centroid : public ::testing::TestWithParam<CentroidCase> {};

// Each maximum gives one centroid: the mean m/z of the highest point and its direct neighbours,
// weighted by intensity, with the height of that highest point.
TEST_P(Centroid, OnePeakPerLocalMaximum) {
    const CentroidCase& c = GetParam();
    const std::vector<SpectrumPeak> centroids = centroidProfile(c.profile);
    ASSERT_EQ(centroids.size(), c.centroids.size());
    for (std::size_t k = 0; k < centroids.size(); ++k) {
        // The position is a computed mean, so the order of the arithmetic may change its last
        // bits; the intensity is taken over from a point and has to match exactly.
        EXPECT_NEAR(centroids[k].mz, c.centroids[k].mz, 1e-12) << k;
        EXPECT_EQ(centroids[k].intensity, c.centroids[k].intensity) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Centroid,
    ::testing::Values(
        CentroidCase{"Symmetric",
                     {{99.0, 0.0}, {100.0, 5.0}, {101.0, 10.0}, {102.0, 5.0}, {103.0, 0.0}},
                     {{101.0, 10.0}}},
        CentroidCase{"Skewed",
                     {{100.0, 10.0}, {101.0, 40.0}, {102.0, 30.0}},
                     {{(100 * 10.0 + 101 * 40.0 + 102 * 30.0) / 80.0, 40.0}}},
        CentroidCase{
            "TwoPeaksAndAValley",
            {{1.0, 0.0}, {2.0, 8.0}, {3.0, 2.0}, {4.0, 6.0}, {5.0, 0.0}},
            {{(1 * 0.0 + 2 * 8.0 + 3 * 2.0) / 10.0, 8.0}, {(3 * 2.0 + 4 * 6.0) / 8.0, 6.0}}},
        CentroidCase{"FlatTopTakesTheLastPoint",
                     {{1.0, 0.0}, {2.0, 4.0}, {3.0, 4.0}, {4.0, 0.0}},
                     {{(2 * 4.0 + 3 * 4.0) / 8.0, 4.0}}},
        CentroidCase{"ApexAtTheEdges",
                     {{1.0, 9.0}, {2.0, 3.0}, {3.0, 1.0}, {4.0, 5.0}},
                     {{(1 * 9.0 + 2 * 3.0) / 12.0, 9.0}, {(3 * 1.0 + 4 * 5.0) / 6.0, 5.0}}},
        CentroidCase{"AllZero", {{1.0, 0.0}, {2.0, 0.0}}, {}}),
    [](const ::testing::TestParamInfo<CentroidCase>& param) { return param.param.name; });

} // namespace
} // namespace molvex
