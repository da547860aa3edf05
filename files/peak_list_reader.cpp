// The MGF and MSP readers, and openSpectrumReader() for every format.
//
// Both read the text a line at a time through a small buffer, so a file of
// any size streams; lines end in LF, CRLF or a lone CR, a UTF-8 byte-order
// mark at the start is skipped, and a line longer than SPECTRUM_LINE_LIMIT
// is an error. Blank lines and lines whose first non-blank character is
// one of # ; ! / are skipped. Keys are case-insensitive, and blanks and
// underscores in them do not count ("Num Peaks", "NUM_PEAKS", "numpeaks").
//
// MGF (as instruments, MZmine, MS-DIAL and GNPS export it): a spectrum is
// BEGIN IONS ... END IONS. Inside, KEY=value lines and peak lines
// "m/z intensity [charge]" (blanks or tabs between). Keys read:
//   TITLE (else NAME, as GNPS writes); PEPMASS=m/z [intensity] (also
//   PRECURSORMZ); CHARGE=1+, 2-, +1, -1 or 1 (a list such as "2+ and 3+"
//   or "2+,3+": its first charge; 0: none); ION, ADDUCT, PRECURSORTYPE:
//   the adduct; IONMODE: positive or negative, the sign of an unsigned
//   CHARGE; SCANS; RTINSECONDS; RTINMINUTES (a range "a-b" of either: its
//   start).
// Other keys are ignored. KEY=value lines outside a spectrum are the
// file's defaults for the spectra after them: CHARGE, the adduct keys and
// IONMODE count, other keys are ignored.
//
// MSP (NIST, and the MS-DIAL and MoNA exports): records are separated by
// blank lines; "Key: value" lines and peak lines. Keys read: Name;
// PrecursorMZ (PRECURSORMZ, Precursor_mz); Precursor_type (the adduct);
// Ion_mode (P, N, Positive, Negative); Charge; RetentionTime (minutes, or
// seconds with a unit "s"/"sec"; "min" may follow); RTINSECONDS; Num Peaks.
// A peak line holds one or more pairs "m/z intensity", each with an
// optional annotation in double quotes after it and separated by ";"
// ("41 999 \"C3H5+\"", "41 999; 43 120;"). When Num Peaks is given, the
// record must hold that many peaks. A second Name in one record is an
// error (a blank line missing between two records).
//
// Both: an empty value is as if the key were not there (for the precursor
// m/z, an error). A spectrum's charge is the written one; written without a sign it
// takes the sign of the ion mode when given (positive otherwise). Without
// a written charge and without an adduct, an ion mode gives the charge +1
// or -1. The adduct is kept as written and must be one that
// findAdductAsWritten() knows. The precursor m/z must be given and above
// 0; peaks need a finite m/z above 0 and at most 1e6 and a finite
// intensity of 0 or more; numbers never read as NaN or infinity. Peaks are
// sorted by m/z, peaks of equal m/z kept in file order. A spectrum without
// peaks is fine.
#include "files/msms_record.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "core/chemistry/adduct.h"
#include "files/numeric_text.h"

#if __has_include("files/mzml_reader.h")
#include "files/mzml_reader.h"
#define MOLVEX_HAVE_PWIZ_READER 1
#endif

namespace molvex {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kQuoteLimit = 60;
constexpr double kMaxMz = 1e6;
constexpr int kMaxCharge = 100;

// `text` in double quotes, cut to at most kQuoteLimit bytes inside them
// ("..." after a cut) at a character boundary, control characters as \xNN.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::string piece;
        if (byte < 0x20 || byte == 0x7F) {
            static const char digits[] = "0123456789ABCDEF";
            piece = {'\\', 'x', digits[byte >> 4], digits[byte & 0xF]};
            ++i;
        } else {
            // One character: a byte and the continuation bytes after it.
            std::size_t end = i + 1;
            while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80 &&
                   end - i < 4)
                ++end;
            piece = std::string(text.substr(i, end - i));
            i = end;
        }
        if (out.size() - 1 + piece.size() > kQuoteLimit) {
            out += "...";
            break;
        }
        out += piece;
    }
    out += "\"";
    return out;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A key as compared: lower case, without blanks and underscores.
