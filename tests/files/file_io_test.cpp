#include "files/file_io.h"

#include "test_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

namespace molvex {
namespace {

using testing::readBytes;
using testing::TestFolder;
using testing::writeBytes;

TEST(WriteFileAtomically, CreatesAndReplacesFilesWithTheExactBytes) {
    TestFolder folder;
    const std::string path = folder.file("table.csv");
    std::string error;
    ASSERT_TRUE(writeFileAtomically(path, "first\n", error)) << error;
    EXPECT_EQ(readBytes(path), "first\n");
    ASSERT_TRUE(writeFileAtomically(path, std::string("a\0b\r\n", 5), error)) << error;
    EXPECT_EQ(readBytes(path), std::string("a\0b\r\n", 5));
    ASSERT_TRUE(writeFileAtomically(path, "", error)) << error;
    EXPECT_EQ(readBytes(path), "");
    // Nothing is left beside the file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(WriteFileAtomically, FailsWithTheFileAndReasonAndKeepsTheOldFile) {
    TestFolder folder;
    const std::string missingFolder = folder.file("no such folder/table.csv");
    const std::string directoryTarget = folder.file("a folder");
    std::filesystem::create_directory(directoryTarget);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {missingFolder, "No such file or directory"},
        {directoryTarget, "Is a directory"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(writeFileAtomically(c.path, "new contents\n", error)) << c.path;
        EXPECT_NE(error.find("\"" + c.path + "\""), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_TRUE(std::filesystem::is_directory(directoryTarget));
    EXPECT_TRUE(std::filesystem::is_empty(directoryTarget));
    // Only the folder itself is left: no temporary file beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(WriteFileAtomically, AWriteThatFailsHalfwayLeavesTheOldFileWhole) {
    // A file-size limit makes the data write fail part way (EFBIG), even for
    // root; the saved file must keep its old contents and no temporary file
    // may remain.
    TestFolder folder;
    const std::string path = folder.file("table.csv");
    const std::string old = "Carbon,4,12.000000,0,-1\n";
    writeBytes(path, old);

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    void (*previousHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool written = writeFileAtomically(path, std::string(100000, 'x'), error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_NE(error.find("\"" + path + "\""), std::string::npos) << error;
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(WriteFileAtomically, KeepsPermissionsAndWritesThroughSymbolicLinks) {
    TestFolder folder;
    const std::string real = folder.file("real.ref");
    const std::string link = folder.file("link.ref");
    writeBytes(real, "old\n");
    ::chmod(real.c_str(), 0640);
    std::filesystem::create_symlink(real, link);
    std::string error;
    ASSERT_TRUE(writeFileAtomically(link, "new\n", error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readBytes(real), "new\n");
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(ReadWholeFile, ReadsBytesOrNamesTheFileAndReason) {
    TestFolder folder;
    const std::string path = folder.file("in.csv");
    writeBytes(path, std::string("x\r\ny\0", 5));
    std::string contents, error;
    ASSERT_TRUE(readWholeFile(path, contents, error)) << error;
    EXPECT_EQ(contents, std::string("x\r\ny\0", 5));

    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {folder.file("missing.csv"), "No such file or directory"},
        {folder.path().string(), "Is a directory"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(readWholeFile(c.path, contents, error));
        EXPECT_NE(error.find("\"" + c.path + "\""), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

} // namespace
} // namespace molvex
