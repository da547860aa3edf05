#include "files/msms_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <string>
#include <vector>

#include "files/mzml_reader.h"
#include "test_folder.h"

#include "pwiz/data/msdata/MSDataFile.hpp"

namespace molvex {
namespace {

using testing::TestFolder;
using testing::writeBytes;

// ---------------------------------------------------------------------------
// The format from the name's ending

struct NameCase {
    const char* name;
    std::optional<SpectrumFormat> format;
};

class FormatOfName : public ::testing::TestWithParam<NameCase> {};

TEST_P(FormatOfName, ReadsTheEndingWhateverItsCaseAndBeforeGz) {
    EXPECT_EQ(spectrumFormatOfName(GetParam().name), GetParam().format);
}

INSTANTIATE_TEST_SUITE_P(Names, FormatOfName,
                         ::testing::Values(NameCase{"/data/run.mgf", SpectrumFormat::mgf},
                                           NameCase{"RUN.MGF.GZ", SpectrumFormat::mgf},
                                           NameCase{"lib.msp", SpectrumFormat::msp},
                                           NameCase{"lib.Msp.gz", SpectrumFormat::msp},
                                           NameCase{"a.mzML", SpectrumFormat::mzml},
                                           NameCase{"a.mzml.gz", SpectrumFormat::mzml},
                                           NameCase{"b.mzXML", SpectrumFormat::mzxml},
                                           NameCase{"b.MZXML.gz", SpectrumFormat::mzxml},
                                           NameCase{"c.txt", {}}, NameCase{"mgf", {}},
                                           NameCase{".mgf", {}}, NameCase{"d.gz", {}},
                                           NameCase{"e.mgf.zip", {}}, NameCase{"f.mzmlx", {}}),
                         [](const auto& name_info) {
                             std::string name;
                             for (const char* c = name_info.param.name; *c != '\0'; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// ---------------------------------------------------------------------------
// Listing, and reading a spectrum again

// File-wide defaults before the first record (the charge here), so that a
// spectrum read again on its own would lose them.
const char* const kThree = "CHARGE=2+\n"
                           "BEGIN IONS\nTITLE=one\nPEPMASS=200.5\nRTINSECONDS=60\n"
                           "50 1\n60 2\n70 3\nEND IONS\n"
                           "BEGIN IONS\nTITLE=two\nPEPMASS=300.25\nION=[M+Na]+\nCHARGE=1+\n"
                           "80 4\n90 5\nEND IONS\n"
                           "BEGIN IONS\nTITLE=three\nPEPMASS=400.125\n"
                           "100 6\n110 7\n120 8\n130 9\nEND IONS\n";

// "m/z:intensity" per peak.
std::string peaksOf(const Spectrum& s) {
    std::string text;
    for (const SpectrumPeak& p : s.peaks)
        text += (text.empty() ? "" : " ") + std::to_string(static_cast<int>(p.mz)) + ":" +
                std::to_string(static_cast<int>(p.intensity));
    return text;
}

struct CapCase {
    const char* what;
    std::size_t peakBytes;
    std::vector<bool> kept;
};

class Listing : public ::testing::TestWithParam<CapCase> {};

TEST_P(Listing, KeepsPeaksUpToTheCapAndReadsTheOthersAgainWithTheFileDefaults) {
    TestFolder folder;
    const std::string path = folder.file("three.mgf");
    writeBytes(path, kThree);
    SpectrumList list;
    Failure failure;
    ASSERT_EQ(listSpectra(path, SpectrumFormat::mgf, {}, list, failure, GetParam().peakBytes),
              ListEnd::done)
        << failureMessage(failure);
    ASSERT_EQ(list.spectra.size(), 3u);
    EXPECT_EQ(list.path, path);
    const std::vector<std::size_t> counts = {3, 2, 4};
    const std::vector<int> charges = {2, 1, 2};
    for (std::size_t i = 0; i < 3; ++i) {
        const ListedSpectrum& listed = list.spectra[i];
        EXPECT_EQ(listed.peakCount, counts[i]) << i;
        EXPECT_EQ(listed.peaksKept, GetParam().kept[i]) << i;
        EXPECT_EQ(listed.spectrum.peaks.size(), listed.peaksKept ? counts[i] : 0u) << i;
        EXPECT_EQ(listed.spectrum.charge, charges[i]) << i;
        Spectrum whole;
        ASSERT_EQ(readListedSpectrum(list, i, {}, whole, failure), ListEnd::done)
            << failureMessage(failure);
        EXPECT_EQ(whole.peaks.size(), counts[i]) << i;
        EXPECT_EQ(whole.title, listed.spectrum.title);
        EXPECT_EQ(whole.charge, charges[i]) << "the file's default charge, read again";
    }
    EXPECT_EQ(list.spectra[1].spectrum.adduct, "[M+Na]+");
    EXPECT_EQ(list.spectra[0].spectrum.retentionTimeS, 60.0);
    Spectrum last;
    ASSERT_EQ(readListedSpectrum(list, 2, {}, last, failure), ListEnd::done);
    EXPECT_EQ(peaksOf(last), "100:6 110:7 120:8 130:9");
}

INSTANTIATE_TEST_SUITE_P(
    Caps, Listing,
    ::testing::Values(CapCase{"all_kept", LISTED_PEAK_BYTES, {true, true, true}},
                      // 3 + 2 peaks fit in 5 x 16 bytes, the 4 after them do not.
                      CapCase{"first_two_kept", 5 * sizeof(SpectrumPeak), {true, true, false}},
                      // Once one did not fit, none after it is kept, small as it is.
                      CapCase{"first_kept", 4 * sizeof(SpectrumPeak), {true, false, false}},
                      CapCase{"none_kept", 0, {false, false, false}}),
    [](const auto& name_info) { return std::string(name_info.param.what); });

TEST(Listing, ABadFileFailsNamingFileAndLineAndLeavesTheListAsItWas) {
    TestFolder folder;
    const std::string good = folder.file("good.mgf");
    const std::string bad = folder.file("bad.mgf");
    writeBytes(good, kThree);
    writeBytes(bad, "BEGIN IONS\nPEPMASS=100\n50 1\n60 x\nEND IONS\n");
    SpectrumList list;
    Failure failure;
    ASSERT_EQ(listSpectra(good, SpectrumFormat::mgf, {}, list, failure), ListEnd::done);
    EXPECT_EQ(listSpectra(bad, SpectrumFormat::mgf, {}, list, failure), ListEnd::failed);
    EXPECT_EQ(failure.file, bad);
    EXPECT_EQ(failure.line, 4u);
    EXPECT_EQ(list.path, good);
    EXPECT_EQ(list.spectra.size(), 3u);

    failure = {};
    EXPECT_EQ(listSpectra(folder.file("missing.mgf"), SpectrumFormat::mgf, {}, list, failure),
              ListEnd::failed);
    EXPECT_NE(failureMessage(failure).find("missing.mgf"), std::string::npos);
    EXPECT_EQ(list.path, good);
}

TEST(Listing, AnEmptyFileListsNothingAndCancelStops) {
    TestFolder folder;
    const std::string empty = folder.file("empty.mgf");
    writeBytes(empty, "# nothing here\n");
    SpectrumList list;
    Failure failure;
    ASSERT_EQ(listSpectra(empty, SpectrumFormat::mgf, {}, list, failure), ListEnd::done);
    EXPECT_TRUE(list.spectra.empty());

    const std::string path = folder.file("three.mgf");
    writeBytes(path, kThree);
    std::atomic<bool> cancel{true};
    EXPECT_EQ(listSpectra(path, SpectrumFormat::mgf, {&cancel, {}}, list, failure),
              ListEnd::cancelled);
    EXPECT_TRUE(list.spectra.empty()) << "the list as it was";
}

TEST(Listing, ASpectrumReadAgainFromAChangedFileFails) {
    TestFolder folder;
    const std::string path = folder.file("three.mgf");
    writeBytes(path, kThree);
    SpectrumList list;
    Failure failure;
    ASSERT_EQ(listSpectra(path, SpectrumFormat::mgf, {}, list, failure, 0), ListEnd::done);
    writeBytes(path, "BEGIN IONS\nTITLE=one\nPEPMASS=200.5\n50 1\nEND IONS\n");
    Spectrum spectrum;
    EXPECT_EQ(readListedSpectrum(list, 2, {}, spectrum, failure), ListEnd::failed);
    EXPECT_EQ(failureMessage(failure),
              "\"" + path +
                  "\": the file changed since it was listed: spectrum 3 is not there any more");
    writeBytes(path, "BEGIN IONS\nTITLE=other\nPEPMASS=200.5\n50 1\nEND IONS\n");
    EXPECT_EQ(readListedSpectrum(list, 0, {}, spectrum, failure), ListEnd::failed);
}

// An mzML of MS1 and MS2 scans, read again through its scan index: each
// spectrum as a full read gives it, its envelope the listed one.
TEST(Listing, ReadsAnMzmlScanAgainThroughTheScanIndex) {
    namespace pw = pwiz::msdata;
    namespace cv = pwiz::cv;
    TestFolder folder;
    pw::MSData data;
    data.id = "fixture";
    data.run.id = "run";
    boost::shared_ptr<pw::SpectrumListSimple> scans(new pw::SpectrumListSimple);
    data.run.spectrumListPtr = scans;
    for (int i = 0; i < 6; ++i) {
        pw::SpectrumPtr scan(new pw::Spectrum);
        scan->index = scans->spectra.size();
        scan->id = "scan=" + std::to_string(i + 1);
        const bool ms1 = i % 3 == 0; // MS1, MS2, MS2, MS1, MS2, MS2
        scan->set(cv::MS_ms_level, ms1 ? 1 : 2);
        scan->set(cv::MS_centroid_spectrum);
        scan->set(cv::MS_positive_scan);
        const double precursor = 200.0 + 10.0 * i;
        std::vector<double> mz, intensity;
        if (ms1) {
            for (int k = 0; k < 6; ++k) {
                const double mono = 200.0 + 10.0 * (i + 1 + k % 2);
                mz.push_back(mono + (k / 2) * ISOTOPE_STEP_U);
                intensity.push_back(1000.0 / (1 + k / 2 * 5));
            }
            std::sort(mz.begin(), mz.end());
        } else {
            pw::Precursor p;
            pw::SelectedIon ion;
            ion.set(cv::MS_selected_ion_m_z, precursor, cv::MS_m_z);
            p.selectedIons.push_back(ion);
            scan->precursors.push_back(p);
            for (int k = 1; k <= i; ++k) {
                mz.push_back(50.0 * k + i);
                intensity.push_back(10.0 * k);
            }
        }
        scan->setMZIntensityArrays(mz, intensity, cv::MS_number_of_detector_counts);
        scans->spectra.push_back(scan);
    }
    const std::string path = folder.file("run.mzML");
    pw::MSDataFile::WriteConfig config(pw::MSDataFile::Format_mzML);
    config.useWorkerThreads = false;
    pw::MSDataFile::write(data, path, config);

    std::vector<Spectrum> whole;
    const auto reader = openSpectrumReader(SpectrumFormat::mzml, path);
    for (Spectrum s; reader->next(s) == SpectrumReader::Status::spectrum;)
        whole.push_back(s);
    ASSERT_EQ(whole.size(), 4u) << failureMessage(reader->failure());

    SpectrumList list;
    Failure failure;
    ASSERT_EQ(listSpectra(path, SpectrumFormat::mzml, {}, list, failure, 0), ListEnd::done)
        << failureMessage(failure);
    ASSERT_EQ(list.spectra.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(list.spectra[i].peaksKept);
        Spectrum again;
        ASSERT_EQ(readListedSpectrum(list, i, {}, again, failure), ListEnd::done)
            << failureMessage(failure);
        EXPECT_EQ(again.title, whole[i].title);
        EXPECT_EQ(again.number, whole[i].number);
        EXPECT_EQ(peaksOf(again), peaksOf(whole[i]));
        ASSERT_EQ(again.ms1Envelope.size(), whole[i].ms1Envelope.size());
        EXPECT_GT(again.ms1Envelope.size(), 1u) << "each MS2 scan has an MS1 scan before it";
        for (std::size_t k = 0; k < again.ms1Envelope.size(); ++k)
            EXPECT_EQ(again.ms1Envelope[k].mz, whole[i].ms1Envelope[k].mz);
    }
}

} // namespace
} // namespace molvex