std::string normalKey(std::string_view key) {
    std::string out;
    for (char c : lower(key))
        if (!isBlank(c) && c != '_')
            out += c;
    return out;
}

bool isComment(std::string_view trimmed) {
    return !trimmed.empty() &&
           std::string_view("#;!/").find(trimmed.front()) != std::string_view::npos;
}

// The line begins as a number does: a digit, a point, or a sign before one.
bool startsLikeNumber(std::string_view text) {
    if (text.empty())
        return false;
    std::size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    return i < text.size() && (isDigit(text[i]) || text[i] == '.');
}

// The first fields of `text` between blanks, at most kMaxFields of them;
// `count` is how many there are, up to kMaxFields + 1 ("more").
constexpr std::size_t kMaxFields = 3;
struct Fields {
    std::array<std::string_view, kMaxFields> field;
    std::size_t count = 0;
};

Fields blankFields(std::string_view text) {
    Fields fields;
    std::size_t i = 0;
    while (i < text.size() && fields.count <= kMaxFields) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !isBlank(text[i]))
            ++i;
        if (i > start) {
            if (fields.count < kMaxFields)
                fields.field[fields.count] = text.substr(start, i - start);
            ++fields.count;
        }
    }
    return fields;
}

// `token` as a whole number; nullopt when it is none, `problem` then says why.
std::optional<double> readNumber(std::string_view token, std::string& problem) {
    const LeadingDouble parsed = parseLeadingDouble(token);
    if (parsed.status == LeadingNumber::ok && parsed.end == token.size() &&
        std::isfinite(parsed.value))
        return parsed.value;
    problem = parsed.status == LeadingNumber::outOfRange && parsed.end == token.size()
                  ? quoted(token) + " is out of range"
                  : quoted(token) + " is not a number";
    return std::nullopt;
}

// Why a peak cannot be kept ("" when it can).
std::string peakProblem(double mz, double intensity, std::string_view mzText,
                        std::string_view intensityText) {
    if (!(mz > 0) || mz > kMaxMz)
        return "peak m/z " + quoted(mzText) + " is not above 0 and at most 1000000";
    if (intensity < 0)
        return "negative peak intensity " + quoted(intensityText);
    return "";
}

// A written charge: its size and sign, and whether a sign was written.
struct WrittenCharge {
    int value = 0;
    bool signedText = false;
};

// "1+", "2-", "+1", "-1", "1", "0"; in a list ("2+ and 3+", "2+,3+") the
// first. nullopt when it is none of these.
std::optional<WrittenCharge> readCharge(std::string_view text) {
    const std::size_t cut = text.find_first_of(" \t,");
    if (cut != std::string_view::npos)
        text = text.substr(0, cut);
    int sign = 0;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        sign = text.front() == '+' ? 1 : -1;
        text.remove_prefix(1);
    } else if (!text.empty() && (text.back() == '+' || text.back() == '-')) {
        sign = text.back() == '+' ? 1 : -1;
        text.remove_suffix(1);
    }
    if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), isDigit))
        return std::nullopt;
    int size = 0;
    for (char c : text)
        size = size * 10 + (c - '0');
    if (size > kMaxCharge)
        return std::nullopt;
    return WrittenCharge{sign < 0 ? -size : size, sign != 0};
}

// "positive" +1, "negative" -1; nullopt when neither.
std::optional<int> readIonMode(std::string_view text) {
    const std::string mode = lower(text);
    if (mode == "p" || mode == "pos" || mode == "positive" || mode == "+")
        return 1;
    if (mode == "n" || mode == "neg" || mode == "negative" || mode == "-")
        return -1;
    return std::nullopt;
}

// ---------------------------------------------------------------- bytes

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    /// Up to `size` bytes into `out`: the count, 0 at the end, -1 on an
    /// error (`error` says which).
    virtual long read(char* out, std::size_t size, std::string& error) = 0;
    virtual std::size_t bytesRead() const = 0;
    virtual std::size_t bytesTotal() const = 0;
};

