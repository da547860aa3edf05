#include "files/msms_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include "test_folder.h"

namespace molvex {
namespace {

using testing::dataFile;
using testing::readBytes;
using testing::TestFolder;
using testing::writeBytes;

// One spectrum as one line of text, every field shown, so that a file's
// spectra compare as a short list.
std::string describe(const Spectrum& s) {
    std::ostringstream out;
    out.precision(12);
    out << s.number << " line " << s.line << " \"" << s.title << "\" " << s.precursorMz << " ("
        << s.precursorIntensity << ") z=" << s.charge << " [" << s.adduct << "] rt=";
    if (std::isnan(s.retentionTimeS))
        out << "-";
    else
        out << s.retentionTimeS;
    out << " scans=" << s.scans << " peaks";
    for (const SpectrumPeak& p : s.peaks)
        out << " " << p.mz << ":" << p.intensity;
    return out.str();
}

struct ReadAll {
    std::vector<std::string> spectra; // describe() of each
    std::string failure;              // failureMessage(), "" when the file was read to its end
};

ReadAll readAll(SpectrumReader& reader) {
    ReadAll result;
    Spectrum spectrum;
    for (;;) {
        const SpectrumReader::Status status = reader.next(spectrum);
        if (status == SpectrumReader::Status::end)
            return result;
        if (status == SpectrumReader::Status::failed) {
            result.failure = failureMessage(reader.failure());
            return result;
        }
        result.spectra.push_back(describe(spectrum));
    }
}

ReadAll readText(SpectrumFormat format, std::string text, std::string name) {
    return readAll(*spectrumReaderFromText(format, std::move(text), std::move(name)));
}

ReadAll readFile(SpectrumFormat format, const std::string& path) {
    return readAll(*openSpectrumReader(format, path));
}

const std::vector<std::string> kMgfKeys = {
    "1 line 5 \"file defaults\" 100.5 (0) z=2 [[M+2H]2+] rt=- scans= peaks 50.1:10",
    "2 line 11 \"lower-case keys\" 181.0707 (5000.5) z=1 [[M+H]+] rt=65.5 scans=12 peaks "
    "50.25:30 75:40 100.5:20",
    "3 line 22 \"ADDUCT as written, signed charge\" 179.0561 (0) z=-1 [M-H] rt=150 scans= peaks "
    "60:1",
    "4 line 32 \"PRECURSORTYPE, a list of charges\" 91.039 (0) z=2 [[M+2H]2+] rt=- scans= peaks",
    "5 line 38 \"ion mode signs an unsigned charge; equal m/z keep their order\" 179.0561 (0) z=-1 "
    "[] rt=- scans= peaks 30:7 40:5 40:6",
    "6 line 48 \"\" 200 (0) z=2 [[M+2H]2+] rt=10.5 scans= peaks",
    "7 line 54 \"Hectochlorin M+H\" 981.54 (0) z=1 [] rt=- scans= peaks 289.286377:8068",
};

const std::vector<std::string> kMspKeys = {
    "1 line 1 \"caffeine\" 195.0877 (0) z=0 [[M+H]+] rt=210 scans= peaks 110.0713:20 "
    "138.0662:100 195.0877:50",
    "2 line 11 \"negative, no adduct\" 179.0561 (0) z=-1 [] rt=30 scans= peaks 59.01:30 71.01:20 "
    "89.02:10 161.04:5",
    "3 line 21 \"Precursor_mz and a charge\" 91.039 (0) z=2 [] rt=- scans= peaks",
    "4 line 27 \"unsigned charge, ion mode N\" 100 (0) z=-1 [] rt=12 scans= peaks 50:1",
    "5 line 34 \"nothing but the precursor\" 300.5 (0) z=0 [] rt=- scans= peaks",
};

struct FixtureCase {
    const char* name;
    SpectrumFormat format;
    const char* file;
    const std::vector<std::string>* spectra;
};

const FixtureCase kFixtures[] = {
    {"mgf", SpectrumFormat::mgf, "msms_keys.mgf", &kMgfKeys},
    {"msp", SpectrumFormat::msp, "msms_keys.msp", &kMspKeys},
};

// gtest shows a failing case by its name, not by its bytes.
void PrintTo(const FixtureCase& c, std::ostream* out) {
    *out << c.name;
}

class SpectrumFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(SpectrumFixture, ReadsEveryKeyForm) {
    const ReadAll read = readFile(GetParam().format, dataFile(GetParam().file));
    EXPECT_EQ(read.failure, "");
    EXPECT_EQ(read.spectra, *GetParam().spectra);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, from.size(), from) == 0) {
            out += to;
            i += from.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The same file with other line ends, a byte-order mark, gzip-compressed,
// and from standard input reads the same.
TEST_P(SpectrumFixture, LineEndsMarkAndCompressionChangeNothing) {
    const std::string text = readBytes(dataFile(GetParam().file));
    TestFolder folder;
    const std::string bom = "\xEF\xBB\xBF";
    const struct {
        const char* name;
        std::string text;
    } forms[] = {
        {"CR", replaced(text, "\n", "\r")},
        {"CRLF", replaced(text, "\n", "\r\n")},
        {"BOM", bom + text},
        {"BOM and CRLF", bom + replaced(text, "\n", "\r\n")},
        {"no final line end", text.substr(0, text.size() - 1)},
    };
    for (const auto& form : forms) {
        const ReadAll read = readText(GetParam().format, form.text, "t");
        EXPECT_EQ(read.failure, "") << form.name;
        EXPECT_EQ(read.spectra, *GetParam().spectra) << form.name;
    }
}

void writeGzip(const std::string& path, const std::string& text) {
    gzFile out = gzopen(path.c_str(), "wb9");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(gzwrite(out, text.data(), static_cast<unsigned>(text.size())),
              static_cast<int>(text.size()));
    ASSERT_EQ(gzclose(out), Z_OK);
}

TEST_P(SpectrumFixture, AGzipFileReadsAsThePlainOneWithCompressedProgress) {
    TestFolder folder;
    const std::string path = folder.file("spectra.gz");
    writeGzip(path, readBytes(dataFile(GetParam().file)));
    const auto size = static_cast<std::size_t>(std::filesystem::file_size(path));
    auto reader = openSpectrumReader(GetParam().format, path);
    EXPECT_EQ(reader->bytesTotal(), size);
    const ReadAll read = readAll(*reader);
    EXPECT_EQ(read.failure, "");
    EXPECT_EQ(read.spectra, *GetParam().spectra);
    EXPECT_EQ(reader->bytesRead(), size);
}

// Standard input as fd 0 for the life of the object.
class StandardInputFrom {
  public:
    explicit StandardInputFrom(int fd) : saved_(::dup(STDIN_FILENO)) { ::dup2(fd, STDIN_FILENO); }
    ~StandardInputFrom() {
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
    }
    StandardInputFrom(const StandardInputFrom&) = delete;
    StandardInputFrom& operator=(const StandardInputFrom&) = delete;

  private:
    int saved_;
};

TEST_P(SpectrumFixture, StandardInputReadsPlainAndGzipText) {
    TestFolder folder;
    const std::string text = readBytes(dataFile(GetParam().file));
    const std::string gz = folder.file("in.gz");
    writeGzip(gz, text);
    for (const std::string& path : {dataFile(GetParam().file), gz}) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        StandardInputFrom input(fd);
        ::close(fd);
        const ReadAll read = readFile(GetParam().format, "-");
        EXPECT_EQ(read.failure, "") << path;
        EXPECT_EQ(read.spectra, *GetParam().spectra) << path;
    }
    // Through a pipe: no size to show progress against.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread writer([&] {
        const std::string bytes = readBytes(gz);
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(ends[1], bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::close(ends[1]);
    });
    {
        StandardInputFrom input(ends[0]);
        ::close(ends[0]);
        auto reader = openSpectrumReader(GetParam().format, "-");
        EXPECT_EQ(reader->bytesTotal(), 0u);
        const ReadAll read = readAll(*reader);
        EXPECT_EQ(read.failure, "");
        EXPECT_EQ(read.spectra, *GetParam().spectra);
    }
    writer.join();
}

