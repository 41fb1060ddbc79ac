/*
 * Checks whole-file reading against files written to a scratch directory. Successful reads must
 * replace the buffer with exactly the file's bytes, while failed reads must return false, print
 * one line to stderr and leave the buffer as it was.
 */
#include "engine/FileIO.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

using testsupport::ScratchDir;
using Vantor::FileIO;

namespace {
std::vector<unsigned char> bytesOf(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}
} // namespace

TEST(FileIO, ReadsEveryByteUnchanged) {
    const ScratchDir dir;
    // The explicit length of 16 keeps the bytes after the embedded zero; without it the string
    // would end after "zero", at 10 bytes.
    const std::string contents("line\r\nzero\0byte\xff", 16);
    std::vector<unsigned char> buffer;
    ASSERT_TRUE(FileIO::readWholeFile(dir.write("data.bin", contents), buffer));
    EXPECT_EQ(buffer, bytesOf(contents));
}

TEST(FileIO, EmptyFileIsNotAFailure) {
    const ScratchDir dir;
    std::vector<unsigned char> buffer;
    EXPECT_TRUE(FileIO::readWholeFile(dir.write("empty", ""), buffer));
    EXPECT_TRUE(buffer.empty());
}

TEST(FileIO, ShrinksALargerBufferToTheFileSize) {
    const ScratchDir dir;
    std::vector<unsigned char> buffer(100, 7);
    ASSERT_TRUE(FileIO::readWholeFile(dir.write("three", "abc"), buffer));
    EXPECT_EQ(buffer, bytesOf("abc"));
}

struct UnreadablePath {
    const char* name;
    const char* reason;
};

class FileIOUnreadable : public ::testing::TestWithParam<UnreadablePath> {};

TEST_P(FileIOUnreadable, ReportsInPerrorFormAndLeavesTheBufferAlone) {
    const ScratchDir dir;
    // Writing a file inside "folder" makes that name a directory, while "missing.png" is never
    // created, so each parameter fails for its own reason.
    dir.write("folder/inside", "x");
    const std::string path = dir.path(GetParam().name);
    std::vector<unsigned char> buffer = bytesOf("keep");

    testing::internal::CaptureStderr();
    const bool result = FileIO::readWholeFile(path, buffer);
    const std::string printed = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(result);
    EXPECT_EQ(printed, path + ": " + GetParam().reason + "\n");
    // The buffer starts non-empty so that clearing or resizing it before the failure would show.
    EXPECT_EQ(buffer, bytesOf("keep"));
}

INSTANTIATE_TEST_SUITE_P(Paths, FileIOUnreadable,
                         ::testing::Values(UnreadablePath{"missing.png",
                                                          "No such file or directory"},
                                           UnreadablePath{"folder", "Is a directory"}));