class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::string text) : text_(std::move(text)) {}
    long read(char* out, std::size_t size, std::string&) override {
        const std::size_t n = std::min(size, text_.size() - offset_);
        std::memcpy(out, text_.data() + offset_, n);
        offset_ += n;
        return static_cast<long>(n);
    }
    std::size_t bytesRead() const override { return offset_; }
    std::size_t bytesTotal() const override { return text_.size(); }

  private:
    std::string text_;
    std::size_t offset_ = 0;
};

std::size_t regularFileSize(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        return static_cast<std::size_t>(info.st_size);
    return 0;
}

class FdSource final : public ByteSource {
  public:
    FdSource(int fd, bool owned) : fd_(fd), owned_(owned), total_(regularFileSize(fd)) {}
    ~FdSource() override {
        if (owned_)
            ::close(fd_);
    }
    FdSource(const FdSource&) = delete;
    FdSource& operator=(const FdSource&) = delete;
    long read(char* out, std::size_t size, std::string& error) override {
        for (;;) {
            const ssize_t n = ::read(fd_, out, size);
            if (n >= 0) {
                read_ += static_cast<std::size_t>(n);
                return static_cast<long>(n);
            }
            if (errno != EINTR) {
                error = std::string("cannot read: ") + std::strerror(errno);
                return -1;
            }
        }
    }
    std::size_t bytesRead() const override { return read_; }
    std::size_t bytesTotal() const override { return total_; }

  private:
    int fd_;
    bool owned_;
    std::size_t total_;
    std::size_t read_ = 0;
};

// gzip through zlib; progress in compressed bytes where the file has an
// offset (a pipe has none: its total is 0 anyway).
class GzSource final : public ByteSource {
  public:
    GzSource(gzFile file, std::size_t total) : file_(file), total_(total) {
        gzbuffer(file_, static_cast<unsigned>(kChunkBytes));
    }
    ~GzSource() override { gzclose(file_); }
    GzSource(const GzSource&) = delete;
    GzSource& operator=(const GzSource&) = delete;
    long read(char* out, std::size_t size, std::string& error) override {
        const int n =
            gzread(file_, out, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
        // A stream cut short ends with 0 bytes and the error only in
        // gzerror(): check it at the end too, so that no truncated file
        // passes for a complete one.
        int code = Z_OK;
        const char* why = n <= 0 ? gzerror(file_, &code) : nullptr;
        if (n < 0 || code != Z_OK) {
            if (code == Z_ERRNO) {
                error = std::string("cannot read: ") + std::strerror(errno);
            } else {
                // zlib puts "<fd:N>: " before its reason.
                std::string_view reason = why != nullptr ? why : "";
                if (const std::size_t colon = reason.find(": "); colon != std::string_view::npos)
                    reason.remove_prefix(colon + 2);
                error = "not readable as gzip: " + std::string(reason);
            }
            return -1;
        }
        plain_ += static_cast<std::size_t>(n);
        return n;
    }
    std::size_t bytesRead() const override {
        const z_off_t offset = gzoffset(file_);
        return offset >= 0 ? static_cast<std::size_t>(offset) : plain_;
    }
    std::size_t bytesTotal() const override { return total_; }

  private:
    gzFile file_;
    std::size_t total_;
    std::size_t plain_ = 0;
};

bool endsWithGz(const std::string& path) {
    return path.size() > 3 && lower(std::string_view(path).substr(path.size() - 3)) == ".gz";
}

// The bytes of `path` ("-": standard input, read through zlib so that a
// gzip stream is decompressed and plain text passes as it is).
std::unique_ptr<ByteSource> openBytes(const std::string& path, std::string& error) {
    const bool input = path == "-";
    const int fd = input ? ::dup(STDIN_FILENO) : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return nullptr;
    }
    if (!input && !endsWithGz(path))
        return std::make_unique<FdSource>(fd, true);
    const std::size_t total = regularFileSize(fd);
    gzFile file = gzdopen(fd, "rb");
    if (file == nullptr) {
        ::close(fd);
        error = "cannot open: out of memory";
        return nullptr;
    }
    return std::make_unique<GzSource>(file, total);
}

// ---------------------------------------------------------------- lines