INSTANTIATE_TEST_SUITE_P(Formats, SpectrumFixture, ::testing::ValuesIn(kFixtures),
                         [](const auto& test) { return std::string(test.param.name); });

struct BadCase {
    const char* name;
    SpectrumFormat format;
    const char* text;
    const char* message; // failureMessage() of the failure
};

const BadCase kBad[] = {
    // MGF
    {"MgfPeakNotANumber", SpectrumFormat::mgf,
     "BEGIN IONS\nTITLE=x\nPEPMASS=100\n50 abc\nEND IONS\n",
     "\"t\" line 4, spectrum 1 \"x\": peak intensity \"abc\" is not a number"},
    {"MgfPeakMzNotANumber", SpectrumFormat::mgf, "BEGIN IONS\nPEPMASS=100\n5O.1 3\nEND IONS\n",
     "\"t\" line 3, spectrum 1: peak m/z \"5O.1\" is not a number"},
    {"MgfNegativeMz", SpectrumFormat::mgf, "BEGIN IONS\nPEPMASS=100\n-50 3\nEND IONS\n",
     "\"t\" line 3, spectrum 1: peak m/z \"-50\" is not above 0 and at most 1000000"},
    {"MgfZeroMz", SpectrumFormat::mgf, "BEGIN IONS\nPEPMASS=100\n0 3\nEND IONS\n",
     "\"t\" line 3, spectrum 1: peak m/z \"0\" is not above 0 and at most 1000000"},
    {"MgfHugeMz", SpectrumFormat::mgf, "BEGIN IONS\nPEPMASS=100\n2e6 3\nEND IONS\n",
     "\"t\" line 3, spectrum 1: peak m/z \"2e6\" is not above 0 and at most 1000000"},
    {"MgfNegativeIntensity", SpectrumFormat::mgf, "BEGIN IONS\nPEPMASS=100\n50 -3\nEND IONS\n",
     "\"t\" line 3, spectrum 1: negative peak intensity \"-3\""},
    {"MgfNanIntensity", SpectrumFormat::mgf, "BEGIN IONS\nPEPMASS=100\n50 nan\nEND IONS\n",
     "\"t\" line 3, spectrum 1: peak intensity \"nan\" is not a number"},
    {"MgfInfiniteMz", SpectrumFormat::mgf, "BEGIN IONS\nPEPMASS=100\ninf 1\nEND IONS\n",
     "\"t\" line 3, spectrum 1: neither KEY=value nor a peak: \"inf 1\""},
    {"MgfOverflowingIntensity", SpectrumFormat::mgf,
     "BEGIN IONS\nPEPMASS=100\n50 1e400\nEND IONS\n",
     "\"t\" line 3, spectrum 1: peak intensity \"1e400\" is out of range"},
    {"MgfPeakWithoutIntensity", SpectrumFormat::mgf, "BEGIN IONS\nPEPMASS=100\n50\nEND IONS\n",
     "\"t\" line 3, spectrum 1: peak without intensity: \"50\""},
    {"MgfPeakWithFourFields", SpectrumFormat::mgf, "BEGIN IONS\nPEPMASS=100\n50 1 1+ 7\nEND IONS\n",
     "\"t\" line 3, spectrum 1: peak line with more than m/z, intensity and charge: \"50 1 1+ 7\""},
    {"MgfPeakChargeNotACharge", SpectrumFormat::mgf, "BEGIN IONS\nPEPMASS=100\n50 1 x\nEND IONS\n",
     "\"t\" line 3, spectrum 1: peak charge \"x\" is not a charge"},
    {"MgfMissingPepmass", SpectrumFormat::mgf, "\nBEGIN IONS\nTITLE=no mass\n50 1\nEND IONS\n",
     "\"t\" line 2, spectrum 1 \"no mass\": no PEPMASS"},
    {"MgfZeroPepmass", SpectrumFormat::mgf, "BEGIN IONS\nPEPMASS=0\nEND IONS\n",
     "\"t\" line 2, spectrum 1: precursor m/z \"0\" is not above 0 and at most 1000000"},
    {"MgfPepmassNotANumber", SpectrumFormat::mgf, "BEGIN IONS\nPEPMASS=abc\nEND IONS\n",
     "\"t\" line 2, spectrum 1: precursor m/z \"abc\" is not a number"},
    {"MgfPepmassNanIntensity", SpectrumFormat::mgf, "BEGIN IONS\nPEPMASS=100 NaN\nEND IONS\n",
     "\"t\" line 2, spectrum 1: precursor intensity \"NaN\" is not a number"},
    {"MgfEmptyPepmass", SpectrumFormat::mgf, "BEGIN IONS\nPEPMASS=\nEND IONS\n",
     "\"t\" line 2, spectrum 1: precursor m/z \"\" is not one number"},
    {"MgfBeginInsideASpectrum", SpectrumFormat::mgf,
     "BEGIN IONS\nPEPMASS=100\nEND IONS\nBEGIN IONS\nTITLE=open\nPEPMASS=100\nBEGIN IONS\n",
     "\"t\" line 7, spectrum 2 \"open\": BEGIN IONS inside a spectrum: the one from line 4 has no "
     "END "
     "IONS"},
    {"MgfEndWithoutBegin", SpectrumFormat::mgf, "BEGIN IONS\nPEPMASS=100\nEND IONS\nEND IONS\n",
     "\"t\" line 4: END IONS without BEGIN IONS"},
    {"MgfNotClosedAtTheEnd", SpectrumFormat::mgf, "BEGIN IONS\nTITLE=last\nPEPMASS=100\n50 1\n",
     "\"t\" line 1, spectrum 1 \"last\": no END IONS before the end of the file"},
    {"MgfUnknownAdduct", SpectrumFormat::mgf, "BEGIN IONS\nION=[M+Xx]+\nEND IONS\n",
     "\"t\" line 2, spectrum 1: unknown adduct \"[M+Xx]+\""},
    {"MgfUnknownFileAdduct", SpectrumFormat::mgf, "ION=[M+Li]+\nBEGIN IONS\nEND IONS\n",
     "\"t\" line 1: unknown adduct \"[M+Li]+\""},
    {"MgfChargeNotACharge", SpectrumFormat::mgf, "BEGIN IONS\nCHARGE=1+2\nEND IONS\n",
     "\"t\" line 2, spectrum 1: charge \"1+2\" is not a charge such as 1+, 2- or -1"},
    {"MgfHugeCharge", SpectrumFormat::mgf, "BEGIN IONS\nCHARGE=999+\nEND IONS\n",
     "\"t\" line 2, spectrum 1: charge \"999+\" is not a charge such as 1+, 2- or -1"},
    {"MgfIonModeNeither", SpectrumFormat::mgf, "BEGIN IONS\nIONMODE=sideways\nEND IONS\n",
     "\"t\" line 2, spectrum 1: ion mode \"sideways\" is neither positive nor negative"},
    {"MgfRetentionTimeNotANumber", SpectrumFormat::mgf, "BEGIN IONS\nRTINSECONDS=soon\nEND IONS\n",
     "\"t\" line 2, spectrum 1: retention time \"soon\" is not a number"},
    {"MgfRetentionTimeOverflowsInMinutes", SpectrumFormat::mgf,
     "BEGIN IONS\nRTINMINUTES=1e308\nEND IONS\n",
     "\"t\" line 2, spectrum 1: retention time \"1e308\" is out of range"},
    {"MgfNegativeRetentionTime", SpectrumFormat::mgf, "BEGIN IONS\nRTINSECONDS=-5\nEND IONS\n",
     "\"t\" line 2, spectrum 1: negative retention time \"-5\""},
    {"MgfTextOutsideASpectrum", SpectrumFormat::mgf, "BEGIN IONS\nPEPMASS=100\nEND IONS\n50 10\n",
     "\"t\" line 4: text outside BEGIN IONS ... END IONS: \"50 10\""},
    {"MgfNeitherKeyNorPeak", SpectrumFormat::mgf,
     "BEGIN IONS\nPEPMASS=100\nhello world\nEND IONS\n",
     "\"t\" line 3, spectrum 1: neither KEY=value nor a peak: \"hello world\""},
    {"MgfSecondSpectrumNamed", SpectrumFormat::mgf,
     "BEGIN IONS\nPEPMASS=100\nEND IONS\nBEGIN IONS\nTITLE=caffeine\nPEPMASS=100\n1 2 3 4\nEND "
     "IONS\n",
     "\"t\" line 7, spectrum 2 \"caffeine\": peak line with more than m/z, intensity and charge: "
     "\"1 2 3 "
     "4\""},
    {"MgfLongInputIsQuotedShort", SpectrumFormat::mgf,
     "BEGIN IONS\nTITLE=0123456789012345678901234567890123456789012345678901234567890123456789\n"
     "PEPMASS=100\n50 x1234567890123456789012345678901234567890123456789012345678901234567890\n",
     "\"t\" line 4, spectrum 1 "
     "\"012345678901234567890123456789012345678901234567890123456789...\": "
     "peak intensity \"x12345678901234567890123456789012345678901234567890123456789...\" is not a "
     "number"},
    {"MgfControlBytesAreShown", SpectrumFormat::mgf,
     "BEGIN IONS\nPEPMASS=100\n50 1\x01\nEND IONS\n",
     "\"t\" line 3, spectrum 1: peak intensity \"1\\x01\" is not a number"},
    {"MgfControlBytesCountInTheQuoteLimit", SpectrumFormat::mgf,
     "BEGIN "
     "IONS\nTITLE=\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01"
     "\nEND IONS\n",
     "\"t\" line 1, spectrum 1 "
     "\"\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01...\": no "
     "PEPMASS"},
    // MSP
    {"MspNumPeaksMismatch", SpectrumFormat::msp,
     "Name: a\nPrecursorMZ: 100\n\nName: b\nPrecursorMZ: 100\nNum Peaks: 3\n50 1\n60 2\n\n",
     "\"t\" line 4, spectrum 2 \"b\": Num Peaks is 3 but 2 peaks follow"},
    {"MspNumPeaksNotACount", SpectrumFormat::msp, "Name: a\nNum Peaks: -1\n",
     "\"t\" line 2, spectrum 1 \"a\": Num Peaks \"-1\" is not a count"},
    {"MspSecondName", SpectrumFormat::msp, "Name: a\nPrecursorMZ: 100\nName: b\n",
     "\"t\" line 3, spectrum 1 \"a\": a second Name in one record (is a blank line missing before "
     "it?)"},
    {"MspMissingPrecursor", SpectrumFormat::msp, "\n\nName: a\nNum Peaks: 1\n50 1\n",
     "\"t\" line 3, spectrum 1 \"a\": no PrecursorMZ"},
    {"MspNegativePrecursor", SpectrumFormat::msp, "Name: a\nPrecursorMZ: -100\n",
     "\"t\" line 2, spectrum 1 \"a\": precursor m/z \"-100\" is not above 0 and at most 1000000"},
    {"MspTwoPrecursors", SpectrumFormat::msp, "Name: a\nPrecursorMZ: 100 200\n",
     "\"t\" line 2, spectrum 1 \"a\": precursor m/z \"100 200\" is not one number"},
    {"MspUnknownAdduct", SpectrumFormat::msp, "Name: a\nPrecursor_type: [M+H]2+\n",
     "\"t\" line 2, spectrum 1 \"a\": unknown adduct \"[M+H]2+\""},
    {"MspIonModeNeither", SpectrumFormat::msp, "Name: a\nIon_mode: E\n",
     "\"t\" line 2, spectrum 1 \"a\": ion mode \"E\" is neither positive nor negative"},
    {"MspTextAfterAPeak", SpectrumFormat::msp, "Name: a\nPrecursorMZ: 100\n50 1 p-H2O\n",
     "\"t\" line 3, spectrum 1 \"a\": text after a peak: \"p-H2O\""},
    {"MspUnclosedAnnotation", SpectrumFormat::msp, "Name: a\nPrecursorMZ: 100\n50 1 \"p-H2O\n",
     "\"t\" line 3, spectrum 1 \"a\": peak annotation without its closing quote: \"\"p-H2O\""},
    {"MspPeakWithoutIntensity", SpectrumFormat::msp, "Name: a\nPrecursorMZ: 100\n50 1; 60\n",
     "\"t\" line 3, spectrum 1 \"a\": peak without intensity: \"50 1; 60\""},
    {"MspPeakInfinite", SpectrumFormat::msp, "Name: a\nPrecursorMZ: 100\n50 1; 60 1e999\n",
     "\"t\" line 3, spectrum 1 \"a\": peak intensity \"1e999\" is out of range"},
    {"MspNeitherKeyNorPeak", SpectrumFormat::msp, "Name: a\nPrecursorMZ: 100\nhello\n",
     "\"t\" line 3, spectrum 1 \"a\": neither \"Key: value\" nor a peak: \"hello\""},
    {"MspRetentionTimeUnit", SpectrumFormat::msp, "Name: a\nRetentionTime: 3 hours\n",
     "\"t\" line 2, spectrum 1 \"a\": retention time \"3 hours\" is not a number"},
};

