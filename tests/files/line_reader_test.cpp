#include "files/line_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "test_folder.h"

namespace molvex {
namespace {

/// Every line of `text` as the reader gives it, and its failure ("" none).
std::vector<std::string> linesOf(const std::string& text, std::string* failure = nullptr,
                                 std::size_t longest = LineReader::DEFAULT_LONGEST_LINE) {
    testing::TestFolder folder;
    const std::string path = folder.file("lines.txt");
    std::ofstream(path, std::ios::binary) << text;
    LineReader reader(path, longest);
    std::vector<std::string> lines;
    std::string line;
    while (reader.next(line)) {
        lines.push_back(line);
        EXPECT_EQ(reader.lineNumber(), lines.size());
    }
    if (failure != nullptr)
        *failure = reader.failed() ? failureMessage(reader.failure()) : "";
    else
        EXPECT_FALSE(reader.failed()) << failureMessage(reader.failure());
    return lines;
}

using Lines = std::vector<std::string>;

TEST(LineReader, LineFeedsCarriageReturnsAndBothEndLinesAlike) {
    EXPECT_EQ(linesOf("a\nb\r\nc\rd"), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(linesOf("a\r\r\nb\n\n"), (Lines{"a", "", "b", ""}));
    EXPECT_EQ(linesOf("\r"), (Lines{""}));
    EXPECT_EQ(linesOf(""), (Lines{}));
    // A byte-order mark is no part of the first line, only there.
    EXPECT_EQ(linesOf("\xEF\xBB\xBFx\n\xEF\xBB\xBFy"), (Lines{"x", "\xEF\xBB\xBFy"}));
}

TEST(LineReader, ALineEndSplitAcrossReadsIsOneEnd) {
    // The reader reads 64 KiB at a time: a "\r\n" across that edge ends one line.
    const std::string first(65535, 'x');
    const Lines lines = linesOf(first + "\r\nnext\n", nullptr, 70000);
    EXPECT_EQ(lines, (Lines{first, "next"}));
}

TEST(LineReader, ALineTooLongNamesTheFileAndLine) {
    std::string failure;
    const Lines lines = linesOf("1\n2\n" + std::string(5000, '9') + "\n3\n", &failure);
    EXPECT_EQ(lines, (Lines{"1", "2"}));
    EXPECT_NE(failure.find("line 3: a line longer than 4096 bytes"), std::string::npos) << failure;
    EXPECT_EQ(linesOf(std::string(4096, '7')).size(), 1u); // the limit itself is a line
}

TEST(LineReader, AFileThatCannotBeReadSaysWhy) {
    LineReader missing("/nonexistent/masses.txt");
    std::string line;
    EXPECT_FALSE(missing.next(line));
    ASSERT_TRUE(missing.failed());
    EXPECT_EQ(missing.failure().what,
              "cannot open \"/nonexistent/masses.txt\": No such file or directory");
    LineReader folder(".");
    EXPECT_FALSE(folder.next(line));
    EXPECT_EQ(folder.failure().what, "cannot read \".\": Is a directory");
}

} // namespace
} // namespace molvex