class LineReader {
  public:
    enum class Got { line, end, failed };
    explicit LineReader(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {}

    /// The next line without its end, valid until the next call. On
    /// `failed`, `error` says why and lineNumber() is the line it is in.
    Got next(std::string_view& line, std::string& error) {
        std::size_t from = pos_;
        for (;;) {
            const std::size_t end = data_.find_first_of("\r\n", from);
            if (end != std::string::npos) {
                if (data_[end] == '\r' && end + 1 == data_.size() && !eof_) {
                    from = end; // a CR at the buffer's end: is an LF next?
                    if (!fill(from, error))
                        return failed();
                    continue;
                }
                if (end - pos_ > SPECTRUM_LINE_LIMIT)
                    return tooLong(error);
                std::size_t after = end + 1;
                if (data_[end] == '\r' && after < data_.size() && data_[after] == '\n')
                    ++after;
                return take(end, after, line);
            }
            if (data_.size() - pos_ > SPECTRUM_LINE_LIMIT)
                return tooLong(error);
            if (eof_) {
                if (pos_ == data_.size())
                    return Got::end;
                return take(data_.size(), data_.size(), line);
            }
            from = data_.size();
            if (!fill(from, error))
                return failed();
        }
    }
    /// The line last returned (or the one that failed).
    std::size_t lineNumber() const { return line_; }
    std::size_t bytesRead() const { return source_->bytesRead(); }
    std::size_t bytesTotal() const { return source_->bytesTotal(); }

  private:
    Got take(std::size_t end, std::size_t after, std::string_view& line) {
        line = std::string_view(data_).substr(pos_, end - pos_);
        pos_ = after;
        if (++line_ == 1 && line.substr(0, 3) == "\xEF\xBB\xBF")
            line.remove_prefix(3);
        return Got::line;
    }
    Got tooLong(std::string& error) {
        ++line_;
        error = "line longer than " + std::to_string(SPECTRUM_LINE_LIMIT) + " bytes";
        return Got::failed;
    }
    Got failed() {
        ++line_;
        return Got::failed;
    }
    // Drops the lines already taken and reads another chunk; `from` moves
    // with the data.
    bool fill(std::size_t& from, std::string& error) {
        data_.erase(0, pos_);
        from -= pos_;
        pos_ = 0;
        const std::size_t old = data_.size();
        data_.resize(old + kChunkBytes);
        const long n = source_->read(data_.data() + old, kChunkBytes, error);
        data_.resize(old + static_cast<std::size_t>(std::max(n, 0L)));
        if (n < 0)
            return false;
        if (n == 0)
            eof_ = true;
        return true;
    }

    std::unique_ptr<ByteSource> source_;
    std::string data_;
    std::size_t pos_ = 0;
    std::size_t line_ = 0;
    bool eof_ = false;
};

// ---------------------------------------------------------------- readers

// A reader that fails at once with `failure`.
class FailedReader final : public SpectrumReader {
  public:
    explicit FailedReader(Failure failure) { failure_ = std::move(failure); }
    Status next(Spectrum&) override { return Status::failed; }
    std::size_t bytesRead() const override { return 0; }
    std::size_t bytesTotal() const override { return 0; }
};

// What the text formats share: the lines, the sticky end, failures naming
// file, line and spectrum, and the checks at a spectrum's end.
class TextReader : public SpectrumReader {
  public:
    TextReader(std::unique_ptr<ByteSource> source, std::string shownName)
        : lines_(std::move(source)), file_(std::move(shownName)) {}
    Status next(Spectrum& out) final {
        if (state_ == Status::spectrum)
            state_ = read(out);
        return state_;
    }
    std::size_t bytesRead() const final { return lines_.bytesRead(); }
    std::size_t bytesTotal() const final { return lines_.bytesTotal(); }

  protected:
    /// Reads the next spectrum into `out`.
    virtual Status read(Spectrum& out) = 0;