void PrintTo(const BadCase& c, std::ostream* out) {
    *out << c.name;
}

class SpectrumBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(SpectrumBadInput, FailsNamingFileLineAndSpectrum) {
    auto reader = spectrumReaderFromText(GetParam().format, GetParam().text, "t");
    const ReadAll read = readAll(*reader);
    EXPECT_EQ(read.failure, GetParam().message);
    // Failed stays failed.
    Spectrum spectrum;
    EXPECT_EQ(reader->next(spectrum), SpectrumReader::Status::failed);
    EXPECT_EQ(failureMessage(reader->failure()), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpectrumBadInput, ::testing::ValuesIn(kBad),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(SpectrumReader, TheEndStaysTheEnd) {
    auto reader =
        spectrumReaderFromText(SpectrumFormat::mgf, "BEGIN IONS\nPEPMASS=1\nEND IONS\n", "t");
    Spectrum spectrum;
    EXPECT_EQ(reader->next(spectrum), SpectrumReader::Status::spectrum);
    EXPECT_EQ(reader->next(spectrum), SpectrumReader::Status::end);
    EXPECT_EQ(reader->next(spectrum), SpectrumReader::Status::end);
}

TEST(SpectrumReader, EmptyAndCommentOnlyTextHoldNoSpectra) {
    for (SpectrumFormat format : {SpectrumFormat::mgf, SpectrumFormat::msp})
        for (const char* text : {"", "\n\n", "# nothing\n; here\r\n", "\xEF\xBB\xBF"}) {
            const ReadAll read = readText(format, text, "t");
            EXPECT_EQ(read.failure, "") << text;
            EXPECT_TRUE(read.spectra.empty()) << text;
        }
}

// Lines that end just at, or straddle, the reader's 64 KiB chunks: a CR
// as the last byte of a chunk with its LF in the next is one line end.
TEST(SpectrumReader, LineEndsAcrossTheReadBufferCountOnce) {
    TestFolder folder;
    for (std::size_t pad = 65520; pad < 65560; ++pad) {
        std::string text = "#" + std::string(pad, 'x') + "\r\n";
        text += "BEGIN IONS\r\nPEPMASS=100\r\n50 1\r\n\r\nEND IONS\r\n";
        writeBytes(folder.file("t.mgf"), text);
        const ReadAll read = readFile(SpectrumFormat::mgf, folder.file("t.mgf"));
        ASSERT_EQ(read.failure, "") << pad;
        ASSERT_EQ(read.spectra,
                  std::vector<std::string>{"1 line 2 \"\" 100 (0) z=0 [] rt=- scans= peaks 50:1"})
            << pad;
    }
}

TEST(SpectrumReader, ALineLongerThanTheLimitIsAnError) {
    TestFolder folder;
    std::string text =
        "BEGIN IONS\nPEPMASS=100\nTITLE=" + std::string(SPECTRUM_LINE_LIMIT, 'a') + "\nEND IONS\n";
    writeBytes(folder.file("long.mgf"), text);
    EXPECT_EQ(readFile(SpectrumFormat::mgf, folder.file("long.mgf")).failure,
              "\"" + folder.file("long.mgf") +
                  "\" line 3, spectrum 1: line longer than 1048576 bytes");
    // At the limit it is read.
    text = "BEGIN IONS\nPEPMASS=100\nTITLE=" + std::string(SPECTRUM_LINE_LIMIT - 6, 'a') +
           "\nEND IONS\n";
    EXPECT_EQ(readText(SpectrumFormat::mgf, text, "t").failure, "");
    // An endless line without a line end is stopped too.
    EXPECT_EQ(readText(SpectrumFormat::msp, std::string(3 * SPECTRUM_LINE_LIMIT, '1'), "t").failure,
              "\"t\" line 1: line longer than 1048576 bytes");
}

TEST(SpectrumReader, FilesThatCannotBeReadAreNamed) {
    TestFolder folder;
    EXPECT_EQ(readFile(SpectrumFormat::mgf, folder.file("missing.mgf")).failure,
              "\"" + folder.file("missing.mgf") + "\": cannot open: No such file or directory");
    EXPECT_EQ(readFile(SpectrumFormat::msp, folder.path().string()).failure,
              "\"" + folder.path().string() + "\" line 1: cannot read: Is a directory");
    // A damaged gzip stream, and one cut short, are errors, not a shorter file.
    writeBytes(folder.file("broken.mgf.gz"), "\x1f\x8b\x08\x00garbage that is not deflate");
    const std::string broken = readFile(SpectrumFormat::mgf, folder.file("broken.mgf.gz")).failure;
    EXPECT_EQ(
        broken.find("\"" + folder.file("broken.mgf.gz") + "\" line 1: not readable as gzip: "), 0u)
        << broken;
    writeGzip(folder.file("cut.mgf.gz"), readBytes(dataFile("msms_keys.mgf")));
    std::string cut = readBytes(folder.file("cut.mgf.gz"));
    cut.resize(cut.size() - 12);
    writeBytes(folder.file("cut.mgf.gz"), cut);
    const ReadAll read = readFile(SpectrumFormat::mgf, folder.file("cut.mgf.gz"));
    EXPECT_EQ(read.failure.substr(read.failure.find(": ")),
              ": not readable as gzip: unexpected end of file");
}

#if !__has_include("files/mzml_reader.h")
TEST(SpectrumReader, MzmlIsNotReadableWithoutItsLibrary) {
    EXPECT_EQ(readFile(SpectrumFormat::mzml, "x.mzML").failure,
              "\"x.mzML\": mzML is not readable in this build");
    EXPECT_EQ(readFile(SpectrumFormat::mzxml, "x.mzXML").failure,
              "\"x.mzXML\": mzXML is not readable in this build");
}
#else
TEST(SpectrumReader, MzmlGoesToItsReader) {
    TestFolder folder;
    for (SpectrumFormat format : {SpectrumFormat::mzml, SpectrumFormat::mzxml}) {
        const std::string failure = readFile(format, folder.file("missing")).failure;
        EXPECT_EQ(failure.find("\"" + folder.file("missing") + "\""), 0u) << failure;
        EXPECT_EQ(failure.find("not readable in this build"), std::string::npos) << failure;
    }
}
#endif

TEST(SpectrumReader, TheSharedMassBankRecordsAllRead) {
    const std::string path = "/work/shared/data/massbank/cases.mgf";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not on this machine";
    auto reader = openSpectrumReader(SpectrumFormat::mgf, path);
    Spectrum spectrum;
    std::size_t count = 0;
    while (reader->next(spectrum) == SpectrumReader::Status::spectrum) {
        ++count;
        EXPECT_EQ(spectrum.number, count);
        EXPECT_GT(spectrum.precursorMz, 100.0) << spectrum.name();
        EXPECT_EQ(std::abs(spectrum.charge), 1) << spectrum.name();
        EXPECT_FALSE(spectrum.adduct.empty()) << spectrum.name();
        EXPECT_FALSE(spectrum.peaks.empty()) << spectrum.name();
        EXPECT_TRUE(std::is_sorted(spectrum.peaks.begin(), spectrum.peaks.end(),
                                   [](const auto& a, const auto& b) { return a.mz < b.mz; }))
            << spectrum.name();
    }
    EXPECT_EQ(failureMessage(reader->failure()), "");
    EXPECT_EQ(count, 300u);
    EXPECT_EQ(reader->bytesRead(), reader->bytesTotal());
}

} // namespace
} // namespace molvex
