// The one whole-file reader: regular files only (checked on the opened file, so a FIFO never blocks), each
// caller's size limit, the system's texts for the rest.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/io/regular_file.hpp"

namespace velmo::io {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t LIMIT = 64;

class Scratch {
public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "velmo-io-XXXXXX").string();
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        m_path = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    fs::path file(const std::string& name, std::optional<std::string> text) const {
        const fs::path path = m_path / name;
        if (text) std::ofstream(path, std::ios::binary) << *text;
        return path;
    }

private:
    fs::path m_path;
};

/// "<stage>: <text>" of the failure, or "ok: <content>".
std::string outcome(const fs::path& path) {
    try {
        return "ok: " + read_utf8_file(path, LIMIT);
    } catch (const FileReadError& error) {
        static constexpr const char* STAGES[] = {"open", "read", "not-regular", "too-large", "not-utf8"};
        return std::string(STAGES[static_cast<int>(error.stage())]) + ": " + error.what();
    }
}

TEST(ReadUtf8File, RegularFilesWithinTheLimitOnly) {
    const Scratch scratch;
    const fs::path fifo = scratch.file("fifo", std::nullopt);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        fs::path path;
        std::string expected;
    };
    const Case cases[] = {
        {"text", scratch.file("a", "héllo"), "ok: héllo"},
        {"empty", scratch.file("b", ""), "ok: "},
        {"at-the-limit", scratch.file("c", std::string(LIMIT, 'x')), "ok: " + std::string(LIMIT, 'x')},
        {"one-over", scratch.file("d", std::string(LIMIT + 1, 'x')), "too-large: file is larger than 64 bytes"},
        // Nobody writes to it: a reader that opened it plainly would wait here for ever.
        {"fifo", fifo, "not-regular: not a regular file"},
        {"endless-device", "/dev/zero", "not-regular: not a regular file"},
        {"directory", fs::temp_directory_path(), "read: Is a directory (os error 21)"},
        {"missing", scratch.file("missing", std::nullopt), "open: No such file or directory (os error 2)"},
        {"not-utf8", scratch.file("e", "\xff"), "not-utf8: stream did not contain valid UTF-8"},
        {"nul-in-path", fs::path(std::string("a\0b", 3)), "open: file name contained an unexpected NUL byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome(c.path), c.expected);
    }
}

TEST(ReadUtf8File, FilesThatClaimNoSizeAreStillBounded) {
    // Files under /proc claim a size of 0 and are read until they end.
    EXPECT_EQ(outcome("/proc/self/oom_score_adj"), "ok: 0\n");
    EXPECT_EQ(outcome("/proc/self/maps"), "too-large: file is larger than 64 bytes");
}

}  // namespace
}  // namespace velmo::io