    /// The spectrum being read: its item for messages.
    std::string item() const {
        if (!inSpectrum_)
            return "";
        std::string text = "spectrum " + std::to_string(current_.number);
        if (!current_.title.empty())
            text += " " + quoted(current_.title);
        return text;
    }
    Status fail(std::string what, std::size_t line) {
        failure_ = Failure{std::move(what), file_, line, item()};
        return Status::failed;
    }
    /// The next line, blanks trimmed, and its number: `text`, `end` after
    /// the last, or `failed` (failure() says why) when it cannot be read.
    enum class Line { text, end, failed };
    Line nextLine(std::string_view& trimmed, std::size_t& line) {
        std::string_view text;
        std::string error;
        const LineReader::Got got = lines_.next(text, error);
        if (got == LineReader::Got::failed) {
            fail(error, lines_.lineNumber());
            return Line::failed;
        }
        if (got == LineReader::Got::end)
            return Line::end;
        line = lines_.lineNumber();
        trimmed = trim(text);
        return Line::text;
    }
    void begin(std::size_t line) {
        current_ = Spectrum{};
        current_.number = ++count_;
        current_.line = line;
        inSpectrum_ = true;
        charge_.reset();
        ionMode_.reset();
        numPeaks_.reset();
        precursorGiven_ = false;
    }

    // Checks the spectrum read and hands it over.
    Status finish(Spectrum& out, const char* precursorKey) {
        if (!precursorGiven_)
            return fail(std::string("no ") + precursorKey, current_.line);
        if (numPeaks_ && *numPeaks_ != current_.peaks.size())
            return fail("Num Peaks is " + std::to_string(*numPeaks_) + " but " +
                            std::to_string(current_.peaks.size()) + " peaks follow",
                        current_.line);
        if (charge_) {
            current_.charge = charge_->value;
            if (!charge_->signedText && ionMode_ && *ionMode_ < 0)
                current_.charge = -current_.charge;
        } else if (current_.adduct.empty() && ionMode_) {
            current_.charge = *ionMode_;
        }
        std::stable_sort(current_.peaks.begin(), current_.peaks.end(),
                         [](const SpectrumPeak& a, const SpectrumPeak& b) { return a.mz < b.mz; });
        inSpectrum_ = false;
        out = std::move(current_);
        current_ = Spectrum{};
        return Status::spectrum;
    }

    // The values of the keys both formats share; false after a failure.
    bool setPrecursor(std::string_view value, std::size_t line, bool withIntensity) {
        const Fields read = blankFields(value);
        const auto& fields = read.field;
        if (read.count == 0 || read.count > (withIntensity ? 3u : 1u))
            return failed("precursor m/z " + quoted(value) + " is not one number", line);
        std::string problem;
        const std::optional<double> mz = readNumber(fields[0], problem);
        if (!mz)
            return failed("precursor m/z " + problem, line);
        if (!(*mz > 0) || *mz > kMaxMz)
            return failed(
                "precursor m/z " + quoted(fields[0]) + " is not above 0 and at most 1000000", line);
        double intensity = 0.0;
        if (read.count > 1) {
            const std::optional<double> given = readNumber(fields[1], problem);
            if (!given)
                return failed("precursor intensity " + problem, line);
            if (*given < 0)
                return failed("negative precursor intensity " + quoted(fields[1]), line);
            intensity = *given;
        }
        if (read.count > 2 && !readCharge(fields[2]))
            return failed("precursor charge " + quoted(fields[2]) + " is not a charge", line);
        current_.precursorMz = *mz;
        current_.precursorIntensity = intensity;
        precursorGiven_ = true;
        return true;
    }
    bool setCharge(std::optional<WrittenCharge>& target, std::string_view value, std::size_t line) {
        if (value.empty()) {
            target.reset();
            return true;
        }
        const std::optional<WrittenCharge> charge = readCharge(value);
        if (!charge)
            return failed("charge " + quoted(value) + " is not a charge such as 1+, 2- or -1",
                          line);
        target = charge;
        if (target->value == 0)
            target.reset();
        return true;
    }
    bool setIonMode(std::optional<int>& target, std::string_view value, std::size_t line) {
        if (value.empty()) {
            target.reset();
            return true;
        }
        target = readIonMode(value);
        if (!target)
            return failed("ion mode " + quoted(value) + " is neither positive nor negative", line);
        return true;
    }
    bool setAdduct(std::string& target, std::string_view value, std::size_t line) {
        if (!value.empty() && findAdductAsWritten(value) == nullptr)
            return failed("unknown adduct " + quoted(value), line);
        target = std::string(value);
        return true;
    }
    // A retention time of `value` in `secondsPerUnit`; a range "a-b" or a
    // list "a,b" gives its first.
    bool setRetentionTime(std::string_view value, double secondsPerUnit, std::size_t line) {
        if (value.empty()) {
            current_.retentionTimeS = std::numeric_limits<double>::quiet_NaN();
            return true;
        }
        const LeadingDouble parsed = parseLeadingDouble(value);
        std::string_view rest =
            parsed.status == LeadingNumber::ok ? trim(value.substr(parsed.end)) : value;
        if (parsed.status == LeadingNumber::ok && !rest.empty() &&
            (rest[0] == '-' || rest[0] == ','))
            rest = {};
        if (parsed.status == LeadingNumber::ok && rest.empty() == false) {
            const std::string unit = lower(rest);
            if (unit == "min" || unit == "m" || unit == "minutes")
                rest = {};
            else if (unit == "s" || unit == "sec" || unit == "seconds") {
                rest = {};
                secondsPerUnit = 1.0;
            }
        }
        const double seconds = parsed.value * secondsPerUnit;
        if (parsed.status == LeadingNumber::outOfRange || (rest.empty() && !std::isfinite(seconds)))
            return failed("retention time " + quoted(value) + " is out of range", line);
        if (parsed.status != LeadingNumber::ok || !rest.empty())
            return failed("retention time " + quoted(value) + " is not a number", line);
        if (seconds < 0)
            return failed("negative retention time " + quoted(value), line);
        current_.retentionTimeS = seconds;
        return true;
    }
    bool addPeak(std::string_view mzText, std::string_view intensityText, std::size_t line) {
        std::string problem;
        const std::optional<double> mz = readNumber(mzText, problem);
        if (!mz)
            return failed("peak m/z " + problem, line);
        const std::optional<double> intensity = readNumber(intensityText, problem);
        if (!intensity)
            return failed("peak intensity " + problem, line);
        problem = peakProblem(*mz, *intensity, mzText, intensityText);
        if (!problem.empty())
            return failed(problem, line);
        current_.peaks.push_back({*mz, *intensity});
        return true;
    }
    bool failed(std::string what, std::size_t line) {
        fail(std::move(what), line);
        return false;
    }

