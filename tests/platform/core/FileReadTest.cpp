// The one whole-file read behind scenes, prefabs, scripts and sounds: what it refuses, and where
// its limit lies.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/FileRead.h"

using kora::ReadWholeFile;

namespace {
class FileRead : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("kora-read-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "folder");
        ::mkfifo((dir / "fifo").c_str(), 0600);
        std::ofstream(dir / "ten") << "0123456789";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};
}  // namespace

TEST_F(FileRead, OnlyRegularFilesAreReadAndNeverPastTheLimit) {
    struct Case {
        std::string path;
        size_t limit;
        const char* fragment;  // of the error; empty when the read succeeds
    } cases[] = {
        {(dir / "ten").string(), 10, ""},
        {(dir / "ten").string(), 9, "is larger than 9 bytes"},
        {(dir / "folder").string(), 100, "is a folder, not a file"},
        {(dir / "fifo").string(), 100, "is not a regular file"},  // no writer: must not wait for one
        {"/dev/zero", 1u << 20, "is not a regular file"},        // endless
        {(dir / "missing").string(), 100, "cannot be opened (No such file or directory)"},
    };
    for (const auto& c : cases) {
        std::string text = "stale", error;
        const bool ok = ReadWholeFile(c.path, c.limit, text, error);
        EXPECT_EQ(ok, *c.fragment == '\0') << c.path << ": " << error;
        if (ok) {
            EXPECT_EQ(text, "0123456789");
        } else {
            EXPECT_NE(error.find(c.path + ": " + c.fragment), std::string::npos) << error;
            EXPECT_TRUE(text.empty()) << c.path;
        }
    }
}