    LineReader lines_;
    std::string file_;
    Spectrum current_;
    bool inSpectrum_ = false;
    std::size_t count_ = 0;
    bool precursorGiven_ = false;
    std::optional<WrittenCharge> charge_;
    std::optional<int> ionMode_;
    std::optional<std::size_t> numPeaks_;

  private:
    Status state_ = Status::spectrum;
};

// A line of KEY=value (MGF) or Key: value (MSP) begins with a letter.
struct KeyValue {
    std::string key; ///< normalKey()
    std::string_view value;
};

std::optional<KeyValue> splitKey(std::string_view line, char separator) {
    if (line.empty() || !isLetter(line.front()))
        return std::nullopt;
    const std::size_t at = line.find(separator);
    if (at == std::string_view::npos)
        return std::nullopt;
    return KeyValue{normalKey(line.substr(0, at)), trim(line.substr(at + 1))};
}

bool equalsLower(std::string_view text, std::string_view lowerCase) {
    return text.size() == lowerCase.size() &&
           std::equal(text.begin(), text.end(), lowerCase.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
           });
}

bool isWords(std::string_view line, std::string_view first, std::string_view second) {
    if (line.empty() || (line[0] | 0x20) != first[0])
        return false;
    const Fields words = blankFields(line);
    return words.count == 2 && equalsLower(words.field[0], first) &&
           equalsLower(words.field[1], second);
}

class MgfReader final : public TextReader {
  public:
    using TextReader::TextReader;

  protected:
    Status read(Spectrum& out) override {
        std::string_view t;
        std::size_t line = 0;
        for (;;) {
            const Line got = nextLine(t, line);
            if (got == Line::failed)
                return Status::failed;
            if (got == Line::end) {
                if (inSpectrum_)
                    return fail("no END IONS before the end of the file", current_.line);
                return Status::end;
            }
            if (t.empty() || isComment(t))
                continue;
            if (isWords(t, "begin", "ions")) {
                if (inSpectrum_)
                    return fail("BEGIN IONS inside a spectrum: the one from line " +
                                    std::to_string(current_.line) + " has no END IONS",
                                line);
                begin(line);
                titleGiven_ = false;
                charge_ = globalCharge_;
                ionMode_ = globalIonMode_;
                current_.adduct = globalAdduct_;
                continue;
            }
            if (isWords(t, "end", "ions")) {
                if (!inSpectrum_)
                    return fail("END IONS without BEGIN IONS", line);
                return finish(out, "PEPMASS");
            }
            if (const std::optional<KeyValue> kv = splitKey(t, '=')) {
                if (!(inSpectrum_ ? spectrumKey(*kv, line) : globalKey(*kv, line)))
                    return Status::failed;
                continue;
            }
            if (!inSpectrum_)
                return fail("text outside BEGIN IONS ... END IONS: " + quoted(t), line);
            if (!startsLikeNumber(t))
                return fail("neither KEY=value nor a peak: " + quoted(t), line);
            const Fields fields = blankFields(t);
            if (fields.count < 2)
                return fail("peak without intensity: " + quoted(t), line);
            if (fields.count > 3)
                return fail("peak line with more than m/z, intensity and charge: " + quoted(t),
                            line);
            if (fields.count == 3 && !readCharge(fields.field[2]))
                return fail("peak charge " + quoted(fields.field[2]) + " is not a charge", line);
            if (!addPeak(fields.field[0], fields.field[1], line))
                return Status::failed;
        }
    }

  private:
    bool spectrumKey(const KeyValue& kv, std::size_t line) {
        if (kv.key == "title") {
            current_.title = std::string(kv.value);
            titleGiven_ = true;
        } else if (kv.key == "name") {
            if (!titleGiven_) // GNPS names the compound, and gives no TITLE
                current_.title = std::string(kv.value);
        } else if (kv.key == "pepmass" || kv.key == "precursormz")
            return setPrecursor(kv.value, line, true);
        else if (kv.key == "charge")
            return setCharge(charge_, kv.value, line);
        else if (kv.key == "ion" || kv.key == "adduct" || kv.key == "precursortype")
            return setAdduct(current_.adduct, kv.value, line);
        else if (kv.key == "ionmode")
            return setIonMode(ionMode_, kv.value, line);
        else if (kv.key == "scans")
            current_.scans = std::string(kv.value);
        else if (kv.key == "rtinseconds")
            return setRetentionTime(kv.value, 1.0, line);
        else if (kv.key == "rtinminutes")
            return setRetentionTime(kv.value, 60.0, line);
        return true;
    }
    bool globalKey(const KeyValue& kv, std::size_t line) {
        if (kv.key == "charge")
            return setCharge(globalCharge_, kv.value, line);
        if (kv.key == "ion" || kv.key == "adduct" || kv.key == "precursortype")
            return setAdduct(globalAdduct_, kv.value, line);
        if (kv.key == "ionmode")
            return setIonMode(globalIonMode_, kv.value, line);
        return true;
    }

    bool titleGiven_ = false;
    std::optional<WrittenCharge> globalCharge_;
    std::optional<int> globalIonMode_;
    std::string globalAdduct_;
};

class MspReader final : public TextReader {
  public:
    using TextReader::TextReader;

  protected:
    Status read(Spectrum& out) override {
        std::string_view t;
        std::size_t line = 0;
        for (;;) {
            const Line got = nextLine(t, line);
            if (got == Line::failed)
                return Status::failed;
            if (got == Line::end)
                return inSpectrum_ ? finish(out, "PrecursorMZ") : Status::end;
            if (t.empty()) {
                if (inSpectrum_)
                    return finish(out, "PrecursorMZ");
                continue;
            }
            if (isComment(t))
                continue;
            if (!inSpectrum_) {
                begin(line);
                nameGiven_ = false;
            }
            if (startsLikeNumber(t)) {
                if (!peaks(t, line))
                    return Status::failed;
                continue;
            }
            const std::optional<KeyValue> kv = splitKey(t, ':');
            if (!kv)
                return fail("neither \"Key: value\" nor a peak: " + quoted(t), line);
            if (!key(*kv, line))
                return Status::failed;
        }
    }

  private:
    bool key(const KeyValue& kv, std::size_t line) {
        if (kv.key == "name") {
            if (nameGiven_)
                return failed("a second Name in one record (is a blank line missing before it?)",
                              line);
            nameGiven_ = true;
            current_.title = std::string(kv.value);
        } else if (kv.key == "precursormz") {
            return setPrecursor(kv.value, line, false);
        } else if (kv.key == "precursortype") {
            return setAdduct(current_.adduct, kv.value, line);
        } else if (kv.key == "ionmode") {
            return setIonMode(ionMode_, kv.value, line);
        } else if (kv.key == "charge") {
            return setCharge(charge_, kv.value, line);
        } else if (kv.key == "retentiontime") {
            return setRetentionTime(kv.value, 60.0, line);
        } else if (kv.key == "rtinseconds") {
            return setRetentionTime(kv.value, 1.0, line);
        } else if (kv.key == "numpeaks") {
            const std::optional<std::int32_t> count = parseWholeInt(kv.value);
            if (!count || *count < 0)
                return failed("Num Peaks " + quoted(kv.value) + " is not a count", line);
            numPeaks_ = static_cast<std::size_t>(*count);
        }
        return true;
    }

    // One or more "m/z intensity [\"annotation\"]" pairs separated by ";".
    bool peaks(std::string_view t, std::size_t line) {
        std::size_t i = 0;
        const auto skipBlanks = [&] {
            while (i < t.size() && isBlank(t[i]))
                ++i;
        };
        const auto token = [&] {
            skipBlanks();
            const std::size_t start = i;
            while (i < t.size() && !isBlank(t[i]) && t[i] != ';' && t[i] != '"')
                ++i;
            return t.substr(start, i - start);
        };
        for (;;) {
            skipBlanks();
            if (i == t.size())
                return true;
            const std::string_view mz = token();
            const std::string_view intensity = token();
            if (mz.empty() || intensity.empty())
                return failed("peak without intensity: " + quoted(t), line);
            if (!addPeak(mz, intensity, line))
                return false;
            skipBlanks();
            if (i < t.size() && t[i] == '"') {
                const std::size_t close = t.find('"', i + 1);
                if (close == std::string_view::npos)
                    return failed(
                        "peak annotation without its closing quote: " + quoted(t.substr(i)), line);
                i = close + 1;
                skipBlanks();
            }
            if (i < t.size()) {
                if (t[i] != ';')
                    return failed("text after a peak: " + quoted(t.substr(i)), line);
                ++i;
            }
        }
    }

    bool nameGiven_ = false;
};

std::unique_ptr<SpectrumReader>
textReader(SpectrumFormat format, std::unique_ptr<ByteSource> source, std::string shownName) {
    if (format == SpectrumFormat::mgf)
        return std::make_unique<MgfReader>(std::move(source), std::move(shownName));
    return std::make_unique<MspReader>(std::move(source), std::move(shownName));
}

Failure notReadable(SpectrumFormat format, const std::string& shownName) {
    return Failure{std::string(format == SpectrumFormat::mzml ? "mzML" : "mzXML") +
                       " is not readable in this build",
                   shownName, 0, ""};
}

} // namespace

std::unique_ptr<SpectrumReader> openSpectrumReader(SpectrumFormat format, const std::string& path) {
    if (format == SpectrumFormat::mzml || format == SpectrumFormat::mzxml) {
#ifdef MOLVEX_HAVE_PWIZ_READER
        return openPwizSpectrumReader(format, path);
#else
        return std::make_unique<FailedReader>(notReadable(format, path));
#endif
    }
    std::string error;
    std::unique_ptr<ByteSource> source = openBytes(path, error);
    if (!source)
        return std::make_unique<FailedReader>(Failure{error, path, 0, ""});
    return textReader(format, std::move(source), path);
}

std::unique_ptr<SpectrumReader> spectrumReaderFromText(SpectrumFormat format, std::string text,
                                                       std::string shownName) {
    if (format == SpectrumFormat::mzml || format == SpectrumFormat::mzxml)
        return std::make_unique<FailedReader>(notReadable(format, shownName));
    return textReader(format, std::make_unique<MemorySource>(std::move(text)),
                      std::move(shownName));
}

} // namespace molvex
